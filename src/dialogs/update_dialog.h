// The "New version available" dialog's behaviour as plain data: the text line, the
// progress bar and the buttons it shows, and how it answers the user and each of the six
// notifications of the download thread. The widget in dialogs/qt only shows this state
// and calls these functions on the main thread.
#pragma once
#include <cstdint>
#include "dialogs/update_notify.h"

constexpr int UPDATE_DIALOG_CHUNKS = 20;     // the progress bar runs from 0 to 20
constexpr int UPDATE_DIALOG_TEXT_SIZE = 320;

struct update_dialog_state {
    char text[UPDATE_DIALOG_TEXT_SIZE];   // the text line
    int progress_visible;
    int progress_position;                // 0 .. UPDATE_DIALOG_CHUNKS
    int download_enabled;                 // "Download Pelmora"
    int cancel_enabled;
    int result;              // 0 while the dialog is open; then AUTO_UPDATE_DIALOG_END (38666) or 2
    uint32_t end_after_ms;   // once result is set: how long the dialog stays before it ends
};

// How long the dialog stays after the installer was started (2000 ms; tests lower it).
extern uint32_t update_dialog_installer_wait_ms;
// Opens the download page in the browser (run_program); tests record instead.
extern int (*update_dialog_open_page)(const char *address);
// What the dialog asks of the update module, filled in by the app at start-up
// (dialog_update_connect) before any dialog runs: the texts it shows, the server's
// addresses, the installer's start and its file, the download's cancel. Null until then.
struct update_dialog_source {
    void (*offer_text)(char *out, int cap);
    void (*connecting_text)(char *out, int cap);
    void (*status_text)(int code, char *out, int cap);
    void (*server_address)(const char *path, char *out, int cap);
    int (*start_installer)();
    void (*cancel_download)();    // stops a running download and deletes its partial file
    const char *installer_file;   // the downloaded installer
};
extern update_dialog_source update_dialog_update;
// Starts the download thread (auto_update_start_download, set with the source); tests make
// it fail.
extern int (*update_dialog_start_download)(auto_update_notify_fn notify, void *context);

// The opening state: the offer text with the server's version, the progress bar hidden.
void update_dialog_open(update_dialog_state *s);
// "Download Pelmora": starts the download thread, which calls notify with context; shows
// "Connecting to ...", disables the button, shows the progress bar at 0. A thread that
// cannot start sends the user to the download page and ends the dialog (38666).
void update_dialog_download(update_dialog_state *s, auto_update_notify_fn notify, void *context);
// Cancel (also Escape, the close button, a signal): stops a running download (its partial
// file is deleted) and ends with 2, except once the dialog is ending because the
// installer was started or the page opened.
void update_dialog_cancel(update_dialog_state *s);
// One notification of the download thread (auto_update_notification; value = the chunk
// count of code 3). Code 4 opens the download page and ends the dialog; code 5 starts the
// verified installer and ends the dialog after update_dialog_installer_wait_ms. An
// installer that cannot be started (it changed since its check, or the start failed) is
// deleted and the download page opens instead. A notification that reaches a dialog that
// has ended changes nothing, but a verified installer nobody will start is deleted.
void update_dialog_notify(update_dialog_state *s, int code, int value);
