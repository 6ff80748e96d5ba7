// Crash-safe replacement of user files: the new text goes to a temporary file in the same
// folder, is flushed to disk and renamed over the old file, so a failure at any point
// leaves the old file as it was. The file calls sit in a swappable table so tests can
// make any step fail.
#pragma once
#include <cstddef>
#include <cstdio>

struct safe_file_ops {
    FILE *(*open)(const char *path, const char *mode);
    size_t (*write)(const void *data, size_t size, size_t count, FILE *f);
    int (*flush)(FILE *f);       // fflush followed by fsync; 0 on success
    int (*close)(FILE *f);
    int (*rename)(const char *from, const char *to);
    int (*remove)(const char *path);
};

extern safe_file_ops safe_file;          // the ops in use
extern const safe_file_ops safe_file_default;

// Writes length bytes of text to path through a temporary file. 0 written, 1 failed
// (the old file, if any, is untouched and no temporary file is left behind).
int safe_file_write(const char *path, const char *text, size_t length);
