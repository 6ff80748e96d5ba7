// The update check and the installer download: the background question to the update
// server, the once-per-run offer rules the main loop follows, the download with its
// progress notifications, and the start of the installer once its signature verifies.
#pragma once
#include <atomic>
#include <cstdint>
#include "dialogs/update_notify.h"

// This program's version as a number (1.4.1), and the server's (0 while no answer came,
// and after a failed check). new_version is published with one store after
// new_version_string is complete.
constexpr int AUTO_UPDATE_CURRENT_VERSION = 10401;
extern int current_version;
extern std::atomic<int> new_version;
extern char new_version_string[24];
extern char auto_update_file_name[260];   // the downloaded installer
extern const char auto_update_installer_name[];   // "pelmora_setup.exe"

// Waits of the two threads in milliseconds (2000 before the check, 1500 after the
// installer request); tests lower them.
extern uint32_t auto_update_check_wait_ms;
extern uint32_t auto_update_download_pause_ms;
// The deadlines of the whole version check (60 s, from after its wait) and of the whole
// download with its signature (10 minutes); tests lower them. A download also ends when no
// byte came within the client's receive time-out (http_client_timeout_ms, 30 s).
extern uint32_t auto_update_check_limit_ms;
extern uint32_t auto_update_download_limit_ms;

// "a.b.c" -> a * 10000 + b * 100 + c; each part read up to the next "." (at most 10
// characters) like atoi, missing parts 0. "1.4.2" -> 10402, "1.10.0" -> 11000.
int auto_update_version_number(const char *text);
// The version text after the first "<current_version>" of document, ending at "<", a line
// end, the end or after 10 characters, into out (24 bytes). 0 found, 1 no such tag.
int auto_update_find_version(const char *document, char *out);

// new_version = 0, current_version = 10401, and the check thread starts. 0 started, 1 the
// thread could not be started (nothing is offered then).
int auto_update_check_for_updates();
// The check thread's work (the 2-second wait first), on the calling thread.
void auto_update_check_for_updates_thread_func();
// 1 once a started check has ended, with or without an answer.
extern std::atomic<int> auto_update_check_finished;
// 0 while new_version is 0; 1 when it is newer than this program; 2 otherwise.
int auto_update_new_version_available();

// ---- the offer, as the main loop makes it ----------------------------------------------
// The loop's update state: 2 nothing to poll (checking is off, or the answer was taken),
// 0 waiting for the answer, 1 a newer version was found.
extern int auto_update_state;
// At start-up: state 2, or with the option check_for_updates on, 0 and the check starts.
void auto_update_start();
// On an idle pass: while the state is 0, takes the answer. Returns 1 exactly when the
// new-version dialog is to be shown now: the answer has just become "newer" and now_s
// (seconds since 1970) lies after check_for_updates_next. Once the state left 0 it is not
// polled again, so the dialog comes at most once per run.
int auto_update_poll(uint32_t now_s);
// How long a declined offer waits before it is made again.
constexpr uint32_t APP_OFFER_AGAIN_S = 86400;
// The dialog's result: AUTO_UPDATE_DIALOG_END (installer started or download page opened)
// returns 1, the program is to end; anything else moves the next offer a day on
// (now_s + APP_OFFER_AGAIN_S, saved in the options) and returns 0.
int auto_update_offer_answered(int dialog_result, uint32_t now_s);

// ---- the download ----------------------------------------------------------------------
// The folders tried for the installer, in order: $TMPDIR (else /tmp), /var/tmp, /tmp and
// the home folder. A folder is used only when it is a folder owned by the user or root and,
// when others may write it, has the sticky bit (so nobody can swap the file). Writes the
// candidate paths into paths (each 260 bytes), returns how many.
int auto_update_installer_paths(char paths[][260], int cap);
// Creates one candidate installer file; http_client_create_file, swapped by tests.
extern int (*auto_update_create_file)(const char *path);
// The download thread's work on the calling thread: creates the file, requests
// "/pelmora_setup.exe" in twentieths of its length (the body ends there), fetches
// "/pelmora_setup.exe.sig" and checks it with the public key of the options; notifies as
// the notification codes say, each twentieth once.
void auto_update_check_download_new_version_thread_func(auto_update_notify_fn notify, void *context);
// Starts that work on a new thread. 0 started, 1 not (the dialog opens the download page).
int auto_update_start_download(auto_update_notify_fn notify, void *context);
// Cancel: the download stops within HTTP_CLIENT_SLICE_MS, deletes its partial file and
// notifies nothing more.
void auto_update_cancel_download();
// Shutdown: cancels the download and ends the check's waits; a partial installer file is
// deleted at once (a verified one stays for the started installer).
void auto_update_stop();

// The raw public key that signatures are checked with: the configured one (the base64 of
// its 32 bytes), or, when that is malformed, of small order or not canonical, the built-in
// key, with a line on standard error. Returns 1 when it fell back, else 0.
int auto_update_public_key(const char *configured, unsigned char key[32]);
// The whole file at path against an Ed25519 signature (64 raw bytes, or their base64 as
// text) and a public key taken as auto_update_public_key takes it. 0 valid; 1 it is not
// (file unreadable or empty, signature malformed, or the check fails).
int auto_update_verify_file(const char *path, const unsigned char *signature, int64_t signature_length,
                            const char *public_key_base64);

// Starts the verified installer (code 5): checks its signature once more, makes it
// executable for the user only (0700) and starts it detached through auto_update_launch.
// 0 started, 1 not (no verified download, a changed file, or the start failed).
int auto_update_start_installer();
// Starts path as a program without a shell and without waiting. 0 started. The default
// uses posix_spawn; tests record instead.
extern int (*auto_update_launch)(const char *path);
int auto_update_launch_default(const char *path);

// The server's addresses: the address setting joined with path ("/download.html"...).
void auto_update_server_address(const char *path, char *out, int cap);
// The dialog's texts: the offer (with new_version_string) and the line shown for a
// notification code (empty for 3, 4 and 5's later steps), with the server's display name.
void auto_update_offer_text(char *out, int cap);
void auto_update_status_text(int code, char *out, int cap);
void auto_update_connecting_text(char *out, int cap);
