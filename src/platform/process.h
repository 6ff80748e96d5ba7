// Processes and shell: starting a program detached, the desktop's "open" for documents,
// folders and web addresses, the default web browser and the user's terminal. No command
// line ever passes through a shell: programs start from argument vectors.
// src/platform/qt implements these for the program; src/platform/null records them.
#pragma once

// Starts argv[0] (searched along PATH when it has no "/") with the NULL-terminated argv,
// in folder (null or empty: the launcher's current folder). Detached: the caller never
// waits for the program. 0 started, 1 it could not be executed.
int platform_process_start(const char *const *argv, const char *folder);

// Hands target, an absolute local path or an address with a scheme ("https:", "mailto:",
// "file:"), to the desktop's handler. 0 handed over, 1 no handler could be started.
int platform_shell_open(const char *target);

// platform_shell_open that keeps watching the handler: *watch becomes an id for
// platform_shell_open_status, or -1 when this handler cannot be watched (its answer
// was final). Every id is given back by a status of 0 or more, or by forget.
int platform_shell_open_watched(const char *target, int *watch);

// Never blocks: -1 while the handler of watch runs; once it has ended, its exit status
// (128 + the signal for one killed by a signal), and the id is free again.
int platform_shell_open_status(int watch);

// Stops watching: the handler runs on and is reaped unseen; the id is free.
void platform_shell_open_forget(int watch);

// The default web browser: the path of its desktop entry (ending in ".desktop") or of its
// program, into out (cap bytes). 0 found, 1 none is set up.
int platform_default_browser(char *out, int cap);

// The terminal that runs programs whose desktop entry asks for one; it takes the program
// and its arguments after "-e", as x-terminal-emulator does. 0 with its path in out,
// 1 none installed.
int platform_terminal(char *out, int cap);
