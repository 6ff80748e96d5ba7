// The services the portable modules ask of the platform, with no toolkit type in sight.
// src/platform/qt implements them for the program; src/platform/null records them for
// tests and command-line tools that run without a window.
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
