// What the null platform recorded of the "New version available" dialog: how often it was
// shown, and the answer it gives (2, Cancel, unless a test sets another).
#pragma once

extern int update_ui_null_shown;
extern int update_ui_null_answer;

void update_ui_null_reset();
