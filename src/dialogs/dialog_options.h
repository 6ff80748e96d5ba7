// The options dialog's data: the controls' values copied from the options when it opens,
// the Graphics page's enabling rules, and OK in its order (check boxes, the page folder
// move with its three outcomes, zoom, page colour, the save), with what the caller must
// do afterwards.
#pragma once
#include "storage/options.h"

// The entries of the colour list, in list order: the six named colours, then "Custom".
constexpr int DIALOG_OPTIONS_COLOUR_TOTAL = 7;
extern const char *const dialog_options_colour_names[DIALOG_OPTIONS_COLOUR_TOTAL];

struct dialog_options_state {
    options_record edit;     // the check boxes, the zoom slider and the colour list's name
    char folder[261];        // the page folder edit
};

// Graphics check boxes that "Enhanced graphics" switches on and off.
enum {
    DIALOG_OPTIONS_REFLECTIONS, DIALOG_OPTIONS_OBJECT_ROTATION, DIALOG_OPTIONS_ZOOM_TRANSITION,
    DIALOG_OPTIONS_OBJECT_TRANSITIONS, DIALOG_OPTIONS_FLOOR_INERTIA, DIALOG_OPTIONS_OBJECT_INERTIA,
    DIALOG_OPTIONS_TEXT_SHADOWS, DIALOG_OPTIONS_ANTI_ALIASING, DIALOG_OPTIONS_DEPENDENT_TOTAL,
};

// Results for the caller of the dialog.
extern int options_colour_change_flag;            // 1: the default page colour changed
extern int dialog_options_folder_change_reload;   // 1: the page folder changed
extern float custom_colour_options[3];            // last colour chosen for "Custom" this run
extern int dialog_options_recreate_window;        // 1: anti-aliasing must be re-done
extern int dialog_options_fonts_changed;          // 1: text shadows changed: fonts again

// Fills the controls from the options. Without multisampling, anti_aliasing is set to 0 in
// the options at once.
void dialog_options_open(dialog_options_state *s);
// Whether a dependent Graphics box is enabled for the controls as they stand.
int dialog_options_dependent_enabled(const dialog_options_state *s, int which);
// Ticking or clearing "Enhanced graphics"; without multisampling anti-aliasing is cleared.
void dialog_options_set_enhanced(dialog_options_state *s, int ticked);
// The list's entry for the controls' colour name (0 for an unknown name).
int dialog_options_colour_index(const dialog_options_state *s);
// Where the "Custom" chooser starts: the page's colour on screen (the default blue when it
// is exactly black), 0..255 a channel.
void dialog_options_custom_start(int rgb[3]);
// A colour chosen for "Custom" (0..255 a channel) becomes custom_colour_options.
void dialog_options_custom_chosen(const int rgb[3]);

// The results of OK.
enum {
    DIALOG_OPTIONS_CLOSED = 0,          // everything applied and saved: the dialog ends with OK
    DIALOG_OPTIONS_FOLDER_INVALID = 1,  // stay; the General page shows with the folder edit focused
    DIALOG_OPTIONS_STAY = 2,            // stay: the copy was declined or failed
};
int dialog_options_confirm(dialog_options_state *s);
