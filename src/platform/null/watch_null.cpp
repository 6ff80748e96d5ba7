// Null platform page watcher: the path asked for is recorded, and a test says when the
// watched file changed.
#include "platform/watch.h"
#include "platform/null/watch_null.h"
#include <cstdio>

char watch_null_path[4096];
int watch_null_pending;

int platform_watch_file(const char *path)
{
    snprintf(watch_null_path, sizeof watch_null_path, "%s", path ? path : "");
    watch_null_pending = 0;
    return 0;
}

int platform_watch_changed()
{
    const int changed = watch_null_pending;
    watch_null_pending = 0;
    return changed;
}
