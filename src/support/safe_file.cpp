// Crash-safe replacement of user files through an exclusive temporary file and a rename,
// the writer's checks of a target, and the removal of what a killed write left behind.
#include "support/safe_file.h"
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

static const size_t SAFE_FILE_NAME_CUT = 64;   // bytes of the target's name in a temp name
static const int SAFE_FILE_CREATE_TRIES = 16;  // fresh names tried when one is taken
static const char SAFE_FILE_SUFFIX[] = ".tmp";

// ---- the default file calls -----------------------------------------------------------
static FILE *safe_file_create_exclusive(const char *path, const char *mode)
{
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    FILE *f = fdopen(fd, mode);
    if (!f) {
        int error = errno;
        close(fd);
        unlink(path);
        errno = error;
    }
    return f;
}

static int safe_file_flush_sync(FILE *f)
{
    if (fflush(f) != 0)
        return 1;
    return fsync(fileno(f)) != 0 ? 1 : 0;
}

static int safe_file_open_source(const char *path)
{
    return open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

static int safe_file_make_folder(const char *path) { return mkdir(path, 0777); }

static int safe_file_random_bytes(void *buffer, size_t size)
{
    unsigned char *p = (unsigned char *)buffer;
    while (size > 0) {
        ssize_t n = getrandom(p, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 1;
        p += n;
        size -= (size_t)n;
    }
    return 0;
}

const safe_file_ops safe_file_default = {
    safe_file_create_exclusive, fwrite, safe_file_flush_sync, fclose, rename, remove,
    safe_file_open_source, read, safe_file_make_folder, rmdir, safe_file_random_bytes,
};

safe_file_ops safe_file = safe_file_default;

// ---- checks ---------------------------------------------------------------------------
// The umask without changing it (umask() would, for a moment, for every thread).
static mode_t safe_file_umask()
{
    mode_t mask = 022;
    int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return mask;
    char text[4096];
    ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0)
        return mask;
    text[n] = 0;
    if (const char *line = strstr(text, "\nUmask:"))
        mask = (mode_t)strtoul(line + 7, nullptr, 8) & 0777;
    return mask;
}

static int safe_file_in_group(gid_t gid)
{
    if (getegid() == gid)
        return 1;
    gid_t groups[256];
    int total = getgroups(256, groups);
    for (int i = 0; i < total; i++)
        if (groups[i] == gid)
            return 1;
    return 0;
}

// Whether the mode bits let the caller write the file. Root may write what somebody may
// write, but a file nobody may write was made read-only on purpose and stays so.
static int safe_file_mode_allows_write(const struct stat *st)
{
    uid_t me = geteuid();
    if (st->st_uid == me)
        return (st->st_mode & S_IWUSR) != 0;
    if ((st->st_mode & 0222) == 0)
        return 0;
    if (me == 0)
        return 1;
    if (safe_file_in_group(st->st_gid))
        return (st->st_mode & S_IWGRP) != 0;
    return (st->st_mode & S_IWOTH) != 0;
}

int safe_file_check_target(const char *path)
{
    struct stat st;
    if (stat(path, &st) != 0) {
        if (errno != ENOENT)
            return 1;
        // A link to nothing is not a missing file: writing would replace the link.
        return lstat(path, &st) == 0 ? 1 : 0;
    }
    if (!S_ISREG(st.st_mode))
        return 1;
    return safe_file_mode_allows_write(&st) ? 0 : 1;
}

int safe_file_check_writable(const char *path)
{
    if (safe_file_check_target(path) != 0)
        return 1;
    int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return 1;
    close(fd);
    return safe_file_check_target(path);
}

// ---- temporary names ------------------------------------------------------------------
// Length of name cut to at most SAFE_FILE_NAME_CUT bytes without splitting a UTF-8 character.
static size_t safe_file_cut_length(const char *name)
{
    size_t n = strlen(name);
    if (n <= SAFE_FILE_NAME_CUT)
        return n;
    n = SAFE_FILE_NAME_CUT;
    while (n > 0 && ((unsigned char)name[n] & 0xC0) == 0x80)
        n--;
    return n;
}

int safe_file_temp_path(const char *target, char *out, size_t cap)
{
    const char *slash = strrchr(target, '/');
    const char *name = slash ? slash + 1 : target;
    int folder_length = (int)(name - target);
    unsigned char bytes[8];
    if (safe_file.random(bytes, sizeof bytes) != 0)
        return 1;
    char hex[17];
    for (int i = 0; i < 8; i++)
        snprintf(hex + 2 * i, 3, "%02x", bytes[i]);
    int n = snprintf(out, cap, "%.*s.%.*s.%ld-%s%s", folder_length, target,
                     (int)safe_file_cut_length(name), name, (long)getpid(), hex, SAFE_FILE_SUFFIX);
    return (n < 0 || (size_t)n >= cap) ? 1 : 0;
}

// The temporary file being written, for a signal handler to remove: the path is complete
// before the flag says so, and the flag is cleared before the path changes.
static char safe_file_current[PATH_MAX + 96];
static volatile sig_atomic_t safe_file_current_live;

void safe_file_remove_current_temp()
{
    if (safe_file_current_live)
        unlink(safe_file_current);
}

static void safe_file_note_temp(const char *temp)
{
    safe_file_current_live = 0;
    if (!temp || strlen(temp) >= sizeof safe_file_current)
        return;
    memcpy(safe_file_current, temp, strlen(temp) + 1);
    safe_file_current_live = 1;
}

// Creates a fresh temporary file beside target; a taken name (a planted link among them)
// is never opened, another random name is tried instead.
static FILE *safe_file_create_temp(const char *target, char *temp, size_t cap)
{
    for (int attempt = 0; attempt < SAFE_FILE_CREATE_TRIES; attempt++) {
        if (safe_file_temp_path(target, temp, cap) != 0)
            return nullptr;
        errno = 0;
        if (FILE *f = safe_file.open(temp, "wb")) {
            safe_file_note_temp(temp);
            return f;
        }
        if (errno != EEXIST)
            return nullptr;
    }
    return nullptr;
}

// ---- replacing a file -----------------------------------------------------------------
typedef int (*safe_file_filler)(FILE *f, void *context);

static void safe_file_sync_folder_of(const char *path)
{
    char folder[PATH_MAX];
    const char *slash = strrchr(path, '/');
    if (!slash)
        snprintf(folder, sizeof folder, ".");
    else if (snprintf(folder, sizeof folder, "%.*s", (int)(slash - path) + 1, path) >= (int)sizeof folder)
        return;
    int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);   // the rename survives a power cut; a file system that cannot is no failure
    close(fd);
}

