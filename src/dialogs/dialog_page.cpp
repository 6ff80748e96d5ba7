// The page properties dialog's data: opening for a new or an existing page object, the
// checks of OK, the new page file and its generated name, and writing the node.
#include "dialogs/dialog_page.h"
#include "commands/misc.h"
#include "models/model.h"
#include "platform/sys.h"
#include "scene/scene.h"
#include "storage/options.h"
#include "storage/xml.h"
#include "support/paths.h"
#include "support/utf8.h"
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

// Backs the page properties dialog, from filling its state to writing the page node that opens a
// page file. The caller sets the node index, and for a new page its place, before dialog_page_open
// copies them into a state; OK then passes through dialog_page_check, which settles the page file
// name, and dialog_page_confirm, which writes the node. The globals carry the mode and the last
// model between these calls, so only one dialog can be in progress. A generated file name is a
// cleaned form of the page name, numbered when that file already exists.
int dialog_page_node_id = -1;
float dialog_page_place_x, dialog_page_place_y;
// -1 means no model is remembered; dialog_page_confirm stores one only while remember_last_model
// is on.
int dialog_page_last_model_used = -1;
int use_existing_page_file = 1;
const char dialog_page_default_model[] = "page_pelmora.obj";

void dialog_page_init()
{
    dialog_page_last_model_used = -1;
}

void dialog_page_set_node(int node_id)
{
    dialog_page_node_id = node_id;
}

void dialog_page_set_place(float x, float y)
{
    dialog_page_place_x = x;
    dialog_page_place_y = y;
}

int dialog_page_existing_page_linked()
{
    return use_existing_page_file;
}

void dialog_page_open(dialog_page_state *s)
{
    memset(s, 0, sizeof *s);
    // An index at or past node_total no longer names a node, so the dialog opens for a new page
    // instead.
    s->node_id = dialog_page_node_id < node_total ? dialog_page_node_id : -1;
    if (s->node_id >= 0) {
        const node_record *n = &node[s->node_id];
        utf8_copy(s->name, n->name, sizeof s->name);
        utf8_copy(s->description, n->description, sizeof s->description);
        // The page file name lives in the command of the node's first action, where
        // dialog_page_confirm puts it.
        if (n->action_total > 0 && n->actions[0])
            utf8_copy(s->file_name, n->actions[0]->command.c_str(), sizeof s->file_name);
        s->link_existing = 1;
        use_existing_page_file = 0;
    } else {
        s->link_existing = 0;
        use_existing_page_file = 1;
    }
    object_files_load();
    // Zero means the chooser found the model; any other result leads to the chooser's own default
    // below.
    int shown = 1;
    if (s->node_id >= 0)
        shown = dialog_models_show_model(&s->models, node[s->node_id].model_id);
    else if (pelmora_options.remember_last_model == 1 && dialog_page_last_model_used != -1)
        shown = dialog_models_show_model(&s->models, dialog_page_last_model_used);
    else
        shown = dialog_models_show_file(&s->models, dialog_page_default_model);
    if (shown != 0)
        dialog_models_default(&s->models);
}

void dialog_page_set_link(dialog_page_state *s, int ticked)
{
    // An existing page object stays in link mode, so editing it never generates another file name.
    if (s->node_id >= 0)
        return;
    s->link_existing = ticked ? 1 : 0;
    // Both flags change together because dialog_page_check reads the global, not link_existing.
    use_existing_page_file = ticked ? 0 : 1;
}

const char *dialog_page_message(int result)
{
    switch (result) {
    case DIALOG_PAGE_NAME_TAKEN: return "There is already an item using this name";
    case DIALOG_PAGE_NAME_EMPTY: return "The page name cannot have zero length";
    case DIALOG_PAGE_NO_FILE: return "No page file specified.";
    case DIALOG_PAGE_LINKS_ITSELF:
        return "A page cannot contain a link to itself.\n\nPlease choose an alternative file name.";
    case DIALOG_PAGE_NOT_CREATED: return "Unable to create page file.";
    case DIALOG_PAGE_TABLE_FULL: return "The maximum number of items has been reached on this page.";
    default: return "";
    }
}

// The same page file: the same text, or the same file once bare names are put in the page folder.
static int dialog_page_same_file(const char *a, const char *b)
{
    // Identical text is settled before any path is resolved.
    if (strcmp(a, b) == 0)
        return 1;
    char pa[600], pb[600];
    xml_resolve_page_name(a, pa, sizeof pa);
    xml_resolve_page_name(b, pb, sizeof pb);
    return strcmp(pa, pb) == 0;
}

