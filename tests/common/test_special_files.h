// Special files for the reader tests (a FIFO with no writer, a character device, a
// listening socket, a folder) and a time limit that turns a read that blocks into a
// failed test instead of a hung run.
#pragma once
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

struct special_file_kind {
    const char *label;
    int (*make)(const std::string &path);   // 0 made
};

inline int special_make_fifo(const std::string &path)
{
    return mkfifo(path.c_str(), 0600);
}

// A link to /dev/zero: a device that never ends, which a reader must not even start on.
inline int special_make_device(const std::string &path)
{
    return symlink("/dev/zero", path.c_str());
}

// A bound, listening socket; the descriptor stays open for the life of the test process.
inline int special_make_socket(const std::string &path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_un addr;
    memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path)
        return -1;
    memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    if (bind(fd, (sockaddr *)&addr, sizeof addr) != 0 || listen(fd, 1) != 0)
        return -1;
    return 0;
}

inline int special_make_folder(const std::string &path)
{
    return mkdir(path.c_str(), 0700);
}

inline const special_file_kind SPECIAL_FILE_KINDS[] = {
    {"fifo", special_make_fifo},
    {"device", special_make_device},
    {"socket", special_make_socket},
    {"folder", special_make_folder},
};

// Runs fn in a child process and returns its result (0..255), or -1 when it had not
// finished after seconds (the child is then killed) or died of a signal.
inline int run_within_seconds(int seconds, const std::function<int()> &fn)
{
    pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        alarm((unsigned)seconds + 1);   // a second guard should the parent die
        _exit(fn() & 0xff);
    }
    const long step_ms = 10;
    for (long waited = 0; waited <= seconds * 1000L; waited += step_ms) {
        int status = 0;
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        timespec pause = {0, step_ms * 1000000L};
        nanosleep(&pause, nullptr);
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    return -1;
}
