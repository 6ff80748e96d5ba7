// The debug console: console_printf writes into a ring of 40 lines of at most 60
// characters that nothing shows and no file keeps; start, stop and draw do nothing.
#include "support/console.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>

char console_text[CONSOLE_LINES][CONSOLE_LINE_LENGTH];
int console_next_line;
int console_state;

static const int CONSOLE_FORMAT_MAX = 1024;

void console_start()
{
}

void console_stop()
{
}

void console_draw()
{
}

static void console_put_line(const char *text, int length)
{
    if (length > CONSOLE_LINE_LENGTH - 1)
        length = CONSOLE_LINE_LENGTH - 1;
    if (console_next_line < 0 || console_next_line >= CONSOLE_LINES)
        console_next_line = 0;
    memcpy(console_text[console_next_line], text, (size_t)length);
    console_text[console_next_line][length] = 0;
    console_next_line = (console_next_line + 1) % CONSOLE_LINES;
}

// Each newline ends a line; a final newline does not start an empty one. Text longer
// than the format buffer or a line is cut.
void console_printf(const char *format, ...)
{
    char text[CONSOLE_FORMAT_MAX];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0)
        return;
    const char *line = text;
    for (;;) {
        const char *end = strchr(line, '\n');
        if (!end) {
            if (*line || line == text)
                console_put_line(line, (int)strlen(line));
            return;
        }
        console_put_line(line, (int)(end - line));
        line = end + 1;
        if (!*line)
            return;
    }
}

void console_cls()
{
    memset(console_text, 0, sizeof console_text);
    console_next_line = 0;
}

void console_toggle()
{
    console_state = console_state ? 0 : 1;
}
