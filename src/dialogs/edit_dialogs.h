// The two small dialogs of page editing, as the application asks for them: the one-line
// label text and the custom page colour chooser. Plain types only; the widgets live in
// src/dialogs/qt, and the null platform records the calls for tests.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int EDIT_DIALOG_LABEL_CHARS = 50;   // the edit box takes no more characters
constexpr int EDIT_DIALOG_CUSTOM_COLOURS = 16;

// A modal dialog titled title with one line "Label Text:" holding text, OK and Cancel,
// centred on the main window with the keyboard focus in the line. 1 OK (the line, UTF-8,
// in out of capacity cap); 2 Cancel or closed.
int edit_dialog_label(const char *title, const char *text, char *out, size_t cap);

// The colour chooser titled title, centred on the main window, starting at start (0..255
// per channel) and offering custom (0xRRGGBB each), which it updates with the custom colours
// the user defined. 1 chosen (out holds the channels); 0 cancelled.
int edit_dialog_colour(const char *title, const int start[3], int out[3],
                       uint32_t custom[EDIT_DIALOG_CUSTOM_COLOURS]);
