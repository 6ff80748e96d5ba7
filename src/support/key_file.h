// Looking up values in desktop key files (".desktop" entries, mimeapps.list): lines of
// "Key=Value" under "[Group]" headers, "#" comments, values with the key-file escapes.
#pragma once
#include <cstdint>

// Desktop entries and mime lists are a few kilobytes; a larger file is refused unread.
constexpr int64_t KEY_FILE_CAP = (int64_t)1 << 20;

// Finds key in group within text (length bytes, need not end in NUL) and writes its value
// into out (cap bytes) with the escapes \s \n \t \r and \\ decoded; any other backslash
// pair is kept as it stands, for the Exec= quoting rules to read. Keys compare exactly
// (a localised "Name[de]" is another key); spaces around "=" are ignored; the first
// occurrence counts. 0 found, 1 missing, 2 the value does not fit into out.
int key_file_get(const char *text, int64_t length, const char *group, const char *key, char *out, int cap);

// 1 when text (length bytes) has the header "[group]", else 0.
int key_file_has_group(const char *text, int64_t length, const char *group);

// 1 when value is "true" (the only true of the format), else 0.
int key_file_is_true(const char *value);
