// Message boxes, quitting, the toolkit start and the event pump: the services the portable
// modules ask of the platform, with no toolkit type in sight. src/platform/qt implements
// them for the program; src/platform/null records them for tests and window-less tools.
#pragma once
#include <cstdint>

// ---- message boxes --------------------------------------------------------------------
constexpr int SYS_MB_OK = 0, SYS_MB_YESNO = 1, SYS_MB_YESNOCANCEL = 2;
constexpr int SYS_MB_ICONSTOP = 0x10, SYS_MB_ICONQUESTION = 0x20;
constexpr int SYS_MB_ICONEXCLAMATION = 0x30, SYS_MB_ICONINFORMATION = 0x40;
constexpr int SYS_IDOK = 1, SYS_IDCANCEL = 2, SYS_IDYES = 6, SYS_IDNO = 7;

// Shows text with caption; flags = one button set | one icon. Returns the button pressed.
// Owned by the main window once it exists.
int sys_message_box(const char *text, const char *caption, int flags);

// ---- message loop ---------------------------------------------------------------------
// Asks the main loop to end at its next pass with exit code 0.
void sys_post_quit();

// ---- start and pump -----------------------------------------------------------------------
// Creates the toolkit application object. Call once, first.
void sys_init(int *argc, char **argv);
// Handles every pending toolkit event; when none is pending, waits at most wait_ms for one.
// Input only fills the ring: nothing reaches app_window_proc from here.
void sys_process_events(uint32_t wait_ms);
// 1 once sys_post_quit was called, the toolkit asked to quit, or SIGTERM or SIGINT came.
int sys_quit_posted();
// 1 once SIGTERM or SIGINT came: modal loops are being cancelled and the program must end.
int sys_signalled();
// Qt ends the process on its own when the connection to the display breaks (the X server or
// the Wayland compositor gone). While a hook is set, that end runs the hook first (on the way
// out, with the toolkit no longer usable: it may write files and print, nothing else); the
// process then ends at once with status 1, running nothing else of its exit. nullptr clears it.
void sys_set_display_lost_hook(int (*hook)());

// Message boxes answer with their default button and print to standard error instead
// of showing (used by --render and by tests).
void sys_set_unattended(int unattended);

