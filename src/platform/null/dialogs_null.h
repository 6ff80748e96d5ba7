// What the null dialogs recorded, and the scripted users that stand in for a person at the
// dialogs in tests: each gets the dialog's state, edits it through the logic functions as
// the widgets would (calling the confirm function for OK) and returns how the dialog ended.
// Without a script a dialog ends with Cancel, untouched.
#pragma once

struct dialog_object_state;
struct dialog_page_state;
struct dialog_options_state;

extern int (*dialog_null_object_user)(dialog_object_state *s);
extern int (*dialog_null_page_user)(dialog_page_state *s);
extern int (*dialog_null_options_user)(dialog_options_state *s);
extern int dialog_null_object_runs, dialog_null_page_runs, dialog_null_options_runs, dialog_null_about_runs;
extern int dialog_null_splash_shown, dialog_null_splash_hidden;

void dialog_null_reset();
