// Detached program start over posix_spawnp and the PATH lookup behind it. A started
// program is reaped by a small detached thread that waits for that one process id, so
// neither the caller nor the toolkit's own child handling ever waits for it.
#include "support/spawn.h"
#include <atomic>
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

// ---- watches ----------------------------------------------------------------------------
// A slot moves FREE -> RUNNING (the starter), RUNNING -> ENDED (the reaper, status set) or
// RUNNING -> ABANDONED (forget), ENDED -> FREE (the status read, or forget) and
// ABANDONED -> FREE (the reaper). Each move is one compare-and-swap, so the reaper never
// writes into a slot that was handed out again.
enum { SPAWN_SLOT_FREE, SPAWN_SLOT_STARTING, SPAWN_SLOT_RUNNING, SPAWN_SLOT_ENDED, SPAWN_SLOT_ABANDONED };

struct spawn_watch_slot {
    std::atomic<int> state;
    std::atomic<int> status;
};
static spawn_watch_slot spawn_watch_slots[SPAWN_WATCH_MAX];

static int spawn_exit_status(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 255;
}

// What the reaper does once the child of slot (or of none, -1) has ended.
static void spawn_watch_ended(int slot, int status)
{
    if (slot < 0)
        return;
    spawn_watch_slot *w = &spawn_watch_slots[slot];
    w->status.store(spawn_exit_status(status));
    int running = SPAWN_SLOT_RUNNING;
    if (!w->state.compare_exchange_strong(running, SPAWN_SLOT_ENDED))
        w->state.store(SPAWN_SLOT_FREE);   // abandoned meanwhile
}

int spawn_watch_status(int watch)
{
    if (watch < 0 || watch >= SPAWN_WATCH_MAX)
        return -2;
    spawn_watch_slot *w = &spawn_watch_slots[watch];
    int state = w->state.load();
    if (state == SPAWN_SLOT_RUNNING)
        return -1;
    if (state != SPAWN_SLOT_ENDED)
        return -2;
    int status = w->status.load();
    w->state.store(SPAWN_SLOT_FREE);
    return status;
}

void spawn_watch_forget(int watch)
{
    if (watch < 0 || watch >= SPAWN_WATCH_MAX)
        return;
    spawn_watch_slot *w = &spawn_watch_slots[watch];
    int running = SPAWN_SLOT_RUNNING;
    if (!w->state.compare_exchange_strong(running, SPAWN_SLOT_ABANDONED)) {
        int ended = SPAWN_SLOT_ENDED;
        w->state.compare_exchange_strong(ended, SPAWN_SLOT_FREE);
    }
}

static int spawn_watch_take()
{
    for (int i = 0; i < SPAWN_WATCH_MAX; i++) {
        int free_state = SPAWN_SLOT_FREE;
        if (spawn_watch_slots[i].state.compare_exchange_strong(free_state, SPAWN_SLOT_STARTING))
            return i;
    }
    return -1;
}

// ---- reaping ---------------------------------------------------------------------------

struct spawn_reap_job {
    pid_t pid;
    int slot;   // the watch, -1 none
};

static void *spawn_reap_thread_func(void *arg)
{
    spawn_reap_job job = *(spawn_reap_job *)arg;
    free(arg);
    int status = 0;
    while (waitpid(job.pid, &status, 0) < 0 && errno == EINTR) {
    }
    spawn_watch_ended(job.slot, status);
    return nullptr;
}

// Without a reaper thread (none could be made) the child stays a zombie until the
// launcher ends: harmless, and the start itself still succeeded; its watch, if any, is
// given up at once. 0 a reaper waits for it, 1 none could be made.
static int spawn_reap_later(pid_t pid, int slot)
{
    spawn_reap_job *job = (spawn_reap_job *)malloc(sizeof(spawn_reap_job));
    if (!job)
        return 1;
    job->pid = pid;
    job->slot = slot;
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) {
        free(job);
        return 1;
    }
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attr, 64 * 1024);
    pthread_t thread;
    int error = pthread_create(&thread, &attr, spawn_reap_thread_func, job);
    pthread_attr_destroy(&attr);
    if (error != 0)
        free(job);
    return error != 0 ? 1 : 0;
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

// Starts argv; pid into *pid. 0 executed, 1 not.
static int spawn_start(const char *const *argv, const char *folder, pid_t *pid)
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
    int error = posix_spawnp(pid, argv[0], &actions, &attr, (char *const *)argv, environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return error != 0 ? 1 : 0;
}

int spawn_detached(const char *const *argv, const char *folder)
{
    pid_t pid = 0;
    if (spawn_start(argv, folder, &pid) != 0)
        return 1;
    spawn_reap_later(pid, -1);
    return 0;
}

int spawn_watched(const char *const *argv, const char *folder, int *watch)
{
    *watch = -1;
    int slot = spawn_watch_take();
    if (slot < 0)
        return spawn_detached(argv, folder);
    pid_t pid = 0;
    if (spawn_start(argv, folder, &pid) != 0) {
        spawn_watch_slots[slot].state.store(SPAWN_SLOT_FREE);
        return 1;
    }
    // Running before the reaper can see it end.
    spawn_watch_slots[slot].state.store(SPAWN_SLOT_RUNNING);
    if (spawn_reap_later(pid, slot) != 0) {
        spawn_watch_slots[slot].state.store(SPAWN_SLOT_FREE);
        return 0;   // started, but nobody can tell when it ends
    }
    *watch = slot;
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
