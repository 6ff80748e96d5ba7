// The dialog windows as the application reaches them: each runs modally on the main window
// over the state its logic module filled, and returns how it ended. src/dialogs/qt shows
// them; the null platform replays a scripted user for tests. The windows call back into the
// logic (OK's checks and writing) while they run; nothing else reaches the toolkit.
#pragma once
#include "dialogs/dialog_center.h"

struct dialog_object_state;
struct dialog_page_state;
struct dialog_options_state;

constexpr int DIALOG_OK = 1, DIALOG_CANCEL = 2;

// The object properties dialog: OK means dialog_object_confirm wrote the node.
int dialog_ui_object(dialog_object_state *s);
// The page properties dialog: OK means dialog_page_confirm wrote the node.
int dialog_ui_page(dialog_page_state *s);
// The options dialog: OK means dialog_options_confirm applied and saved everything.
int dialog_ui_options(dialog_options_state *s);
// The About box.
int dialog_ui_about();

// The About box's version line and the product's web address its link opens (a setting of
// this build, kept with the program).
extern const char dialog_about_version[];
extern char dialog_about_address[261];

