// Detached program start over posix_spawnp and the PATH lookup behind it. A started
// program is reaped by a small detached thread that waits for that one process id, so
// neither the caller nor the toolkit's own child handling ever waits for it.
#include "support/spawn.h"
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

static void *spawn_reap_thread_func(void *arg)
{
    pid_t pid = (pid_t)(intptr_t)arg;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return nullptr;
}

// Without a reaper thread (none could be made) the child stays a zombie until the
// launcher ends: harmless, and the start itself still succeeded.
static void spawn_reap_later(pid_t pid)
{
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return;
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attr, 64 * 1024);
    pthread_t thread;
    pthread_create(&thread, &attr, spawn_reap_thread_func, (void *)(intptr_t)pid);
    pthread_attr_destroy(&attr);
}

static int spawn_prepare_actions(posix_spawn_file_actions_t *actions, const char *folder)
{
    if (posix_spawn_file_actions_init(actions) != 0)
        return 1;
    if (posix_spawn_file_actions_addopen(actions, 0, "/dev/null", O_RDONLY, 0) != 0 ||
        posix_spawn_file_actions_addclosefrom_np(actions, 3) != 0 ||
        (folder && folder[0] && posix_spawn_file_actions_addchdir_np(actions, folder) != 0)) {
        posix_spawn_file_actions_destroy(actions);
        return 1;
    }
    return 0;
}

static int spawn_prepare_attributes(posix_spawnattr_t *attr)
{
    if (posix_spawnattr_init(attr) != 0)
        return 1;
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // Every signal back to its default (the launcher ignores SIGPIPE, for one) and none
    // blocked, whatever thread starts the program.
    if (posix_spawnattr_setsigmask(attr, &none) != 0 || posix_spawnattr_setsigdefault(attr, &all) != 0 ||
        posix_spawnattr_setflags(attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID) != 0) {
        posix_spawnattr_destroy(attr);
        return 1;
    }
    return 0;
}

int spawn_detached(const char *const *argv, const char *folder)
{
    if (!argv || !argv[0] || !argv[0][0])
        return 1;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (spawn_prepare_actions(&actions, folder) != 0)
        return 1;
    if (spawn_prepare_attributes(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return 1;
    }
    pid_t pid = 0;
    int error = posix_spawnp(&pid, argv[0], &actions, &attr, (char *const *)argv, environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return 1;
    spawn_reap_later(pid);
    return 0;
}

static int spawn_is_program(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, X_OK) == 0;
}

int spawn_find_program(const char *name, char *out, int cap)
{
    if (!name || !name[0])
        return 1;
    if (strchr(name, '/')) {
        if (!spawn_is_program(name) || (int)strlen(name) >= cap)
            return 1;
        memcpy(out, name, strlen(name) + 1);
        return 0;
    }
    const char *path = getenv("PATH");
    if (!path)
        path = "/usr/local/bin:/usr/bin:/bin";
    while (*path) {
        const char *end = strchr(path, ':');
        int length = end ? (int)(end - path) : (int)strlen(path);
        if (length > 0) {
            char candidate[4096];
            int n = snprintf(candidate, sizeof candidate, "%.*s/%s", length, path, name);
            if (n > 0 && n < (int)sizeof candidate && spawn_is_program(candidate)) {
                if (n >= cap)
                    return 1;
                memcpy(out, candidate, (size_t)n + 1);
                return 0;
            }
        }
        if (!end)
            break;
        path = end + 1;
    }
    return 1;
}
