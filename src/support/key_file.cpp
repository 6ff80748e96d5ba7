// Key-file lookup: one pass over the lines, tracking the current group, no allocation.
#include "support/key_file.h"
#include <cstring>

// Looks up one value in key-file text without copying the text. key_file_get and
// key_file_has_group walk it through key_file_next_line, which hands out a pointer and a length
// instead of a terminated string, so the helpers compare by length. Once key_file_get has matched
// the group and the key, key_file_unescape decodes the value into the caller's buffer, and its
// result becomes the result of the lookup.
static int key_file_unescape(const char *value, int length, char *out, int cap)
{
    int n = 0;
    for (int i = 0; i < length; i++) {
        char c = value[i];
        if (c == '\\' && i + 1 < length) {
            char e = value[i + 1];
            const char *known = strchr("sntr\\", e);
            // strchr also finds the terminating NUL of its list, so a NUL byte in the value must
            // be ruled out separately.
            if (e && known) {
                c = e == 's' ? ' ' : e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : '\\';
                // Skipping the second character keeps it from starting another pair: two
                // backslashes followed by s give one backslash and an s, not a space.
                i++;
            }
        }
        // One byte stays reserved for the NUL: with cap 4, three characters fit and a fourth
        // returns 2.
        if (n + 1 >= cap)
            return 2;
        out[n++] = c;
    }
    out[n] = 0;
    return 0;
}

static int key_file_is_space(char c) { return c == ' ' || c == '\t'; }

// 1 when line (without its end) is the header "[group]".
static int key_file_is_group(const char *line, int length, const char *group)
{
    int g = (int)strlen(group);
    // The length test comes first and guarantees at least two characters, so both bracket reads
    // stay inside the line.
    return length == g + 2 && line[0] == '[' && line[length - 1] == ']' && memcmp(line + 1, group, (size_t)g) == 0;
}

// The line at *pos (without its end, "\r\n" or "\n"), moving *pos behind it.
static const char *key_file_next_line(const char *text, int64_t length, int64_t *pos, int *line_length)
{
    const char *line = text + *pos;
    const char *newline = (const char *)memchr(line, '\n', (size_t)(length - *pos));
    *line_length = newline ? (int)(newline - line) : (int)(length - *pos);
    *pos += *line_length + 1;
    // Done after *pos has moved, so the step still counts the carriage return: "ab\r\n" advances
    // by 4 and yields length 2.
    if (*line_length > 0 && line[*line_length - 1] == '\r')
        (*line_length)--;
    return line;
}

int key_file_get(const char *text, int64_t length, const char *group, const char *key, char *out, int cap)
{
    if (cap > 0)
        out[0] = 0;
    int key_length = (int)strlen(key);
    int in_group = 0;
    int64_t pos = 0;
    while (pos < length) {
        int line_length = 0;
        const char *line = key_file_next_line(text, length, &pos, &line_length);
        if (line_length == 0 || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // Any other header ends the group, and a repeated header of the same name opens it
            // again.
            in_group = key_file_is_group(line, line_length, group);
            continue;
        }
        if (!in_group || line_length <= key_length || memcmp(line, key, (size_t)key_length) != 0)
            continue;
        int i = key_length;
        while (i < line_length && key_file_is_space(line[i]))
            i++;
        // Rejects longer keys that merely begin with key: looking for "Name", the line
        // "Name[de]=x" stops here at "[".
        if (i >= line_length || line[i] != '=')
            continue;
        i++;
        while (i < line_length && key_file_is_space(line[i]))
            i++;
        return key_file_unescape(line + i, line_length - i, out, cap);
    }
    return 1;
}

int key_file_has_group(const char *text, int64_t length, const char *group)
{
    int64_t pos = 0;
    while (pos < length) {
        int line_length = 0;
        const char *line = key_file_next_line(text, length, &pos, &line_length);
        if (line_length > 0 && line[0] == '[' && key_file_is_group(line, line_length, group))
            return 1;
    }
    return 0;
}

int key_file_is_true(const char *value)
{
    return strcmp(value, "true") == 0;
}
