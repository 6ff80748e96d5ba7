// The debug console: a 40-line ring of debug text that the program writes to and the user
// never sees. Tests may read it back; nothing in the program depends on it.
#pragma once

constexpr int CONSOLE_LINES = 40;
constexpr int CONSOLE_LINE_LENGTH = 61;

extern char console_text[CONSOLE_LINES][CONSOLE_LINE_LENGTH];
extern int console_next_line;
extern int console_state;

void console_start();
void console_stop();
void console_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
void console_draw();
void console_cls();
void console_toggle();
