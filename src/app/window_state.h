// The main window's size, place and maximised state, kept between runs in the file
// "window" of the state folder ($XDG_STATE_HOME/pelmora/) and used again at start-up
// when the place still lies on one of the screens.
#pragma once
#include "platform/window.h"

struct app_window_state {
    gl_window_rect place;   // inside the frame, logical pixels, as when not maximised
    int maximised;
};

// The file's text: one line "x y width height maximised". 0 read into out; 1 not of that
// form (missing numbers, a size below 1, maximised neither 0 nor 1, trailing text).
int app_window_state_parse(const char *text, app_window_state *out);
// 1 when place lies wholly on one of the screens.
int app_window_state_fits(const gl_window_rect *place, const gl_window_rect *screens, int screen_total);
// "<state folder>/pelmora/window" into out; 1 when the state folder is unknown or too long.
int app_window_state_path(char *out, int cap);
// The kept state when it fits one of today's screens. 0 found; 1 none, unreadable or off
// every screen (start-up then sizes the window for the screen).
int app_window_state_load(app_window_state *out);
// Writes the window's present state through the crash-safe writer. 0 written.
int app_window_state_save();
