// Qt-side helpers shared by the Qt platform files and the dialogs: the main window as a
// QWindow, so dialogs and message boxes can be owned by it.
#pragma once
class QWidget;
class QWindow;

QWindow *qt_main_window();
// Makes the dialog a transient child of the main window (centred on it, kept above it).
void qt_window_parent_dialog(QWidget *dialog);
// Installs the SIGTERM and SIGINT handlers and the notifier that wakes the event loop when
// one arrives. Called by platform_init once the application object exists.
void sys_qt_watch_signals();
// Leaves every open menu, dialog and message box as if cancelled (a signal asked to quit).
void sys_qt_cancel_modal_loops();
