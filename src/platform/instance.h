// Single instance and hand-over. The first start serves a socket in the user's private
// folder; a second start sends it the tagged 261-byte command line, gets a receipt at once
// and waits until the page is open or has failed. The second start needs no toolkit:
// instance_hand_over_or_claim runs before sys_init.
#pragma once

constexpr int INSTANCE_HAND_OVER_TAG = 392817;
constexpr int INSTANCE_BUFFER_SIZE = 261;

enum {
    INSTANCE_FIRST = 0,        // this process is the instance now (or runs alone)
    INSTANCE_OPENED = 1,       // handed over: the running instance opened it
    INSTANCE_NOT_OPENED = 2,   // handed over: the running instance could not open it
    INSTANCE_NO_ANSWER = 3,    // an instance is there but did not confirm within 10 seconds
    INSTANCE_GONE = 4,         // the instance went away before it answered
    INSTANCE_TOO_LONG = 5,     // the text does not fit the 261-byte field: nothing was sent
};

// When an instance of this user runs, hands it text (empty: just bring its window forward)
// and returns how it went. Otherwise claims the name for this process and returns
// INSTANCE_FIRST; when the name cannot be shared safely, says so on standard error and
// returns INSTANCE_FIRST without serving. Needs no sys_init.
int instance_hand_over_or_claim(const char *text);
// After sys_init: confirm incoming hand-overs at once and queue them.
void instance_serve();
// From now on queued hand-overs are passed to app_receive_hand_over on the main thread,
// one at a time.
void instance_accept_hand_overs();
// Stops serving; waiting clients see the instance go away.
void instance_stop();

// Inside app_receive_hand_over: the second start learns now whether its page opened, while
// the page turn still plays; the result app_receive_hand_over returns is not sent again.
void instance_hand_over_result(int opened);

// Provided by the application: opens the page named in buffer (or only comes forward).
// 0 when the page is open (or there was none to open), otherwise it failed.
int app_receive_hand_over(const char *buffer);
