// Single instance and hand-over. The first instance owns a per-user local socket; a second
// start sends it a tagged 261-byte command line and waits until the first has opened the
// page. A socket left behind by an instance that died never blocks a new start.
#pragma once

constexpr int INSTANCE_HAND_OVER_TAG = 392817;
constexpr int INSTANCE_BUFFER_SIZE = 261;

enum { INSTANCE_FIRST = 0, INSTANCE_HANDED_OVER = 1, INSTANCE_NO_ANSWER = 2 };

// When another instance runs, hands it buffer (empty: just bring its window forward) and
// waits up to 10 seconds for its answer. Otherwise claims the name for this process.
int instance_hand_over_or_claim(const char *buffer);
// From now on received hand-overs are passed to app_receive_hand_over on the main thread.
void instance_accept_hand_overs();
void instance_stop();

// Provided by the application: open the page named in buffer (or only come forward).
void app_receive_hand_over(const char *buffer);
