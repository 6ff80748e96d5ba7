// Null platform: message boxes are recorded instead of shown, for tests and tools that run
// without a window. A box is answered with its default button (OK, Yes) unless a test
// queues other answers.
#include "platform/sys.h"
#include "platform/null/sys_null.h"
#include <cstdio>
#include <cstring>

// Each box passes through sys_message_box in a fixed order: signalled check, record, optional
// print, then the oldest queued answer or the default one. The records and the answer queue are
// fixed arrays with their own counters, so a test calls sys_null_reset between cases.
sys_null_box sys_null_boxes[SYS_NULL_MAX_BOXES];
int sys_null_box_total = 0;
int sys_null_quit_posted = 0;
int sys_null_print_boxes = 0;
int sys_null_signalled = 0;

static int sys_null_answers[SYS_NULL_MAX_BOXES];
static int sys_null_answer_total = 0;
static int sys_null_answer_next = 0;

// Only counters and flags are cleared; old box texts stay in the array, and sys_null_print_boxes
// keeps its setting.
void sys_null_reset()
{
    sys_null_box_total = 0;
    sys_null_quit_posted = 0;
    sys_null_signalled = 0;
    sys_null_answer_total = 0;
    sys_null_answer_next = 0;
}

void sys_null_queue_answer(int button)
{
    if (sys_null_answer_total < SYS_NULL_MAX_BOXES)
        sys_null_answers[sys_null_answer_total++] = button;
}

static int sys_null_default_answer(int flags)
{
    // The low four bits select the button set; higher bits don't affect the answer.
    int buttons = flags & 0x0f;
    return buttons == SYS_MB_OK ? SYS_IDOK : SYS_IDYES;
}

static int sys_null_cancel_answer(int flags)
{
    int buttons = flags & 0x0f;
    return buttons == SYS_MB_YESNO ? SYS_IDNO : buttons == SYS_MB_YESNOCANCEL ? SYS_IDCANCEL : SYS_IDOK;
}

int sys_message_box(const char *text, const char *caption, int flags)
{
    // Returning here leaves queued answers unconsumed.
    if (sys_null_signalled)
        return sys_null_cancel_answer(flags);
    // Once the array is full, further boxes go unrecorded but are still answered.
    if (sys_null_box_total < SYS_NULL_MAX_BOXES) {
        sys_null_box *b = &sys_null_boxes[sys_null_box_total++];
        snprintf(b->text, sizeof b->text, "%s", text);
        snprintf(b->caption, sizeof b->caption, "%s", caption);
        b->flags = flags;
    }
    if (sys_null_print_boxes)
        fprintf(stderr, "%s: %s\n", caption, text);
    // A queued answer is returned as it is, without checking that the box has that button.
    if (sys_null_answer_next < sys_null_answer_total)
        return sys_null_answers[sys_null_answer_next++];
    return sys_null_default_answer(flags);
}

void sys_post_quit()
{
    sys_null_quit_posted = 1;
}