// The new file's owner and mode before it replaces the target: an existing target's, else
// new_mode. The owner is kept where the caller may give it (root writing a user's page).
static int safe_file_set_mode(FILE *f, int exists, const struct stat *old_stat, mode_t new_mode)
{
    int fd = fileno(f);
    if (fd < 0)
        return 0;
    if (!exists)
        return fchmod(fd, new_mode) == 0 ? 0 : 1;
    if (fchown(fd, old_stat->st_uid, old_stat->st_gid) != 0 &&
        fchown(fd, (uid_t)-1, old_stat->st_gid) != 0) {
        // Not allowed to keep the owner: the file becomes ours, as any replacement would.
    }
    return fchmod(fd, old_stat->st_mode & 07777) == 0 ? 0 : 1;
}

static int safe_file_replace(const char *path, safe_file_filler fill, void *context, mode_t new_mode)
{
    if (safe_file_check_target(path) != 0)
        return 1;
    // An existing file keeps its place: a symbolic link is followed to the file it names.
    char resolved[PATH_MAX];
    struct stat old_stat;
    int exists = stat(path, &old_stat) == 0;
    if (exists && realpath(path, resolved))
        path = resolved;
    char temp[PATH_MAX + 96];
    FILE *f = safe_file_create_temp(path, temp, sizeof temp);
    if (!f)
        return 1;
    int failed = fill(f, context);
    if (!failed && safe_file_set_mode(f, exists, &old_stat, new_mode) != 0)
        failed = 1;
    if (!failed && safe_file.flush(f) != 0)
        failed = 1;
    if (safe_file.close(f) != 0)
        failed = 1;
    // Looked at again just before the rename: a pipe or device put at the target while
    // the text was being written is not replaced either.
    if (!failed && safe_file_check_target(path) != 0)
        failed = 1;
    if (!failed && safe_file.rename(temp, path) != 0)
        failed = 1;
    if (failed)
        safe_file.remove(temp);
    safe_file_note_temp(nullptr);
    if (!failed)
        safe_file_sync_folder_of(path);
    return failed;
}

struct safe_file_text {
    const char *text;
    size_t length;
};

static int safe_file_fill_text(FILE *f, void *context)
{
    const safe_file_text *t = (const safe_file_text *)context;
    return (t->length > 0 && safe_file.write(t->text, 1, t->length, f) != t->length) ? 1 : 0;
}

int safe_file_write(const char *path, const char *text, size_t length)
{
    safe_file_text t = {text, length};
    return safe_file_replace(path, safe_file_fill_text, &t, 0666 & ~safe_file_umask());
}

static int safe_file_fill_copy(FILE *f, void *context)
{
    int from = *(const int *)context;
    char buffer[16384];
    for (;;) {
        ssize_t n = safe_file.read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return 1;
        if (n == 0)
            return 0;
        if (safe_file.write(buffer, 1, (size_t)n, f) != (size_t)n)
            return 1;
    }
}

int safe_file_copy(const char *source, const char *destination)
{
    int from = safe_file.open_source(source);
    if (from < 0)
        return 1;
    struct stat st;
    int failed = 1;
    if (fstat(from, &st) == 0 && S_ISREG(st.st_mode)) {
        // Pages copied from a read-only installation must stay editable by their owner.
        mode_t mode = (((st.st_mode & 0777) | S_IRUSR | S_IWUSR) & ~safe_file_umask()) | S_IRUSR | S_IWUSR;
        failed = safe_file_replace(destination, safe_file_fill_copy, &from, mode);
    }
    close(from);
    return failed;
}

