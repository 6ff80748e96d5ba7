// Page edit mode: entering it (refused for a page file that cannot be written, with links to
// old ".xml" page files brought up to ".pelm"), leaving it with or without saving, and Back
// and Home, which leave an edited page first. A page whose save fails is never dropped: the
// user is told which file, and editing goes on so the save can be tried again.
#include "app/editing.h"
#include "app/page_watch.h"
#include "app/pelmora.h"
#include "platform/sys.h"
#include "scene/scene.h"
#include "storage/xml.h"
#include "support/paths.h"
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

int scene_changed;

void page_edit_settled()
{
    scene_changed = 0;
    page_watch_note();
}

void page_edit_report_save_failure(const char *name)
{
    char path[XML_PATH_SIZE], text[XML_PATH_SIZE + 64];
    xml_resolve_page_name(name, path, sizeof path);
    snprintf(text, sizeof text, "The page could not be saved.\n\n%s", path);
    sys_message_box(text, "Pelmora", SYS_MB_OK | SYS_MB_ICONSTOP);
    reset_frame_timer();
}

int page_edit_save_changes()
{
    if (scene_changed != 1)
        return 0;
    if (page_watch_save(1, nullptr, 0) != 0) {
        page_edit_report_save_failure(scene_page_file_name);
        return 1;
    }
    scene_changed = 0;
    return 0;
}

// ---- page file copies made while editing --------------------------------------------------------

static char page_edit_copies[PAGE_EDIT_COPIES_MAX][XML_PATH_SIZE];
static int page_edit_copy_total;

void page_edit_note_copy(const char *path)
{
    if (page_edit_copy_total < PAGE_EDIT_COPIES_MAX && strlen(path) < XML_PATH_SIZE)
        str_copy(page_edit_copies[page_edit_copy_total++], path, XML_PATH_SIZE);
}

// 1 when the page file at page_path has a page object whose file resolves to target.
static int page_edit_page_links_to(const char *page_path, const char *target)
{
    if (xml_load_file(page_path) != 0)
        return 0;
    int found = 0;
    char item[XML_ITEM_SIZE], linked[XML_PATH_SIZE];
    while (!found && xml_get_item("<page_file>", "</page>", item) == 0) {
        xml_resolve_page_name(item, linked, sizeof linked);
        found = strcmp(linked, target) == 0;
    }
    xml_unload_file();
    return found;
}

static int page_edit_is_page_name(const char *name)
{
    size_t n = strlen(name);
    return (n > 5 && strcmp(name + n - 5, ".pelm") == 0) || (n > 4 && strcmp(name + n - 4, ".xml") == 0);
}

// 1 when a page file of the page folder, other than the copy itself, links to target.
static int page_edit_copy_is_linked(const char *target)
{
    DIR *folder = opendir(page_dir_location);
    if (!folder)
        return 1;   // unknown: keep it
    int linked = 0;
    char path[XML_PATH_SIZE];
    struct stat st;
    while (!linked) {
        const dirent *entry = readdir(folder);
        if (!entry)
            break;
        if (!page_edit_is_page_name(entry->d_name) ||
            snprintf(path, sizeof path, "%s%s", page_dir_location, entry->d_name) >= (int)sizeof path ||
            strcmp(path, target) == 0 || lstat(path, &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        linked = page_edit_page_links_to(path, target);
    }
    closedir(folder);
    return linked;
}

int page_edit_remove_orphaned_copies()
{
    int removed = 0;
    struct stat st;
    for (int i = 0; i < page_edit_copy_total; i++) {
        const char *copy = page_edit_copies[i];
        if (lstat(copy, &st) == 0 && S_ISREG(st.st_mode) && !page_edit_copy_is_linked(copy) && unlink(copy) == 0)
            removed++;
    }
    page_edit_copy_total = 0;
    return removed;
}

// ---- entering ------------------------------------------------------------------------------

static int page_edit_exists(const char *command)
{
    char path[XML_PATH_SIZE];
    xml_resolve_page_name(command, path, sizeof path);
    struct stat st;
    return stat(path, &st) == 0;
}

// A link to "name.xml" that is missing there points at "name.pelm" when that exists, else
// at "name.xml" with whatever followed the extension dropped. 1 when the link was rewritten.
static int page_edit_repair_link(action_record *a)
{
    const size_t stem = a->command.find(".xml");
    if (stem == std::string::npos || page_edit_exists(a->command.c_str()))
        return 0;
    std::string candidate = a->command.substr(0, stem) + ".pelm";
    if (!page_edit_exists(candidate.c_str()))
        candidate = a->command.substr(0, stem) + ".xml";
    a->command = candidate;
    return 1;
}

void page_edit_begin()
{
    if (xml_is_page_writable(scene_page_file_name) == 1) {
        sys_message_box("This page is read-only and cannot be edited.", "Pelmora", SYS_MB_OK | SYS_MB_ICONEXCLAMATION);
        reset_frame_timer();
        return;
    }
    for (int i = 0; i < node_total; i++) {
        node_record *n = &node[i];
        if (n->type != NODE_PAGE || n->action_total < 1 || !n->actions[0])
            continue;
        if (page_edit_repair_link(n->actions[0]))
            scene_changed = 1;   // saved with the corrected link when editing ends
    }
    app_interaction.mode = 1;
    page_edit_copy_total = 0;
    scene_invalidate_floor();
    undo_reset();
}

// ---- leaving --------------------------------------------------------------------------------

static void page_edit_leave_mode()
{
    scene_invalidate_floor();
    app_interaction.mode = 0;
    app_interaction.align_mode = 0;
    undo_reset();
    page_edit_remove_orphaned_copies();
}

int page_edit_end()
{
    if (page_edit_save_changes() != 0)
        return 1;
    page_edit_leave_mode();
    return 0;
}

void page_edit_cancel()
{
    page_edit_leave_mode();
    scene_changed = 0;
}

// 1 when leaving the page may go on; asks about unsaved edits while the page is edited.
// Cancel, or a save that fails, stays on the page.
static int page_edit_leave()
{
    if (app_interaction.mode != 1)
        return 1;
    if (scene_changed == 1) {
        int answer = sys_message_box("Save changes?", "Question", SYS_MB_YESNOCANCEL | SYS_MB_ICONQUESTION);
        reset_frame_timer();
        if (answer == SYS_IDCANCEL)
            return 0;
        if (answer == SYS_IDYES && page_edit_save_changes() != 0)
            return 0;
    }
    scene_invalidate_floor();
    app_interaction.mode = 0;
    page_edit_remove_orphaned_copies();
    return 1;
}

void app_page_back()
{
    if (scene_stack_depth > 0 && page_edit_leave())
        scene_page_back();
}

void app_page_back_home()
{
    if (scene_stack_depth > 0 && page_edit_leave())
        scene_page_back_home();
}
