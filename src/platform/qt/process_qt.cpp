// Qt platform processes and shell: programs start detached through posix_spawnp (never a
// shell); "open" hands the target to xdg-open, started the same way with its exit
// watched, and falls back to QDesktopServices where xdg-open is missing. The default browser is the desktop's
// x-scheme-handler/https default from the mimeapps.list files, else x-www-browser; the
// terminal is x-terminal-emulator, else xterm (both take "-e PROGRAM ARGS").
#include "platform/process.h"
#include "support/key_file.h"
#include "support/read_file.h"
#include "support/spawn.h"
#include <QByteArray>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <cstdlib>
#include <cstring>

int platform_process_start(const char *const *argv, const char *folder)
{
    return spawn_detached(argv, folder);
}

// The toolkit's own open, where xdg-open is missing: it answers at once, so there is
// nothing left to watch.
static int process_qt_toolkit_open(const char *target)
{
    if (!qApp)
        return 1;
    QString text = QString::fromUtf8(target);
    QUrl url = text.startsWith('/') ? QUrl::fromLocalFile(text) : QUrl(text, QUrl::TolerantMode);
    return QDesktopServices::openUrl(url) ? 0 : 1;
}

int platform_shell_open_watched(const char *target, int *watch)
{
    *watch = -1;
    char opener[4096];
    if (spawn_find_program("xdg-open", opener, sizeof opener) == 0) {
        const char *argv[] = {opener, target, nullptr};
        return spawn_watched(argv, nullptr, watch);
    }
    return process_qt_toolkit_open(target);
}

int platform_shell_open(const char *target)
{
    char opener[4096];
    if (spawn_find_program("xdg-open", opener, sizeof opener) == 0) {
        const char *argv[] = {opener, target, nullptr};
        return spawn_detached(argv, nullptr);
    }
    return process_qt_toolkit_open(target);
}

int platform_shell_open_status(int watch)
{
    int status = spawn_watch_status(watch);
    return status == -2 ? 0 : status;   // an id not in use has nothing more to say
}

void platform_shell_open_forget(int watch)
{
    spawn_watch_forget(watch);
}

static int process_qt_copy(const QByteArray &bytes, char *out, int cap)
{
    if (bytes.isEmpty() || bytes.size() >= cap)
        return 1;
    memcpy(out, bytes.constData(), (size_t)bytes.size() + 1);
    return 0;
}

// ---- default browser ------------------------------------------------------------------

// The mimeapps.list files in the order the desktop consults them: for each config folder
// and then each applications folder, the desktop-specific list before the common one.
static QStringList process_qt_mimeapps_files()
{
    QStringList desktops;
    for (const QString &name : QString::fromLocal8Bit(qgetenv("XDG_CURRENT_DESKTOP")).split(':', Qt::SkipEmptyParts))
        desktops << name.toLower();
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    folders << QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    QStringList files;
    for (const QString &folder : folders) {
        for (const QString &desktop : desktops)
            files << folder + "/" + desktop + "-mimeapps.list";
        files << folder + "/mimeapps.list";
    }
    return files;
}

// The first installed entry of the default handlers for scheme, as a path.
static int process_qt_scheme_handler(const QStringList &files, const char *key, char *out, int cap)
{
    for (const QString &file : files) {
        char *text = nullptr;
        int64_t length = 0;
        if (read_file_whole(QFile::encodeName(file).constData(), KEY_FILE_CAP, &text, &length) != 0)
            continue;
        char value[4096];
        int found = key_file_get(text, length, "Default Applications", key, value, sizeof value);
        free(text);
        if (found != 0)
            continue;
        for (const QString &id : QString::fromUtf8(value).split(';', Qt::SkipEmptyParts)) {
            QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id.trimmed());
            if (!path.isEmpty())
                return process_qt_copy(QFile::encodeName(path), out, cap);
        }
    }
    return 1;
}

int platform_default_browser(char *out, int cap)
{
    QStringList files = process_qt_mimeapps_files();
    if (process_qt_scheme_handler(files, "x-scheme-handler/https", out, cap) == 0 ||
        process_qt_scheme_handler(files, "x-scheme-handler/http", out, cap) == 0)
        return 0;
    return spawn_find_program("x-www-browser", out, cap);
}

int platform_terminal(char *out, int cap)
{
    if (spawn_find_program("x-terminal-emulator", out, cap) == 0)
        return 0;
    return spawn_find_program("xterm", out, cap);
}
