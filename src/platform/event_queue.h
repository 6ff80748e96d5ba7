// The input ring between the platform and the application: platform handlers push sys_event
// records, the application's own loops drain them into its window procedure. Fixed storage,
// no allocation; no toolkit type. The re-entry rule it enforces is stated in window.h.
#pragma once
#include "platform/sys.h"
#include "platform/window.h"
#include <string>

constexpr int EVQ_CAPACITY = 256;

// evq_push results.
enum { EVQ_QUEUED = 0, EVQ_COALESCED = 1, EVQ_IGNORED = 2, EVQ_DROPPED = 3 };
// evq_drain result when called from inside a drain: nothing is handled.
constexpr int EVQ_REFUSED = -1;
// What happens to the main window's input while a modal loop runs.
enum { EVQ_MODAL_QUEUE_INPUT = 0, EVQ_MODAL_DROP_INPUT = 1 };

using evq_handler = void (*)(const sys_event *e);

// Appends a record. A mouse move right after a queued mouse move replaces its position, and
// so do a resize after a resize and an expose after an expose; a close already queued makes
// a second one needless. When the ring is full the oldest move, wheel, resize, expose or
// focus record is given up for the newcomer. Buttons, keys and closes are never given up:
// buttons and keys may fill all but one slot, and that slot is held for a close. Returns
// EVQ_QUEUED, EVQ_COALESCED, EVQ_IGNORED (input while an input-dropping modal loop runs)
// or EVQ_DROPPED (no room; counted by evq_lost).
int evq_push(const sys_event *e);
// When the newest record is of the given type, puts e in its place and returns 1; else 0
// and nothing changes. (Qt delivers a double-click as a press followed by the double-click;
// the double-click takes the press's place.)
int evq_replace_newest(int type, const sys_event *e);
// Takes the oldest record into out. 1 taken, 0 the ring is empty.
int evq_pop(sys_event *out);
int evq_total();
// Records given up since the last reset because the ring was full.
int evq_lost();
// Empties the ring, the lost count, the modal depth and the redraw hook (tests, start-up).
void evq_reset();

// Hands every queued record, oldest first, to handler, including records pushed while it
// runs. Returns the number handled, or EVQ_REFUSED when a drain is already running further
// up the stack (the handler pumped events itself): the records stay queued, in order, for
// the drain that is running.
int evq_drain(evq_handler handler);
int evq_draining();

// Brackets a loop that is not the application's own (a message box, menu or dialog). While
// one runs, input for the main window is queued or dropped as policy says, and exposes are
// answered by the redraw hook. Nesting is allowed; the innermost policy counts.
void evq_modal_enter(int policy);
void evq_modal_leave();
int evq_modal_depth();

// The application's way of drawing the current scene again; it must change no state. While
// a modal loop runs, evq_post_expose calls it instead of queueing the expose.
void evq_set_redraw_hook(void (*redraw)());
// An expose of the main window: redrawn at once through the hook inside a modal loop,
// otherwise queued for the window procedure.
void evq_post_expose();

// ---- drops -------------------------------------------------------------------------------
// A drop onto the main window: items holds one dropped thing a line (a local file, folder or
// desktop entry as its absolute path, anything else as its address). Queues a SYS_EV_DROP
// record at (x, y) and keeps the items for it; a drop is input (ignored while an
// input-dropping modal loop runs) that is never given up for room. At most EVQ_DROPS_MAX
// drops wait; results as evq_push.
constexpr int EVQ_DROPS_MAX = 4;
int evq_push_drop(int x, int y, const char *items);
// The items of the oldest waiting drop into out, which the SYS_EV_DROP record stands for.
// 1 taken, 0 none waits (out emptied).
int evq_take_drop(std::string *out);

// One pass of an application loop: pending toolkit events (waiting at most wait_ms when none
// is pending), then every queued record to app_window_proc. Returns the records handled, or
// EVQ_REFUSED inside app_window_proc. The only way input reaches the window procedure; inline
// so that code which never pumps does not need the application linked.
inline int evq_pump(uint32_t wait_ms)
{
    sys_process_events(wait_ms);
    return evq_drain(app_window_proc);
}
