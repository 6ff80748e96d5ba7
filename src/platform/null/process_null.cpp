// Null platform processes: starts and opens are recorded in order and answered from the
// tables a test set; the browser and terminal are whatever the test named.
#include "platform/process.h"
#include "platform/null/process_null.h"
#include "support/spawn.h"
#include <cstdio>
#include <cstring>

process_null_call process_null_calls[PROCESS_NULL_MAX_CALLS];
int process_null_call_total = 0;
char process_null_startable[PROCESS_NULL_MAX_STARTABLE][261];
int process_null_startable_total = 0;
int process_null_real = 0;
int process_null_open_result = 0;
char process_null_browser[261];
char process_null_terminal[261];

void process_null_reset()
{
    process_null_call_total = 0;
    process_null_startable_total = 0;
    process_null_real = 0;
    process_null_open_result = 0;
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
    if (process_null_call_total >= PROCESS_NULL_MAX_CALLS)
        return nullptr;
    process_null_call *call = &process_null_calls[process_null_call_total++];
    memset(call, 0, sizeof *call);
    call->kind = kind;
    return call;
}

static int process_null_is_startable(const char *name)
{
    for (int i = 0; i < process_null_startable_total; i++)
        if (strcmp(process_null_startable[i], name) == 0)
            return 1;
    return 0;
}

int platform_process_start(const char *const *argv, const char *folder)
{
    if (process_null_call *call = process_null_record(PROCESS_NULL_START)) {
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

static int process_null_copy(const char *value, char *out, int cap)
{
    if (!value[0] || (int)strlen(value) >= cap)
        return 1;
    memcpy(out, value, strlen(value) + 1);
    return 0;
}

int platform_default_browser(char *out, int cap) { return process_null_copy(process_null_browser, out, cap); }
int platform_terminal(char *out, int cap) { return process_null_copy(process_null_terminal, out, cap); }
