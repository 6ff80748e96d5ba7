// Opening and reading reader input files without blocking and within a size cap: the one
// place that decides what counts as a readable file for pages, options and models.
#include "support/read_file.h"
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int read_file_open(const char *path, int64_t cap, int64_t *size_out)
{
    if (!path || !path[0])
        return -1;
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 || (int64_t)st.st_size > cap) {
        close(fd);
        return -1;
    }
    // Regular files ignore O_NONBLOCK; clearing it keeps reads plain on every file system.
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (size_out)
        *size_out = (int64_t)st.st_size;
    return fd;
}

int64_t read_file_read(int fd, char *buf, int64_t length)
{
    int64_t got = 0;
    while (got < length) {
        ssize_t n = read(fd, buf + got, (size_t)(length - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

int read_file_whole(const char *path, int64_t cap, char **out, int64_t *length)
{
    *out = nullptr;
    *length = 0;
    int64_t size = 0;
    int fd = read_file_open(path, cap, &size);
    if (fd < 0)
        return 1;
    char *buf = (char *)malloc((size_t)size + 1);
    if (!buf) {
        close(fd);
        return 1;
    }
    int64_t got = read_file_read(fd, buf, size);
    close(fd);
    if (got < 0) {
        free(buf);
        return 1;
    }
    buf[got] = 0;
    *out = buf;
    *length = got;
    return 0;
}
