// Qt-side helpers shared by the Qt platform files and the dialogs: ownership of dialogs and
// message boxes by the main window, and the signal watch that cancels their loops.
#pragma once
class QWidget;
class QWindow;

// The main window, or null before it exists (tests send it events).
QWindow *qt_main_window();

// Makes the dialog a transient child of the main window (centred on it, kept above it).
void qt_window_parent_dialog(QWidget *dialog);
// Installs the SIGTERM and SIGINT handlers and the notifier that wakes the event loop when
// one arrives. Called by sys_init once the application object exists.
void qt_watch_signals();
// Ends the process through the display-lost hook when Qt ends it on its own (sys.h).
void qt_watch_display();
// Leaves every open menu, dialog and message box as if cancelled (a signal asked to quit).
void qt_cancel_modal_loops();
