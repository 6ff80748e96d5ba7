// Null platform processes: starts and opens are recorded in order and answered from the
// tables a test set; the browser and terminal are whatever the test named.
#include "platform/process.h"
#include "platform/null/process_null.h"
#include "support/spawn.h"
#include <cstdio>
#include <cstring>

// Starts and opens append to one call log, then are answered separately: a start by looking
// argv[0] up among the startable names, an open by a preset result. A watched open goes through
// the plain open and may then claim a watch slot, whose index is the caller's handle. The slot is
// held until a status query returns zero or more, or the caller forgets it. A test can change the
// status of the slots in use in between, to let an opened program end later.
process_null_call process_null_calls[PROCESS_NULL_MAX_CALLS];
int process_null_call_total = 0;
char process_null_startable[PROCESS_NULL_MAX_STARTABLE][261];
int process_null_startable_total = 0;
int process_null_real = 0;
int process_null_open_result = 0;
int process_null_open_exit = PROCESS_NULL_UNWATCHED;
int process_null_watch_used[PROCESS_NULL_MAX_WATCHES];
// Means something only while the matching used flag is 1, so a reset clears just the flags.
int process_null_watch_exit[PROCESS_NULL_MAX_WATCHES];
char process_null_browser[261];
char process_null_terminal[261];

void process_null_reset()
{
    process_null_call_total = 0;
    process_null_startable_total = 0;
    process_null_real = 0;
    process_null_open_result = 0;
    process_null_open_exit = PROCESS_NULL_UNWATCHED;
    for (int i = 0; i < PROCESS_NULL_MAX_WATCHES; i++)
        process_null_watch_used[i] = 0;
    process_null_browser[0] = 0;
    process_null_terminal[0] = 0;
}

void process_null_add_startable(const char *name)
{
    if (process_null_startable_total < PROCESS_NULL_MAX_STARTABLE)
        snprintf(process_null_startable[process_null_startable_total++], 261, "%s", name);
}

static process_null_call *process_null_record(int kind)
{
    // A full log drops the record but not the call: callers skip the recording and still answer.
    if (process_null_call_total >= PROCESS_NULL_MAX_CALLS)
        return nullptr;
    process_null_call *call = &process_null_calls[process_null_call_total++];
    memset(call, 0, sizeof *call);
    call->kind = kind;
    return call;
}

static int process_null_is_startable(const char *name)
{
    // The whole name must match, so "/usr/bin/foo" is not startable through an entry "foo".
    for (int i = 0; i < process_null_startable_total; i++)
        if (strcmp(process_null_startable[i], name) == 0)
            return 1;
    return 0;
}

int platform_process_start(const char *const *argv, const char *folder)
{
    if (process_null_call *call = process_null_record(PROCESS_NULL_START)) {
        // argc counts the arguments copied, at most PROCESS_NULL_MAX_ARGS; a real start below
        // still gets the full argv.
        for (int i = 0; argv[i] && i < PROCESS_NULL_MAX_ARGS; i++, call->argc++)
            snprintf(call->argv[i], sizeof call->argv[i], "%s", argv[i]);
        snprintf(call->folder, sizeof call->folder, "%s", folder ? folder : "");
    }
    if (process_null_real)
        return spawn_detached(argv, folder);
    return process_null_is_startable(argv[0]) ? 0 : 1;
}

int platform_shell_open(const char *target)
{
    if (process_null_call *call = process_null_record(PROCESS_NULL_OPEN)) {
        call->argc = 1;
        snprintf(call->argv[0], sizeof call->argv[0], "%s", target);
    }
    return process_null_open_result;
}

int platform_shell_open_watched(const char *target, int *watch)
{
    *watch = -1;
    const int result = platform_shell_open(target);
    // The watch stays -1 for a failed open and for an unwatched one; the result tells them apart.
    if (result != 0 || process_null_open_exit == PROCESS_NULL_UNWATCHED)
        return result;
    // The lowest free slot is taken. With none free the open still succeeds, with watch left at
    // -1.
    for (int i = 0; i < PROCESS_NULL_MAX_WATCHES; i++) {
        if (!process_null_watch_used[i]) {
            process_null_watch_used[i] = 1;
            process_null_watch_exit[i] = process_null_open_exit;
            *watch = i;
            break;
        }
    }
    return 0;
}

int platform_shell_open_status(int watch)
{
    if (watch < 0 || watch >= PROCESS_NULL_MAX_WATCHES || !process_null_watch_used[watch])
        return 0;
    const int status = process_null_watch_exit[watch];
    // A negative status keeps the slot for another query; a final one is given once. With exit 3
    // the first query returns 3 and frees the slot, the next returns 0.
    if (status >= 0)
        process_null_watch_used[watch] = 0;
    return status;
}

void platform_shell_open_forget(int watch)
{
    // The range test lets callers pass the -1 of an unwatched open.
    if (watch >= 0 && watch < PROCESS_NULL_MAX_WATCHES)
        process_null_watch_used[watch] = 0;
}

int process_null_watches_in_use()
{
    int total = 0;
    for (int i = 0; i < PROCESS_NULL_MAX_WATCHES; i++)
        total += process_null_watch_used[i];
    return total;
}

void process_null_end_watches(int status)
{
    for (int i = 0; i < PROCESS_NULL_MAX_WATCHES; i++)
        if (process_null_watch_used[i])
            process_null_watch_exit[i] = status;
}

static int process_null_copy(const char *value, char *out, int cap)
{
    // A value that does not fit with its terminator is refused, not cut: with cap 10, 9 characters
    // pass and 10 return 1, out untouched.
    if (!value[0] || (int)strlen(value) >= cap)
        return 1;
    memcpy(out, value, strlen(value) + 1);
    return 0;
}

int platform_default_browser(char *out, int cap) { return process_null_copy(process_null_browser, out, cap); }
int platform_terminal(char *out, int cap) { return process_null_copy(process_null_terminal, out, cap); }
