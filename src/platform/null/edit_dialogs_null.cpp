// The editing dialogs of the null platform: answered from a queue the tests fill, with what
// each was opened with recorded. No queued answer means the user cancelled.
#include "dialogs/edit_dialogs.h"
#include "platform/null/edit_dialogs_null.h"
#include <cstdio>
#include <cstring>

// Both kinds of dialog draw on one queue and one read position, so answers must be queued in the
// order the dialogs will open. Each dialog counts its call and records its arguments before taking
// an answer, which leaves a trace of cancelled dialogs too. The title record is shared and holds
// whichever dialog opened last.
int edit_dialogs_null_label_calls, edit_dialogs_null_colour_calls;
char edit_dialogs_null_last_title[64];
char edit_dialogs_null_last_text[256];
int edit_dialogs_null_last_start[3];
uint32_t edit_dialogs_null_last_custom[16];

static edit_dialogs_null_answer edit_dialogs_null_queue[EDIT_DIALOGS_NULL_MAX];
// Slots from next up to queued are still waiting. Both only grow until a reset, so taken slots are
// not reused: after 16 answers a 17th is ignored, even if all 16 were taken.
static int edit_dialogs_null_queued, edit_dialogs_null_next;

void edit_dialogs_null_reset()
{
    edit_dialogs_null_label_calls = edit_dialogs_null_colour_calls = 0;
    edit_dialogs_null_last_title[0] = edit_dialogs_null_last_text[0] = 0;
    memset(edit_dialogs_null_last_start, 0, sizeof edit_dialogs_null_last_start);
    memset(edit_dialogs_null_last_custom, 0, sizeof edit_dialogs_null_last_custom);
    edit_dialogs_null_queued = edit_dialogs_null_next = 0;
}

static edit_dialogs_null_answer *edit_dialogs_null_add()
{
    if (edit_dialogs_null_queued >= EDIT_DIALOGS_NULL_MAX)
        return nullptr;
    edit_dialogs_null_answer *a = &edit_dialogs_null_queue[edit_dialogs_null_queued++];
    memset(a, 0, sizeof *a);
    // Zero from the memset would name the first custom colour; -1 makes the answer define none.
    a->custom_slot = -1;
    return a;
}

void edit_dialogs_null_queue_label(int result, const char *text)
{
    if (edit_dialogs_null_answer *a = edit_dialogs_null_add()) {
        a->result = result;
        snprintf(a->text, sizeof a->text, "%s", text);
    }
}

void edit_dialogs_null_queue_colour(int result, int r, int g, int b, int custom_slot, uint32_t custom)
{
    if (edit_dialogs_null_answer *a = edit_dialogs_null_add()) {
        a->result = result;
        a->colour[0] = r;
        a->colour[1] = g;
        a->colour[2] = b;
        a->custom_slot = custom_slot;
        a->custom = custom;
    }
}

static const edit_dialogs_null_answer *edit_dialogs_null_take()
{
    if (edit_dialogs_null_next >= edit_dialogs_null_queued)
        return nullptr;
    return &edit_dialogs_null_queue[edit_dialogs_null_next++];
}

int edit_dialog_label(const char *title, const char *text, char *out, size_t cap)
{
    edit_dialogs_null_label_calls++;
    snprintf(edit_dialogs_null_last_title, sizeof edit_dialogs_null_last_title, "%s", title);
    snprintf(edit_dialogs_null_last_text, sizeof edit_dialogs_null_last_text, "%s", text);
    const edit_dialogs_null_answer *a = edit_dialogs_null_take();
    // Any result but 1 comes back as 2, this dialog's Cancel, with out untouched; the colour
    // chooser's Cancel is 0.
    if (!a || a->result != 1)
        return 2;
    if (cap > 0)
        snprintf(out, cap, "%s", a->text);
    return 1;
}

int edit_dialog_colour(const char *title, const int start[3], int out[3], uint32_t custom[EDIT_DIALOG_CUSTOM_COLOURS])
{
    edit_dialogs_null_colour_calls++;
    snprintf(edit_dialogs_null_last_title, sizeof edit_dialogs_null_last_title, "%s", title);
    // The size is taken from the record because start is only a pointer here.
    memcpy(edit_dialogs_null_last_start, start, sizeof edit_dialogs_null_last_start);
    // Copied before an answer can change custom, so the record shows the colours as offered.
    memcpy(edit_dialogs_null_last_custom, custom, sizeof edit_dialogs_null_last_custom);
    const edit_dialogs_null_answer *a = edit_dialogs_null_take();
    if (!a)
        return 0;
    // Custom colours are defined in the chooser whether it then ends with OK or Cancel.
    if (a->custom_slot >= 0 && a->custom_slot < EDIT_DIALOG_CUSTOM_COLOURS)
        custom[a->custom_slot] = a->custom;
    // From here a cancel leaves out alone, but a custom colour stored above stays.
    if (a->result != 1)
        return 0;
    memcpy(out, a->colour, sizeof a->colour);
    return 1;
}