// ---- leftovers ------------------------------------------------------------------------
static int safe_file_ends_with(const char *text, size_t length, const char *end)
{
    size_t n = strlen(end);
    return length >= n && memcmp(text + length - n, end, n) == 0;
}

// Reads the digits ending at text[end - 1] backwards; returns where they start, or -1.
static long safe_file_digits_before(const char *text, long end, long *value)
{
    long start = end;
    while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9')
        start--;
    if (start == end || end - start > 9)
        return -1;
    *value = strtol(text + start, nullptr, 10);
    return start;
}

// The process id in a temporary name of ours, 0 when name is not one. The name the temp
// file was made for goes to *base (not terminated) and *base_length.
//   ".<name>.<pid>-<16 hex>.tmp"  this writer
//   "<page or options file>.<pid>.tmp"  the writer before it (names ending in .pelm or .xml)
static long safe_file_leftover_pid(const char *name, const char **base, size_t *base_length)
{
    size_t length = strlen(name);
    if (!safe_file_ends_with(name, length, SAFE_FILE_SUFFIX))
        return 0;
    long end = (long)(length - strlen(SAFE_FILE_SUFFIX));
    long pid = 0;
    if (name[0] == '.' && end > 18 && name[end - 17] == '-') {
        for (long i = end - 16; i < end; i++)
            if (!strchr("0123456789abcdef", name[i]) || !name[i])
                return 0;
        long start = safe_file_digits_before(name, end - 17, &pid);
        if (start < 3 || name[start - 1] != '.')
            return 0;
        *base = name + 1;
        *base_length = (size_t)(start - 2);
        return pid;
    }
    long start = safe_file_digits_before(name, end, &pid);
    if (start < 2 || name[start - 1] != '.')
        return 0;
    size_t n = (size_t)(start - 1);
    if (!safe_file_ends_with(name, n, ".pelm") && !safe_file_ends_with(name, n, ".xml"))
        return 0;
    *base = name;
    *base_length = n;
    return pid;
}

static int safe_file_process_gone(long pid)
{
    if (pid <= 0)
        return 0;
    if (pid == (long)getpid())
        return 1;
    return kill((pid_t)pid, 0) != 0 && errno == ESRCH;
}

int safe_file_remove_folder(const char *folder)
{
    if (DIR *dir = opendir(folder)) {
        while (struct dirent *entry = readdir(dir)) {
            char path[PATH_MAX];
            if (snprintf(path, sizeof path, "%s/%s", folder, entry->d_name) >= (int)sizeof path)
                continue;
            struct stat st;
            if (lstat(path, &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
                safe_file.remove(path);
        }
        closedir(dir);
    }
    safe_file.remove_folder(folder);
    struct stat st;
    return lstat(folder, &st) != 0 ? 0 : 1;
}

int safe_file_is_temp_name(const char *name)
{
    const char *base = nullptr;
    size_t base_length = 0;
    return safe_file_leftover_pid(name, &base, &base_length) != 0;
}

// Removes the leftover at path if it is the program's; 1 removed.
static int safe_file_remove_leftover(const char *path, safe_file_folder_check is_ours, void *context)
{
    struct stat st;
    if (lstat(path, &st) != 0)
        return 0;
    if (S_ISREG(st.st_mode))
        return safe_file.remove(path) == 0;
    if (S_ISDIR(st.st_mode) && is_ours && is_ours(path, context))
        return safe_file_remove_folder(path) == 0;
    fprintf(stderr, "pelmora: %s is left as it is: it is named like a temporary file but holds what Pelmora did not make\n",
            path);
    return 0;
}

int safe_file_remove_leftovers(const char *folder, const char *target_name, safe_file_folder_check is_ours,
                               void *context)
{
    DIR *dir = opendir(folder);
    if (!dir)
        return 0;
    size_t wanted_length = target_name ? safe_file_cut_length(target_name) : 0;
    const size_t folder_length = strlen(folder);
    const char *between = folder_length > 0 && folder[folder_length - 1] == '/' ? "" : "/";
    int removed = 0;
    while (struct dirent *entry = readdir(dir)) {
        const char *base = nullptr;
        size_t base_length = 0;
        long pid = safe_file_leftover_pid(entry->d_name, &base, &base_length);
        if (pid == 0)
            continue;
        if (target_name && (base_length != wanted_length || memcmp(base, target_name, base_length) != 0))
            continue;
        if (!safe_file_process_gone(pid))
            continue;
        char path[PATH_MAX];
        if (snprintf(path, sizeof path, "%s%s%s", folder, between, entry->d_name) >= (int)sizeof path)
            continue;
        removed += safe_file_remove_leftover(path, is_ours, context);
    }
    closedir(dir);
    return removed;
}
