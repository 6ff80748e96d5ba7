// What the null platform recorded of program starts and "open" requests, and the answers
// it gives. By default nothing is executed; with process_null_real set, starts really
// happen (detached, as in the program), for tests that watch a started script.
#pragma once

constexpr int PROCESS_NULL_MAX_CALLS = 16;
constexpr int PROCESS_NULL_MAX_ARGS = 32;
constexpr int PROCESS_NULL_MAX_STARTABLE = 8;
// Each recorded word holds the longest command the program runs (4,096 characters of up to
// four bytes), so a record never hides a cut.
constexpr int PROCESS_NULL_ARG_SIZE = 4 * 4096 + 1;

enum { PROCESS_NULL_START = 1, PROCESS_NULL_OPEN = 2 };

struct process_null_call {
    int kind;                                       // PROCESS_NULL_START or _OPEN
    int argc;                                       // words of a start; 1 for an open
    char argv[PROCESS_NULL_MAX_ARGS][PROCESS_NULL_ARG_SIZE];   // an open's target is argv[0]
    char folder[261];                               // a start's working folder, "" none
};

extern process_null_call process_null_calls[PROCESS_NULL_MAX_CALLS];
extern int process_null_call_total;

// A start succeeds when argv[0] is one of these names (none by default: every start
// fails), or, with process_null_real, when the real start succeeds.
extern char process_null_startable[PROCESS_NULL_MAX_STARTABLE][261];
extern int process_null_startable_total;
extern int process_null_real;
extern int process_null_open_result;        // answer of an open, 0 by default

// A watched open's handler: PROCESS_NULL_UNWATCHED (the default) gives no watch; -1 a
// handler that runs until process_null_end_watches; 0 or more the status it has already
// exited with.
constexpr int PROCESS_NULL_UNWATCHED = -100;
constexpr int PROCESS_NULL_MAX_WATCHES = 16;
extern int process_null_open_exit;
extern int process_null_watch_used[PROCESS_NULL_MAX_WATCHES];
extern int process_null_watch_exit[PROCESS_NULL_MAX_WATCHES];
int process_null_watches_in_use();
// Every running watched handler ends with status.
void process_null_end_watches(int status);
extern char process_null_browser[261];      // the default browser, "" none
extern char process_null_terminal[261];     // the terminal, "" none

void process_null_reset();
void process_null_add_startable(const char *name);
