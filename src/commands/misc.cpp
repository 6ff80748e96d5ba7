// File-name services of the page folder: copying the files that match a shell wildcard
// from one folder to another, renaming every file with one extension to another, and
// turning a page file name into a readable page title.
#include "commands/misc.h"
#include "page/node.h"
#include "support/safe_file.h"
#include "support/utf8.h"
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>


// Shell wildcard rules: "*" and "?" do not match a leading "." (hidden files, and the
// temporary files copy_files leaves while it works, are never picked up).
static int misc_matches(const char *pattern, const char *name)
{
    return fnmatch(pattern, name, FNM_PERIOD) == 0;
}

static int misc_join(char *out, int cap, const char *a, const char *b, const char *c)
{
    int n = snprintf(out, cap, "%s%s%s", a, b, c);
    return (n >= 0 && n < cap) ? 0 : 1;
}

// ---- copying --------------------------------------------------------------------------
// Copies one regular file into destination_folder, replacing a file of that name, through
// the crash-safe writer: a failed copy never leaves a partial page behind.
static void misc_copy_file(const char *source_path, const char *destination_folder, const char *name)
{
    char destination[PATH_MAX];
    if (misc_join(destination, sizeof destination, destination_folder, "/", name) == 0)
        safe_file_copy(source_path, destination);
}

int copy_files(const char *source_folder, const char *destination_folder, const char *pattern)
{
    DIR *dir = opendir(source_folder);
    if (!dir)
        return 1;
    int matched = 0;
    while (struct dirent *entry = readdir(dir)) {
        if (!misc_matches(pattern, entry->d_name))
            continue;
        matched = 1;
        char source[PATH_MAX];
        if (misc_join(source, sizeof source, source_folder, entry->d_name, "") != 0)
            continue;
        // Folders, and anything else that is not a plain file (a pipe would block), are
        // left out; a link to a plain file copies the file's contents.
        struct stat st;
        if (stat(source, &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        misc_copy_file(source, destination_folder, entry->d_name);
    }
    closedir(dir);
    return matched ? 0 : 1;
}

// ---- renaming -------------------------------------------------------------------------
// Renames from to to unless to already exists. 0 renamed, 1 skipped or failed.
static int misc_rename_no_replace(const char *from, const char *to)
{
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return 1;   // EEXIST among them: the new name is taken
    // A file system without the exclusive rename: a hard link refuses an existing name.
    if (link(from, to) == 0)
        return unlink(from) == 0 ? 0 : (unlink(to), 1);
    if (errno == EEXIST)
        return 1;
    // No hard links either (FAT and the like): look before renaming.
    struct stat st;
    if (lstat(to, &st) == 0 || errno != ENOENT)
        return 1;
    return rename(from, to) == 0 ? 0 : 1;
}

int change_file_extensions(const char *folder, const char *old_extension, const char *new_extension)
{
    // With no old extension every name would match and lose its whole text.
    if (!old_extension[0])
        return 1;
    char pattern[PATH_MAX];
    if (misc_join(pattern, sizeof pattern, "*", old_extension, "") != 0)
        return 1;
    DIR *dir = opendir(folder);
    if (!dir)
        return 1;
    int matched = 0;
    while (struct dirent *entry = readdir(dir)) {
        if (!misc_matches(pattern, entry->d_name))
            continue;
        matched = 1;
        char old_path[PATH_MAX], new_path[PATH_MAX], new_name[PATH_MAX];
        if (misc_join(old_path, sizeof old_path, folder, entry->d_name, "") != 0)
            continue;
        struct stat st;
        if (stat(old_path, &st) == 0 && S_ISDIR(st.st_mode))
            continue;
        // The name is cut at the first occurrence of the old extension; only the file's
        // own name is searched, so a folder named like "pages.xml/" stays as it is.
        const char *cut = strstr(entry->d_name, old_extension);
        if (!cut)
            continue;
        int keep = (int)(cut - entry->d_name);
        if (snprintf(new_name, sizeof new_name, "%.*s%s", keep, entry->d_name, new_extension) >=
                (int)sizeof new_name ||
            misc_join(new_path, sizeof new_path, folder, new_name, "") != 0)
            continue;
        misc_rename_no_replace(old_path, new_path);
    }
    closedir(dir);
    return matched ? 0 : 1;
}

// ---- page titles ----------------------------------------------------------------------
static int misc_starts_word(char previous)
{
    return previous != 0 && strchr(" -_.()", previous) != nullptr;
}

void generate_page_name_from_file_name(const char *file_name, char *out)
{
    char title[PAGE_TITLE_SIZE];
    memset(title, 0, sizeof title);
    if (!file_name || !file_name[0]) {
        out[0] = 0;
        return;
    }
    const char *slash = strrchr(file_name, '/');
    const char *base = slash ? slash + 1 : file_name;
    memcpy(title, base, utf8_cut(base, strlen(base), PAGE_TITLE_MAX, sizeof title - 1));
    char *dot = strrchr(title, '.');
    if (dot)
        *dot = 0;
    // A word starts at the beginning and after a space, "-", "_", ".", "(" or ")"; the
    // test looks at the character as already processed, so "__x" gives "  X".
    for (int i = 0; title[i]; i++) {
        unsigned char c = (unsigned char)title[i];
        if (i == 0 || misc_starts_word(title[i - 1]))
            c = (unsigned char)toupper(c);
        if (c == '_')
            c = ' ';
        title[i] = (char)c;
    }
    memcpy(out, title, strlen(title) + 1);
}
