// The program's own one-node clipboard: pasting the copied or cut node at the mouse, with
// room cleared for it and its appearing animation, pasting its actions onto an object, and
// the copy of a copied page object's page file under a fresh "_copy_<k>" name.
#include "app/editing.h"
#include "app/pelmora.h"
#include "scene/scene.h"
#include "storage/xml.h"
#include "support/paths.h"
#include "support/safe_file.h"
#include "support/utf8.h"
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

node_record clipboard;
int clipboard_used;

void clipboard_init()
{
    node_init_node_actions(&clipboard);
    clipboard.action_total = 0;
}

void clipboard_stop()
{
    node_free_node_actions(&clipboard);
    node_init_node_actions(&clipboard);
    clipboard.action_total = 0;
}

int clipboard_paste_actions_available()
{
    return clipboard.type == NODE_OBJECT && clipboard.action_total > 0 ? 0 : 1;
}

void clipboard_paste_actions(int id)
{
    if (id < 0 || id >= node_total)
        return;
    node_record *n = &node[id];
    for (int i = 0; i < clipboard.action_total && i < MAX_ACTIONS; i++) {
        action_allocate_action(&n->actions[i]);
        if (clipboard.actions[i])
            action_copy_action(n->actions[i], clipboard.actions[i]);
    }
    n->action_total = clipboard.action_total;
}

// ---- copy names ---------------------------------------------------------------------------

static void clipboard_cut_at(std::string &s, const char *mark)
{
    const size_t at = s.find(mark);
    if (at != std::string::npos)
        s.resize(at);
}

int clipboard_copy_file_name(const char *file, int k, char *out, size_t cap)
{
    std::string base = file;
    const char *extension = ".pelm";
    if (base.find(".pelm") != std::string::npos) {
        clipboard_cut_at(base, ".pelm");
    } else if (base.find(".xml") != std::string::npos) {
        clipboard_cut_at(base, ".xml");
        extension = ".xml";
    }
    clipboard_cut_at(base, "_copy_");
    base += "_copy_";
    const int n = snprintf(out, cap, "%s%d%s", base.c_str(), k, extension);
    return n < 0 || (size_t)n >= cap ? 1 : 0;
}

void clipboard_copy_node_name(const char *name, int k, char *out)
{
    std::string base = name;
    clipboard_cut_at(base, " (Copy)");
    clipboard_cut_at(base, " (Copy ");
    char suffix[32];
    if (k == 1)
        snprintf(suffix, sizeof suffix, " (Copy)");
    else
        snprintf(suffix, sizeof suffix, " (Copy %d)", k);
    base += suffix;
    utf8_copy_field(out, NODE_NAME_SIZE, base.c_str(), NODE_NAME_MAX - 1);
}

// Anything at the path, a dangling link included, makes the name taken.
static int clipboard_path_taken(const char *path)
{
    struct stat st;
    return lstat(path, &st) == 0;
}

// Gives the page object at id a copy of its page file under the first free candidate name
// and renames it. 1 when no candidate is free (nothing is written).
static int clipboard_duplicate_page_file(node_record *n)
{
    if (n->action_total < 1 || !n->actions[0])
        return 0;
    const std::string file = n->actions[0]->command;
    char candidate[260], path[XML_PATH_SIZE];
    int k = 1;
    for (; k <= CLIPBOARD_COPY_NAMES; k++) {
        if (clipboard_copy_file_name(file.c_str(), k, candidate, sizeof candidate) != 0)
            return 1;   // a cut name would be another file's
        xml_resolve_page_name(candidate, path, sizeof path);
        if (!clipboard_path_taken(path))
            break;
    }
    if (k > CLIPBOARD_COPY_NAMES)
        return 1;
    char source[XML_PATH_SIZE];
    xml_resolve_page_name(file.c_str(), source, sizeof source);
    // A failed copy is not reported: the new page object then names a missing page, which
    // opens like any other missing page. A copy made is removed when edit mode ends unless
    // a saved page links to it.
    if (safe_file_copy(source, path) == 0)
        page_edit_note_copy(path);
    n->actions[0]->command = candidate;
    char name[NODE_NAME_SIZE];
    clipboard_copy_node_name(n->name, k, name);
    str_copy(n->name, name, sizeof n->name);
    return 0;
}

int clipboard_paste(float x, float y)
{
    if (clipboard_used == 0 || node_total > MAX_NODES - 1)
        return CLIPBOARD_NOTHING;
    const int id = node_total;
    node_init_node(id);
    node_copy_node2(&node[id], &clipboard);
    node_record *n = &node[id];
    if (n->type == NODE_PAGE && clipboard_used == 2) {
        clipboard_used = 1;   // the first paste after a cut moves the page object
    } else if (n->type == NODE_PAGE && clipboard_used == 1) {
        if (clipboard_duplicate_page_file(n) != 0)
            return CLIPBOARD_NO_FREE_NAME;
    }
    n->x = x + scene_floor.x;
    n->y = y + scene_floor.y;
    node_reset_motion(n);
    // Counted before the others make room, so the room is cleared around it; hidden
    // meanwhile, so it is neither drawn nor picked before it appears.
    n->mouse_state = 4;
    node_total++;
    scene_nodes_avoid_node_area(id);
    node[id].mouse_state = 0;
    scene_new_node_transition(id);
    return CLIPBOARD_PASTED;
}
