// What the null platform's editing dialogs were asked and what they answer: tests queue the
// answers (a label text or a colour, or a cancel) and read the titles and starting values.
#pragma once
#include <cstdint>

struct edit_dialogs_null_answer {
    int result;          // what the dialog returns: label 1 OK / 2 Cancel; colour 1 chosen / 0
    char text[256];      // the label text typed
    int colour[3];       // the colour chosen
    int custom_slot;     // >= 0: the user also defines custom colour custom_slot ...
    uint32_t custom;     // ... as this 0xRRGGBB
};

constexpr int EDIT_DIALOGS_NULL_MAX = 16;

extern int edit_dialogs_null_label_calls, edit_dialogs_null_colour_calls;
extern char edit_dialogs_null_last_title[64];
extern char edit_dialogs_null_last_text[256];       // the label text the dialog opened with
extern int edit_dialogs_null_last_start[3];         // the colour the chooser opened with
extern uint32_t edit_dialogs_null_last_custom[16];  // the custom colours it was offered

// Empties the queue and the records. Without a queued answer a dialog is cancelled.
void edit_dialogs_null_reset();
void edit_dialogs_null_queue_label(int result, const char *text);
void edit_dialogs_null_queue_colour(int result, int r, int g, int b, int custom_slot = -1, uint32_t custom = 0);
