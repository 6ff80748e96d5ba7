// Keeping unsaved edits when the program ends unasked: the page's own file first, then a
// copy beside the page folder's pages, then one in the state folder.
#include "app/keep_edits.h"
#include "app/page_watch.h"
#include "app/editing.h"
#include "platform/folders.h"
#include "scene/scene.h"
#include "storage/xml.h"
#include "support/paths.h"
#include <climits>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

static const int KEEP_EDITS_NUMBERS = 100;   // copies tried in one folder: " (unsaved 99)" last

// The length of name without its page ending.
static size_t keep_edits_stem_length(const char *name)
{
    static const char *const endings[] = {".pelm", ".xml"};
    size_t n = strlen(name);
    for (const char *ending : endings) {
        size_t e = strlen(ending);
        if (n > e && strcmp(name + n - e, ending) == 0)
            return n - e;
    }
    return n;
}

int keep_edits_copy_name(const char *page_file_name, int number, char *out, size_t cap)
{
    const char *slash = strrchr(page_file_name, '/');
    const char *name = slash ? slash + 1 : page_file_name;
    int stem = (int)keep_edits_stem_length(name);
    int n = number < 2 ? snprintf(out, cap, "%.*s (unsaved).pelm", stem, name)
                       : snprintf(out, cap, "%.*s (unsaved %d).pelm", stem, name, number);
    return (n < 0 || (size_t)n >= cap) ? 1 : 0;
}

// Writes the page as a copy in folder (ending in "/" or not) under the first free copy
// name. 0 written, its path in kept.
static int keep_edits_copy_into(const char *folder, char *kept, size_t cap)
{
    if (!folder[0])
        return 1;
    size_t length = strlen(folder);
    const char *between = folder[length - 1] == '/' ? "" : "/";
    for (int number = 1; number < KEEP_EDITS_NUMBERS; number++) {
        char name[300], path[PATH_MAX];
        if (keep_edits_copy_name(scene_page_file_name, number, name, sizeof name) != 0 ||
            snprintf(path, sizeof path, "%s%s%s", folder, between, name) >= (int)sizeof path)
            return 1;
        struct stat st;
        if (lstat(path, &st) == 0)
            continue;   // an earlier copy, kept for the user
        if (scene_save_page(path) != 0)
            return 1;
        if (strlen(path) >= cap)
            return 1;
        strcpy(kept, path);
        return 0;
    }
    return 1;
}

int keep_edits_save(char *kept, size_t cap)
{
    kept[0] = 0;
    if (scene_changed != 1)
        return KEEP_EDITS_NONE;
    // A page another program changed meanwhile keeps its version; ours goes beside it.
    const int changed_on_disk = page_watch_compare() == PAGE_DISK_CHANGED;
    if (page_watch_save(0, kept, cap) == 0) {
        scene_changed = 0;
        return changed_on_disk && kept[0] ? KEEP_EDITS_COPY : KEEP_EDITS_NONE;
    }
    if (keep_edits_copy_into(page_dir_location, kept, cap) == 0)
        return KEEP_EDITS_COPY;
    char state_home[PATH_MAX], state[PATH_MAX];
    if (platform_state_folder(state_home, sizeof state_home) == 0 &&
        snprintf(state, sizeof state, "%s/pelmora", state_home) < (int)sizeof state && paths_make_folder(state) == 0 &&
        keep_edits_copy_into(state, kept, cap) == 0)
        return KEEP_EDITS_COPY;
    return KEEP_EDITS_LOST;
}

int keep_edits_on_exit()
{
    char kept[PATH_MAX];
    int result = keep_edits_save(kept, sizeof kept);
    if (result == KEEP_EDITS_NONE)
        return 0;
    char page[XML_PATH_SIZE];
    xml_resolve_page_name(scene_page_file_name, page, sizeof page);
    if (result == KEEP_EDITS_COPY)
        fprintf(stderr, "pelmora: the page could not be saved: %s\npelmora: the unsaved edits were kept in %s\n",
                page, kept);
    else
        fprintf(stderr, "pelmora: the page could not be saved: %s\npelmora: no copy of the unsaved edits could be written\n",
                page);
    fflush(stderr);
    return 1;
}
