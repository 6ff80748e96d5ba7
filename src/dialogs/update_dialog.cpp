// The "New version available" dialog's behaviour as plain data: its text, progress and
// buttons, the reactions to the download thread's notifications, the installer start and
// the download page. Runs on the main thread only.
#include "dialogs/update_dialog.h"
#include "commands/run_program.h"
#include "support/paths.h"

#include <cstdio>
#include <unistd.h>

uint32_t update_dialog_installer_wait_ms = 2000;
int (*update_dialog_open_page)(const char *address) = run_program;
update_dialog_source update_dialog_update;
int (*update_dialog_start_download)(auto_update_notify_fn notify, void *context);

// The page opens and the program is to end: the user downloads by hand from there.
static void update_dialog_go_to_page(update_dialog_state *s)
{
    char address[400];
    update_dialog_update.server_address("/download.html", address, sizeof address);
    update_dialog_open_page(address);
    s->result = AUTO_UPDATE_DIALOG_END;
    s->end_after_ms = 0;
    s->download_enabled = 0;
    s->cancel_enabled = 0;
}

void update_dialog_open(update_dialog_state *s)
{
    update_dialog_update.offer_text(s->text, sizeof s->text);
    s->progress_visible = 0;
    s->progress_position = 0;
    s->download_enabled = 1;
    s->cancel_enabled = 1;
    s->result = 0;
    s->end_after_ms = 0;
}

void update_dialog_download(update_dialog_state *s, auto_update_notify_fn notify, void *context)
{
    if (s->result != 0 || !s->download_enabled)
        return;
    update_dialog_update.connecting_text(s->text, sizeof s->text);
    s->download_enabled = 0;
    s->progress_position = 0;
    s->progress_visible = 1;
    if (update_dialog_start_download(notify, context) != 0)
        update_dialog_go_to_page(s);
}

void update_dialog_cancel(update_dialog_state *s)
{
    if (s->result != 0)
        return;
    update_dialog_update.cancel_download();
    s->result = 2;
    s->end_after_ms = 0;
}

// A failure the user may try again after: the line says what went wrong.
static void update_dialog_failed(update_dialog_state *s, int code)
{
    update_dialog_update.status_text(code, s->text, sizeof s->text);
    s->progress_visible = 0;
    s->download_enabled = 1;
}

static void update_dialog_start(update_dialog_state *s)
{
    update_dialog_update.status_text(AUTO_UPDATE_COMPLETE, s->text, sizeof s->text);
    if (update_dialog_update.start_installer() != 0) {
        // Not started: nothing of it may stay to be run by hand.
        unlink(update_dialog_update.installer_file);
        update_dialog_go_to_page(s);
        return;
    }
    s->result = AUTO_UPDATE_DIALOG_END;
    s->end_after_ms = update_dialog_installer_wait_ms;
    s->download_enabled = 0;
    s->cancel_enabled = 0;
}

void update_dialog_notify(update_dialog_state *s, int code, int value)
{
    if (s->result != 0) {
        if (code == AUTO_UPDATE_COMPLETE)
            unlink(update_dialog_update.installer_file);
        return;
    }
    switch (code) {
    case AUTO_UPDATE_CONNECTED:
        update_dialog_update.status_text(code, s->text, sizeof s->text);
        break;
    case AUTO_UPDATE_NO_FILE:
    case AUTO_UPDATE_REQUEST_FAILED:
        update_dialog_failed(s, code);
        break;
    case AUTO_UPDATE_CHUNK:
        s->progress_position = value < 0 ? 0 : value > UPDATE_DIALOG_CHUNKS ? UPDATE_DIALOG_CHUNKS : value;
        break;
    case AUTO_UPDATE_SHORT:
        update_dialog_go_to_page(s);
        break;
    case AUTO_UPDATE_COMPLETE:
        update_dialog_start(s);
        break;
    default:
        break;
    }
}
