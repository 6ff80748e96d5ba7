// Starting programs detached, straight from an argument vector (never through a shell),
// and finding programs along PATH. Plain POSIX, shared by the platforms: the program
// starts what the user asked for and never waits for it.
#pragma once

// Starts argv[0] with argv (a NULL-terminated vector). A name without "/" is searched
// along PATH, as execvp does; a name with "/" is run as given. folder, when not null or
// empty, is the child's working folder. The child gets its own session (closing the
// launcher's terminal does not hang it up), /dev/null as standard input, no descriptor
// above 2, the default signal handlers and an empty signal mask; it inherits the
// environment. A helper thread reaps it when it ends, so no zombie stays behind.
// Returns 0 once the program has been executed, 1 when it could not be (not found, not
// executable, the folder missing): the C library reports a failed exec synchronously.
// Costs one clone and exec; nothing waits for the program itself.
int spawn_detached(const char *const *argv, const char *folder);

// spawn_detached, with the child's end watched: *watch becomes an id for
// spawn_watch_status, or -1 when the start failed or the child runs unwatched (every id
// in use). The helper thread that reaps the child records its status; nothing waits for
// it. Results as spawn_detached.
constexpr int SPAWN_WATCH_MAX = 16;
int spawn_watched(const char *const *argv, const char *folder, int *watch);

// Never blocks: -1 while the child of watch runs, else its exit status (128 + the signal
// for a child killed by a signal) and the id is free again. -2 for an id not in use.
int spawn_watch_status(int watch);

// Stops watching: the child is reaped unseen when it ends, and then the id is free.
void spawn_watch_forget(int watch);

// Finds a program: a name with "/" must itself be an executable regular file; a bare name
// is searched in the folders of PATH in order (empty entries, which would mean the
// current folder, are skipped; with PATH unset "/usr/local/bin:/usr/bin:/bin"). Writes the
// path found into out (cap bytes). 0 found, 1 not found or the path does not fit.
int spawn_find_program(const char *name, char *out, int cap);
