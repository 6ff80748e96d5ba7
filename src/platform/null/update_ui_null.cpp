// Null platform: the "New version available" dialog is counted, not shown, and answers
// with the result a test set.
#include "dialogs/update_ui.h"
#include "platform/null/update_ui_null.h"

int update_ui_null_shown;
int update_ui_null_answer = 2;

void update_ui_null_reset()
{
    update_ui_null_shown = 0;
    update_ui_null_answer = 2;
}

int update_ui_dialog_new_version()
{
    update_ui_null_shown++;
    return update_ui_null_answer;
}
