// The shown page file followed on disk: its identity noted at each read and write, compared
// when the platform's watcher reports the file or its folder changed, the page read again
// in normal mode, and the save that asks before it replaces another program's version.
#include "app/page_watch.h"
#include "app/interaction.h"
#include "app/pelmora.h"
#include "platform/sys.h"
#include "platform/watch.h"
#include "scene/scene.h"
#include "storage/xml.h"
#include "support/paths.h"
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

struct page_watch_identity {
    int exists;
    dev_t device;
    ino_t inode;
    off_t size;
    struct timespec modified;   // a chmod changes the change time, not the page
};

static char page_watch_path[XML_PATH_SIZE];     // the file noted, "" none
static page_watch_identity page_watch_noted;
static int page_watch_recheck;                  // a save left theirs to be read

static page_watch_identity page_watch_identity_of(const char *path)
{
    page_watch_identity id{};
    struct stat st;
    if (stat(path, &st) != 0)
        return id;
    id.exists = 1;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.modified = st.st_mtim;
    return id;
}

static int page_watch_same(const page_watch_identity &a, const page_watch_identity &b)
{
    return a.exists == b.exists && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
}

void page_watch_note()
{
    char path[XML_PATH_SIZE];
    xml_resolve_page_name(scene_page_file_name, path, sizeof path);
    if (strcmp(path, page_watch_path) != 0) {
        str_copy(page_watch_path, path, sizeof page_watch_path);
        platform_watch_file(path);
    }
    page_watch_noted = page_watch_identity_of(path);
    page_watch_recheck = 0;
}

int page_watch_compare()
{
    char path[XML_PATH_SIZE];
    xml_resolve_page_name(scene_page_file_name, path, sizeof path);
    if (!page_watch_path[0] || strcmp(path, page_watch_path) != 0)
        return PAGE_DISK_SAME;
    const page_watch_identity now = page_watch_identity_of(path);
    if (!now.exists)
        return PAGE_DISK_MISSING;
    return page_watch_same(now, page_watch_noted) ? PAGE_DISK_SAME : PAGE_DISK_CHANGED;
}

// Reads the page file again, the floor's place and zoom kept. 1 read.
static int page_watch_read_again()
{
    const float x = scene_floor.x, y = scene_floor.y, z = scene_floor.z;
    const int zoom_level = scene_floor.zoom_level;
    if (scene_load_page(scene_page_file_name, scene_page_title) != PAGE_READ_OK)
        return 0;   // half written, say: the writer's next change is seen again
    scene_floor.x = x;
    scene_floor.y = y;
    scene_floor.z = z;
    scene_floor.zoom_level = zoom_level;
    scene_invalidate_floor();
    scene_request_redraw();
    return 1;
}

int page_watch_poll()
{
    if (!platform_watch_changed() && !page_watch_recheck)
        return 0;
    if (app_interaction.mode != 0)
        return 0;   // the save asks; the recheck waits for normal mode
    page_watch_recheck = 0;
    if (page_watch_compare() != PAGE_DISK_CHANGED)
        return 0;
    return page_watch_read_again();
}

int page_watch_conflict_name(const char *path, int k, char *out, size_t cap)
{
    size_t stem = strlen(path);
    if (stem > 5 && strcmp(path + stem - 5, ".pelm") == 0)
        stem -= 5;
    else if (stem > 4 && strcmp(path + stem - 4, ".xml") == 0)
        stem -= 4;
    char number[16] = "";
    if (k > 1)
        snprintf(number, sizeof number, " %d", k);
    const int n = snprintf(out, cap, "%.*s (conflict%s).pelm", (int)stem, path, number);
    return n < 0 || (size_t)n >= cap ? 1 : 0;
}

constexpr int PAGE_WATCH_CONFLICT_NAMES = 100;

// Writes the page shown beside its file under the first free conflict name. 0 written.
static int page_watch_save_beside(const char *path, char *beside, size_t cap)
{
    for (int k = 1; k <= PAGE_WATCH_CONFLICT_NAMES; k++) {
        char name[XML_PATH_SIZE];
        struct stat st;
        if (page_watch_conflict_name(path, k, name, sizeof name) != 0)
            return 1;
        if (lstat(name, &st) == 0)
            continue;   // an earlier conflict's copy, kept
        if (scene_save_page(name) != 0)
            return 1;
        if (beside && cap > 0)
            str_copy(beside, name, (int)cap);
        return 0;
    }
    return 1;
}

int page_watch_save(int ask, char *beside, size_t cap)
{
    if (beside && cap > 0)
        beside[0] = 0;
    if (page_watch_compare() == PAGE_DISK_CHANGED) {
        int replace = 0;
        if (ask) {
            replace = sys_message_box(PAGE_WATCH_QUESTION, "Pelmora", SYS_MB_YESNO | SYS_MB_ICONQUESTION) == SYS_IDYES;
            reset_frame_timer();
        }
        if (!replace) {
            if (page_watch_save_beside(page_watch_path, beside, cap) != 0)
                return 1;
            page_watch_recheck = 1;
            return 0;
        }
    }
    if (scene_save_page(scene_page_file_name) != 0)
        return 1;
    page_watch_note();
    return 0;
}
