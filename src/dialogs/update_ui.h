// The "New version available" dialog as the main loop reaches it. src/dialogs/qt shows it
// on the main window; src/platform/null records it and answers as a test asks.
#pragma once

// Runs the dialog until it ends, on the main thread. Returns AUTO_UPDATE_DIALOG_END (38666)
// when the program is to end (the verified installer was started, or the download page
// opened), 2 when the user cancelled (or a signal left the dialog).
int update_ui_dialog_new_version();