// Runs the checks and leaves the page file name in file_name, which needs 261 bytes. The name is
// complete only when the result is DIALOG_PAGE_WRITTEN.
static int dialog_page_check(const dialog_page_state *s, char *file_name)
{
    const int linking = use_existing_page_file == 0;
    // An existing object is not looked up, since it would find its own name. An empty name passes
    // here and is judged by the next check.
    if (s->node_id < 0 && s->name[0] && node_return_id(s->name) >= 0)
        return DIALOG_PAGE_NAME_TAKEN;
    if (!s->name[0] && !linking)
        return DIALOG_PAGE_NAME_EMPTY;
    if (linking && !s->file_name[0])
        return DIALOG_PAGE_NO_FILE;
    if (linking)
        utf8_copy(file_name, s->file_name, 261);
    else
        dialog_page_generate_valid_filename(s->name, file_name);
    if (file_name[0] && scene_page_file_name[0] && dialog_page_same_file(file_name, scene_page_file_name))
        return DIALOG_PAGE_LINKS_ITSELF;
    // Tested before the page is created, so a full table leaves no new page file behind.
    if (s->node_id < 0 && node_total >= MAX_NODES)
        return DIALOG_PAGE_TABLE_FULL;
    // Kept last because it touches the disk. The empty name that the generator returns when it
    // runs out of numbers is caught here, before xml_create_page is called.
    if (s->node_id < 0 && (!file_name[0] || xml_create_page(file_name) == 2))
        return DIALOG_PAGE_NOT_CREATED;
    return DIALOG_PAGE_WRITTEN;
}

int dialog_page_confirm(dialog_page_state *s, int *written)
{
    char file_name[261];
    int result = dialog_page_check(s, file_name);
    if (result != DIALOG_PAGE_WRITTEN) {
        sys_message_box(dialog_page_message(result), "Pelmora", SYS_MB_OK | SYS_MB_ICONEXCLAMATION);
        return result;
    }
    int id = s->node_id;
    if (id < 0) {
        // A new node is built in the slot just past the last one; node_total is raised only once
        // its fields are filled.
        id = node_total;
        node_init_node(id);
    }
    node_record *n = &node[id];
    n->type = NODE_PAGE;
    // A link may be confirmed without a name; the title then comes from the file name.
    if (use_existing_page_file == 0 && !s->name[0]) {
        char title[PAGE_TITLE_SIZE];
        generate_page_name_from_file_name(file_name, title);
        utf8_copy_field(n->name, sizeof n->name, title, NODE_NAME_MAX);
    } else {
        utf8_copy_field(n->name, sizeof n->name, s->name, NODE_NAME_MAX);
    }
    utf8_copy_field(n->description, sizeof n->description, s->description, NODE_DESCRIPTION_MAX);
    if (s->node_id < 0) {
        // The place is shifted by the floor's position: 2.5 with the floor at 10 gives 12.5.
        // Setting last_x to the same value starts the node with no difference between the two.
        n->x = n->last_x = dialog_page_place_x + scene_floor.x;
        n->y = n->last_y = dialog_page_place_y + scene_floor.y;
    }
    n->model_id = dialog_models_model_id(&s->models);
    str_copy(n->model_file, models[n->model_id].file_name, sizeof n->model_file);
    if (pelmora_options.remember_last_model == 1)
        dialog_page_last_model_used = n->model_id;
    // This call receives only the node index, so the model must be set first.
    node_set_model_dimensions(id);
    action_allocate_action(&n->actions[0]);
    // The whole record is reset before its fields are set, so nothing from an earlier action
    // carries over.
    action_record *a = n->actions[0];
    *a = action_record();
    a->type = ACTION_COMMAND;
    a->owner = 0;
    a->command = file_name;
    n->action_total = 1;
    if (s->node_id < 0)
        node_total++;
    *written = id;
    return DIALOG_PAGE_WRITTEN;
}

static int dialog_page_file_exists(const char *bare)
{
    char path[600];
    // The two parts are joined without a separator, so page_dir_location must end with one.
    snprintf(path, sizeof path, "%s%s", page_dir_location, bare);
    struct stat st;
    return stat(path, &st) == 0;
}

