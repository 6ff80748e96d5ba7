// The user's page folder: its first filling from the template pages through a temporary
// folder renamed into place, the one-walk page copy it and a folder move share, and the
// start-up removal of leftovers, which takes only what the program made.
#include "storage/page_folder.h"
#include "support/read_file.h"
#include "support/safe_file.h"
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

// The page files a folder copy takes; "*" never matches a leading "." (FNM_PERIOD), so
// hidden files and the writer's temporary files stay behind.
static const char *const page_folder_patterns[] = {"*.pelm", "*.xml"};
static const int page_folder_pattern_total = sizeof page_folder_patterns / sizeof page_folder_patterns[0];

int page_folder_exists(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

void page_folder_append_slash(char *folder, int cap)
{
    size_t n = strlen(folder);
    if ((n == 0 || folder[n - 1] != '/') && (int)n + 1 < cap) {
        folder[n] = '/';
        folder[n + 1] = 0;
    }
}

static int page_folder_is_page_name(const char *name)
{
    for (int i = 0; i < page_folder_pattern_total; i++)
        if (fnmatch(page_folder_patterns[i], name, FNM_PERIOD) == 0)
            return 1;
    return 0;
}

// folder + "/" + name into out, with one "/" between them whether or not folder ends in one.
static int page_folder_join(char *out, size_t cap, const char *folder, const char *name)
{
    size_t n = strlen(folder);
    const char *between = (n > 0 && folder[n - 1] == '/') ? "" : "/";
    int written = snprintf(out, cap, "%s%s%s", folder, between, name);
    return (written < 0 || (size_t)written >= cap) ? 1 : 0;
}

int page_folder_copy_pages(const char *source_folder, const char *destination_folder)
{
    DIR *dir = opendir(source_folder);
    if (!dir)
        return 1;
    int result = 0;
    while (struct dirent *entry = readdir(dir)) {
        if (!page_folder_is_page_name(entry->d_name))
            continue;
        char source[PATH_MAX], destination[PATH_MAX];
        if (page_folder_join(source, sizeof source, source_folder, entry->d_name) != 0 ||
            page_folder_join(destination, sizeof destination, destination_folder, entry->d_name) != 0) {
            result = 2;
            break;
        }
        // A folder or any other entry that is not a plain file (a pipe would block) is
        // no page; a link to a plain file copies the file's contents.
        struct stat st;
        if (stat(source, &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (safe_file_copy(source, destination) != 0) {
            result = 2;
            break;
        }
    }
    closedir(dir);
    return result;
}

// Splits folder into its parent (without the last "/") and its own name.
static int page_folder_split(const char *folder, char *parent, size_t cap, const char **name)
{
    const char *slash = strrchr(folder, '/');
    *name = slash ? slash + 1 : folder;
    if (!**name)
        return 1;
    const char *parent_text = slash ? folder : ".";
    int parent_length = slash ? (int)(slash - folder) : 1;
    if (slash && parent_length == 0)
        parent_text = "/", parent_length = 1;
    int written = snprintf(parent, cap, "%.*s", parent_length, parent_text);
    return (written < 0 || (size_t)written >= cap) ? 1 : 0;
}

static void page_folder_sync(const char *folder)
{
    int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);   // the pages' names are on disk before the folder takes its place
    close(fd);
}

// 1 when the regular files at a and b hold the same bytes (both read without blocking).
static int page_folder_same_file(const char *a, const char *b)
{
    int64_t size_a = 0, size_b = 0;
    int fa = read_file_open(a, READ_FILE_PAGE_CAP, &size_a);
    int fb = fa < 0 ? -1 : read_file_open(b, READ_FILE_PAGE_CAP, &size_b);
    int same = fa >= 0 && fb >= 0 && size_a == size_b;
    char block_a[16384], block_b[16384];
    for (int64_t left = size_a; same && left > 0;) {
        int64_t want = left < (int64_t)sizeof block_a ? left : (int64_t)sizeof block_a;
        same = read_file_read(fa, block_a, want) == want && read_file_read(fb, block_b, want) == want &&
               memcmp(block_a, block_b, (size_t)want) == 0;
        left -= want;
    }
    if (fa >= 0)
        close(fa);
    if (fb >= 0)
        close(fb);
    return same;
}

// Whether folder is what an interrupted first start left: nothing but copies of the template
// pages in template_folder (context) and the writer's temporary files. A file of the user's,
// a changed page or a folder in it keeps it where it is.
static int page_folder_is_first_start_folder(const char *folder, void *context)
{
    const char *template_folder = (const char *)context;
    DIR *dir = opendir(folder);
    if (!dir)
        return 0;
    int ours = 1;
    while (struct dirent *entry = readdir(dir)) {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        char path[PATH_MAX], original[PATH_MAX];
        struct stat st;
        if (page_folder_join(path, sizeof path, folder, entry->d_name) != 0 || lstat(path, &st) != 0 ||
            !S_ISREG(st.st_mode)) {
            ours = 0;
            break;
        }
        if (safe_file_is_temp_name(entry->d_name))
            continue;
        if (!template_folder || !page_folder_is_page_name(entry->d_name) ||
            page_folder_join(original, sizeof original, template_folder, entry->d_name) != 0 ||
            !page_folder_same_file(path, original)) {
            ours = 0;
            break;
        }
    }
    closedir(dir);
    return ours;
}

int page_folder_create(const char *folder, const char *template_folder)
{
    char target[PATH_MAX], parent[PATH_MAX];
    size_t n = strlen(folder);
    while (n > 1 && folder[n - 1] == '/')
        n--;
    const char *name = nullptr;
    if (n >= sizeof target)
        return 1;
    memcpy(target, folder, n);
    target[n] = 0;
    if (page_folder_split(target, parent, sizeof parent, &name) != 0)
        return 1;
    safe_file_remove_leftovers(parent, name, page_folder_is_first_start_folder, (void *)template_folder);
    if (page_folder_exists(target))
        return 0;

    char temp[PATH_MAX + 96];
    if (safe_file_temp_path(target, temp, sizeof temp) != 0 || safe_file.make_folder(temp) != 0)
        return 1;
    int failed = page_folder_copy_pages(template_folder, temp) != 0;
    if (!failed) {
        page_folder_sync(temp);
        failed = safe_file.rename(temp, target) != 0;
    }
    if (failed) {
        safe_file_remove_folder(temp);
        // Another start may have made the folder meanwhile; then it is there all the same.
        return page_folder_exists(target) ? 0 : 1;
    }
    page_folder_sync(parent);
    return 0;
}

int page_folder_remove_leftovers(const char *folder, const char *template_folder)
{
    return safe_file_remove_leftovers(folder, nullptr, page_folder_is_first_start_folder, (void *)template_folder);
}
