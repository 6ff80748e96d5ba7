// Crash-safe replacement of user files: the new contents go to a hidden temporary file
// beside the target, are flushed to disk and renamed over the old file, so a failure at
// any point leaves the old file as it was. Writing a text and copying a file share this
// one path; every file call sits in a swappable table so tests can make any step fail.
#pragma once
#include <cstddef>
#include <cstdio>
#include <sys/types.h>

struct safe_file_ops {
    // Creates path for writing and fails when anything already exists there, a symbolic
    // link included. The default opens with O_CREAT | O_EXCL | O_NOFOLLOW and mode 0600
    // (the file takes its final mode just before the rename); mode is always "wb".
    FILE *(*open)(const char *path, const char *mode);
    size_t (*write)(const void *data, size_t size, size_t count, FILE *f);
    int (*flush)(FILE *f);       // fflush followed by fsync; 0 on success
    int (*close)(FILE *f);
    int (*rename)(const char *from, const char *to);
    int (*remove)(const char *path);
    // Opens the file a copy reads from, without blocking on a pipe or a device; -1 on
    // failure. The copy then requires a regular file before it reads.
    int (*open_source)(const char *path);
    ssize_t (*read)(int fd, void *buffer, size_t size);
    int (*make_folder)(const char *path);     // mkdir; 0 on success, fails when path exists
    int (*remove_folder)(const char *path);   // rmdir of an empty folder; 0 on success
    int (*random)(void *buffer, size_t size); // 0 when buffer holds size random bytes
};

extern safe_file_ops safe_file;          // the ops in use
extern const safe_file_ops safe_file_default;

// The writer's own test of a target: 0 when path does not exist or is a regular file the
// caller may write by its mode bits (for root too: a file nobody may write is refused);
// 1 when it is a device, pipe, socket, folder, dangling link or read-only file.
int safe_file_check_target(const char *path);
// The same test, creating a missing path as an empty file first (without blocking on a
// pipe put there meanwhile). 0 the writer would replace path, 1 refused or not creatable.
int safe_file_check_writable(const char *path);

// Writes length bytes of text to path through a temporary file. 0 written, 1 failed
// (the old file, if any, is untouched and no temporary file is left behind). An existing
// target keeps its mode and owner; a new one gets 0666 less the umask.
int safe_file_write(const char *path, const char *text, size_t length);

// Copies the regular file source over destination the same way. 0 copied, 1 failed
// (the source is not a readable regular file, or the destination is refused or could not
// be written; an old destination is untouched). A new destination gets the source's
// permission bits less the umask, always readable and writable by its owner.
int safe_file_copy(const char *source, const char *destination);

// The temporary name for target: ".<name>.<pid>-<16 random hex digits>.tmp" in target's
// folder (the name cut to 64 bytes). 0 made, 1 too long or no random bytes.
int safe_file_temp_path(const char *target, char *out, size_t cap);

// Removes the regular files and links directly inside folder, then the folder itself.
// 0 when the folder is gone afterwards.
int safe_file_remove_folder(const char *folder);

// Whether a folder named like one of this writer's temporary files holds nothing but what
// the program put there (path is the folder, context the caller's): 1 it is the program's and
// may go, 0 it is left as it is.
typedef int (*safe_file_folder_check)(const char *path, void *context);

// Removes, in folder, the temporary files this writer's pattern names whose process is gone
// (a killed write); with target_name, only those made for that name. A folder so named is
// removed, with the files in it, only when is_ours (may be nullptr: never) says it is the
// program's; it and anything else that is not a plain file is left as it is, with a line on
// standard error. The calling process's own id counts as gone: call it at start, before this
// process writes. Returns how many were removed.
int safe_file_remove_leftovers(const char *folder, const char *target_name, safe_file_folder_check is_ours,
                               void *context);

// 1 when name (no folder) is a temporary name of this writer or of the one before it,
// whichever process made it.
int safe_file_is_temp_name(const char *name);

// Removes the temporary file this process is writing right now, if any. Only calls that are
// safe in a signal handler: a program killed by a signal leaves no temporary file behind.
void safe_file_remove_current_temp();
