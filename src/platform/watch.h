// Watching the shown page file for changes made by other programs. The toolkit's watcher
// (inotify) loses a file that is replaced by rename, as editors and sync tools save, so the
// file's folder is watched too and the file taken up again when it is back. The platform
// only says that something may have changed; the application compares the file on disk
// with what it read or wrote. Implemented in src/platform/qt, recorded in src/platform/null.
#pragma once

// Watches the file at path (absolute), in place of the one watched before; null or "" stops
// watching. 0 watching; 1 neither the file nor its folder can be watched.
int platform_watch_file(const char *path);
// 1 once when the watched file or its folder changed since the last call, else 0.
int platform_watch_changed();
