// Null dialogs: the dialog windows and the splash screen for tests and window-less tools.
// A dialog hands its state to the scripted user of its kind (Cancel without one); the splash
// screen only counts.
#include "dialogs/dialog_ui.h"
#include "dialogs/splash_screen.h"
#include "platform/null/dialogs_null.h"

int (*dialog_null_object_user)(dialog_object_state *s);
int (*dialog_null_page_user)(dialog_page_state *s);
int (*dialog_null_options_user)(dialog_options_state *s);
int dialog_null_object_runs, dialog_null_page_runs, dialog_null_options_runs, dialog_null_about_runs;
int dialog_null_splash_shown, dialog_null_splash_hidden;
static int dialog_null_splash_on;

void dialog_null_reset()
{
    dialog_null_object_user = nullptr;
    dialog_null_page_user = nullptr;
    dialog_null_options_user = nullptr;
    dialog_null_object_runs = dialog_null_page_runs = dialog_null_options_runs = dialog_null_about_runs = 0;
    dialog_null_splash_shown = dialog_null_splash_hidden = 0;
    dialog_null_splash_on = 0;
}

int dialog_ui_object(dialog_object_state *s)
{
    dialog_null_object_runs++;
    return dialog_null_object_user ? dialog_null_object_user(s) : DIALOG_CANCEL;
}

int dialog_ui_page(dialog_page_state *s)
{
    dialog_null_page_runs++;
    return dialog_null_page_user ? dialog_null_page_user(s) : DIALOG_CANCEL;
}

int dialog_ui_options(dialog_options_state *s)
{
    dialog_null_options_runs++;
    return dialog_null_options_user ? dialog_null_options_user(s) : DIALOG_CANCEL;
}

int dialog_ui_about()
{
    dialog_null_about_runs++;
    return DIALOG_OK;
}

void splash_screen_display()
{
    dialog_null_splash_shown++;
    dialog_null_splash_on = 1;
}

void splash_screen_hide()
{
    if (dialog_null_splash_on)
        dialog_null_splash_hidden++;
    dialog_null_splash_on = 0;
}

int splash_screen_visible()
{
    return dialog_null_splash_on;
}
