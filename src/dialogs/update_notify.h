// The notifications that the installer download sends to the "New version available"
// dialog: their codes and the callback that carries them. Shared by the download in the
// app and the dialog's logic, so that neither needs the other's header.
#pragma once

// Notifications from the download thread to the dialog (value: the chunk count for 3).
enum auto_update_notification {
    AUTO_UPDATE_CONNECTED = 0,       // download starts
    AUTO_UPDATE_NO_FILE = 1,         // no file could be created
    AUTO_UPDATE_REQUEST_FAILED = 2,  // the request failed
    AUTO_UPDATE_CHUNK = 3,           // one more twentieth arrived
    AUTO_UPDATE_SHORT = 4,           // short or unverified download (file deleted)
    AUTO_UPDATE_COMPLETE = 5,        // verified installer in auto_update_file_name
};
// Called on the download thread; the dialog hands it to its own thread and waits for it.
typedef void (*auto_update_notify_fn)(void *context, int code, int value);

// The dialog's result when the program is to end (the installer started, or the download
// page opened); Cancel is 2.
constexpr int AUTO_UPDATE_DIALOG_END = 38666;
