// Opening and reading the files the readers take in (pages, options, models, material
// libraries) so that no read can block or take memory beyond the file: the file is opened
// without waiting, must be a regular file, and must not be larger than the reader's cap.
#pragma once
#include <cstddef>
#include <cstdint>

// Caps far above any real file; a larger file is refused without being read.
constexpr int64_t READ_FILE_PAGE_CAP = (int64_t)64 << 20;    // pages and the options file
constexpr int64_t READ_FILE_MODEL_CAP = (int64_t)512 << 20;  // models
// Material libraries: every material takes a record of 80 bytes however short its text,
// so their cap is lower; real libraries are a few kilobytes.
constexpr int64_t READ_FILE_LIBRARY_CAP = (int64_t)16 << 20;

// Opens path for reading: O_NONBLOCK so that a FIFO or a device never waits for a writer,
// then fstat, which must show a regular file of at most cap bytes. Returns the open
// descriptor (close-on-exec, blocking mode restored) and its size through size_out, or -1
// when the file is missing, is no regular file (FIFO, device, socket, folder) or is
// larger than cap. Nothing is read.
int read_file_open(const char *path, int64_t cap, int64_t *size_out);

// Reads up to length bytes at buf, retrying short reads and EINTR; stops at the end of
// the file. Returns the bytes read, or -1 on a read error.
int64_t read_file_read(int fd, char *buf, int64_t length);

// The whole file (as large as fstat said; a file that grows meanwhile is read up to that
// size) in one block of its size plus one byte, which is set to NUL. 0 read, with the
// block in *out (free() it) and its length in *length; 1 refused as read_file_open
// refuses, or memory ran out, or a read failed.
int read_file_whole(const char *path, int64_t cap, char **out, int64_t *length);
