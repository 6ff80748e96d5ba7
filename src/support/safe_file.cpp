// Crash-safe replacement of user files through a temporary file and a rename.
#include "support/safe_file.h"
#include <cstdio>
#include <cstring>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

static int safe_file_flush_sync(FILE *f)
{
    if (fflush(f) != 0)
        return 1;
    return fsync(fileno(f)) != 0 ? 1 : 0;
}

const safe_file_ops safe_file_default = {
    fopen, fwrite, safe_file_flush_sync, fclose, rename, remove,
};

safe_file_ops safe_file = safe_file_default;

int safe_file_write(const char *path, const char *text, size_t length)
{
    // An existing file keeps its place and its permissions: a symbolic link is followed
    // to the file it names, and a file the user made read-only is not replaced.
    char resolved[PATH_MAX];
    struct stat old_stat;
    int exists = stat(path, &old_stat) == 0;
    if (exists) {
        if (access(path, W_OK) != 0)
            return 1;
        if (realpath(path, resolved))
            path = resolved;
    }
    char temp[PATH_MAX + 32];
    // The temporary file sits beside the target so the rename stays on one file system;
    // the process id keeps two instances from writing the same temporary file.
    if (snprintf(temp, sizeof temp, "%s.%d.tmp", path, (int)getpid()) >= (int)sizeof temp)
        return 1;
    FILE *f = safe_file.open(temp, "wb");
    if (!f)
        return 1;
    int failed = 0;
    if (exists)
        fchmod(fileno(f), old_stat.st_mode & 07777);
    if (length > 0 && safe_file.write(text, 1, length, f) != length)
        failed = 1;
    if (!failed && safe_file.flush(f) != 0)
        failed = 1;
    if (safe_file.close(f) != 0)
        failed = 1;
    if (!failed && safe_file.rename(temp, path) != 0)
        failed = 1;
    if (failed)
        safe_file.remove(temp);
    return failed;
}
