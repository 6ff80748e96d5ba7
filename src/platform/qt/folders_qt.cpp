// Qt platform: the program folder (from /proc/self/exe), the user's documents folder and
// the per-user data and state folders (XDG). A documents folder that does not exist yet is created,
// as a fresh account often has none.
#include "platform/folders.h"
#include <QByteArray>
#include <QDir>
#include <QStandardPaths>
#include <QString>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

static int folders_qt_copy(const QString &path, char *out, int cap)
{
    QByteArray bytes = path.toLocal8Bit();
    if (bytes.isEmpty() || bytes.size() >= cap)
        return 1;
    memcpy(out, bytes.constData(), (size_t)bytes.size() + 1);
    return 0;
}

int platform_exe_folder(char *out, int cap)
{
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return 1;
    path[n] = 0;
    char *slash = strrchr(path, '/');
    if (!slash)
        return 1;
    slash[1] = 0;
    if ((int)strlen(path) >= cap)
        return 1;
    strcpy(out, path);
    return 0;
}

int platform_documents_folder(char *out, int cap)
{
    // XDG_DOCUMENTS_DIR from the environment wins over user-dirs.dirs, so a test or a
    // session can point the program at another documents folder.
    QString path = QString::fromLocal8Bit(qgetenv("XDG_DOCUMENTS_DIR"));
    if (path.isEmpty())
        path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (path.isEmpty())
        return 1;
    if (!QDir().mkpath(path))
        return 1;
    return folders_qt_copy(QDir::cleanPath(path), out, cap);
}

// XDG_STATE_HOME when it is an absolute path (the base directory rules ignore a relative
// one), else ~/.local/state; Qt 6.4 knows no state location of its own.
int platform_state_folder(char *out, int cap)
{
    QString path = QString::fromLocal8Bit(qgetenv("XDG_STATE_HOME"));
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) {
        QString home = QDir::homePath();
        if (home.isEmpty())
            return 1;
        path = home + "/.local/state";
    }
    return folders_qt_copy(QDir::cleanPath(path), out, cap);
}

int platform_local_data_folder(char *out, int cap)
{
    QString path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (path.isEmpty())
        return 1;
    return folders_qt_copy(QDir::cleanPath(path), out, cap);
}