static int dialog_page_ends_with(const char *text, const char *ending)
{
    size_t a = strlen(text), b = strlen(ending);
    // The length test keeps the pointer from starting before the text.
    return a >= b && strcmp(text + a - b, ending) == 0;
}

// The cleaned name: a blank or a dot becomes "_"; letters and digits of any script and "_"
// stay, with the combining marks that follow a kept letter (a vowel sign belongs to its
// letter); everything else is left out. At most max bytes, cut on a character. Returns
// its length.
static size_t dialog_page_clean_name(const char *name, char *clean, size_t max)
{
    size_t n = 0;
    int after_letter = 0;
    const size_t length = strlen(name);
    for (size_t at = 0; at < length;) {
        int32_t cp;
        size_t step = (size_t)utf8_decode(name + at, length - at, &cp);
        const char *from = name + at;
        at += step;
        const int blank = cp == ' ' || cp == '.';
        if (blank) {
            from = "_";
            step = 1;
        }
        if (!blank && cp != '_' && !utf8_is_letter_or_digit(cp) &&
            !(after_letter && utf8_is_combining_mark(cp)))
            continue;
        // Stops at the first character that does not fit, so a shorter one further on cannot slip
        // in.
        if (n + step > max)
            break;
        memcpy(clean + n, from, step);
        n += step;
        after_letter = utf8_is_letter_or_digit(cp) || (after_letter && utf8_is_combining_mark(cp));
    }
    clean[n] = 0;
    return n;
}

char *dialog_page_generate_valid_filename(const char *name, char *out)
{
    // Room for the longest stem with a "_998.pelm" ending within 260 characters.
    constexpr size_t stem_max = 260 - 9;
    // The stem of a name that cleans to nothing, so that no hidden ".pelm" is made.
    static const char fallback_stem[] = "page";
    char clean[261];
    size_t n = dialog_page_clean_name(name, clean, stem_max);
    const char *ending = ".pelm";
    // Cleaning has already turned the dot into "_": "Trip.pelm" arrives as "Trip_pelm", is cut to
    // four bytes and gets ".pelm" back.
    if (dialog_page_ends_with(clean, "_pelm") || dialog_page_ends_with(clean, ".pelm"))
        n -= 5;
    else if (dialog_page_ends_with(clean, "_xml") || dialog_page_ends_with(clean, ".xml")) {
        n -= 4;
        ending = ".xml";
    }
    // Also true for a name that was nothing but an ending: ".pelm" cleans to "_pelm" and is cut to
    // zero bytes.
    const int fallback = n == 0;
    if (fallback) {
        memcpy(clean, fallback_stem, sizeof fallback_stem);
        n = sizeof fallback_stem - 1;
    }
    snprintf(clean + n, sizeof clean - n, "%s", ending);
    // Stays empty if the loop below finds no free name, which is how the caller learns of it.
    out[0] = 0;
    if (!dialog_page_file_exists(clean)) {
        str_copy(out, clean, 261);
        return out;
    }
    // The stem holds no dot after cleaning, so the match is the ending just added. With
    // "Trip.pelm" taken, the next try is "Trip_0.pelm".
    if (char *cut = strstr(clean, ".pelm"))
        *cut = 0;
    // Numbered names: NAME_0, NAME_1, ...; the stand-in stem goes on from page to page_1.
    for (int k = fallback; k < 999; k++) {
        char candidate[300];
        snprintf(candidate, sizeof candidate, "%s_%d.pelm", clean, k);
        if (!dialog_page_file_exists(candidate)) {
            str_copy(out, candidate, 261);
            return out;
        }
    }
    return out;
}

void dialog_page_browse_start(const char *edit_text, char *out)
{
    if (edit_text[0] == '$')
        out[0] = 0;
    else
        utf8_copy(out, edit_text, 261);
}

void dialog_page_browse_result(const char *chosen, char *out)
{
    size_t folder = strlen(page_dir_location);
    // An empty folder would match every path, hence the length test. With the folder "/p/",
    // "/p/a.pelm" becomes "a.pelm", while "/p/x/b.pelm" keeps its full path because it lies
    // deeper.
    if (folder > 0 && strncmp(chosen, page_dir_location, folder) == 0 && !strchr(chosen + folder, '/'))
        utf8_copy(out, chosen + folder, 261);
    else
        utf8_copy(out, chosen, 261);
}
