// Qt platform: the page watcher, a QFileSystemWatcher on the file and on its folder. A
// change of either raises the flag; the file is added again whenever it exists and is no
// longer watched (after a replace by rename, or a delete and a new file).
#include "platform/watch.h"
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QString>
#include <memory>

static std::unique_ptr<QFileSystemWatcher> watch_qt_watcher;
static QString watch_qt_path;
static int watch_qt_flag;

static void watch_qt_take_up_file()
{
    if (!watch_qt_watcher || watch_qt_path.isEmpty())
        return;
    if (!watch_qt_watcher->files().contains(watch_qt_path) && QFileInfo::exists(watch_qt_path))
        watch_qt_watcher->addPath(watch_qt_path);
}

static void watch_qt_changed()
{
    watch_qt_flag = 1;
    watch_qt_take_up_file();
}

static void watch_qt_make()
{
    if (watch_qt_watcher)
        return;
    watch_qt_watcher = std::make_unique<QFileSystemWatcher>();
    QObject::connect(watch_qt_watcher.get(), &QFileSystemWatcher::fileChanged, [](const QString &) { watch_qt_changed(); });
    QObject::connect(watch_qt_watcher.get(), &QFileSystemWatcher::directoryChanged,
                     [](const QString &) { watch_qt_changed(); });
}

int platform_watch_file(const char *path)
{
    const QString wanted = path ? QString::fromUtf8(path) : QString();
    if (wanted == watch_qt_path && !wanted.isEmpty())
        return watch_qt_watcher && !watch_qt_watcher->directories().isEmpty() ? 0 : 1;
    watch_qt_make();
    const QStringList watched = watch_qt_watcher->files() + watch_qt_watcher->directories();
    if (!watched.isEmpty())
        watch_qt_watcher->removePaths(watched);
    watch_qt_path = wanted;
    watch_qt_flag = 0;
    if (wanted.isEmpty())
        return 0;
    const int folder = watch_qt_watcher->addPath(QFileInfo(wanted).absolutePath());
    watch_qt_take_up_file();
    return folder || watch_qt_watcher->files().contains(wanted) ? 0 : 1;
}

int platform_watch_changed()
{
    const int changed = watch_qt_flag;
    watch_qt_flag = 0;
    return changed;
}
