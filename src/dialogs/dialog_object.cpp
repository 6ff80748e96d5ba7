// The object properties dialog's data and its two ends: filling the fields, the model
// choice and the working copy when it opens, and writing them to the node at OK.
#include "dialogs/dialog_object.h"
#include "commands/run_program.h"
#include "models/model.h"
#include "platform/sys.h"
#include "scene/scene.h"
#include "storage/options.h"
#include "support/paths.h"
#include "support/spawn.h"
#include "support/utf8.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

int dialog_object_node_id = -1;
float dialog_object_place_x, dialog_object_place_y;
int dialog_object_last_model_used = -1;

void dialog_object_init()
{
    dialog_object_last_model_used = -1;
}

void dialog_object_set_node(int node_id)
{
    dialog_object_node_id = node_id;
}

void dialog_object_set_place(float x, float y)
{
    dialog_object_place_x = x;
    dialog_object_place_y = y;
}

// The model the dialog opens with, or -1 for the catalogue's "Default" in every category.
static int dialog_object_first_model(int node_id)
{
    // The order decides: an existing node keeps its model, then comes the remembered model if that
    // option is on and one was confirmed, then the template's model.
    if (node_id >= 0)
        return node[node_id].model_id;
    if (pelmora_options.remember_last_model == 1 && dialog_object_last_model_used != -1)
        return dialog_object_last_model_used;
    if (!template_object.absent)
        return template_object.node.model_id;
    return -1;
}

// The state is reset first, so no icon tile or selection survives from an earlier opening. After
// that the order matters: the catalogue is loaded, the icon offered, and only then is a model
// shown, because each listing is built from both.
void dialog_object_open(dialog_object_state *s)
{
    *s = dialog_object_state();
    s->node_id = dialog_object_node_id;
    // An index at or beyond node_total no longer names a node, so the dialog falls back to making
    // a new object.
    if (s->node_id >= node_total)
        s->node_id = -1;
    const node_record *source = nullptr;
    if (s->node_id >= 0) {
        source = &node[s->node_id];
        utf8_copy(s->name, source->name, sizeof s->name);
        utf8_copy(s->description, source->description, sizeof s->description);
    } else if (!template_object.absent) {
        // A new object takes its description and, further down, its actions from the template,
        // while its name stays empty. Without a template source stays null and the action list is
        // loaded empty.
        source = &template_object.node;
        utf8_copy(s->description, source->description, sizeof s->description);
    }
    object_files_load();
    // An object made from a desktop entry is offered its application's own icon.
    char icon[256];
    if (source && source->action_total > 0 && source->actions[0] &&
        run_entry_icon(source->actions[0]->command.c_str(), icon, sizeof icon) == 0)
        dialog_models_set_app_icon(&s->models, icon);
    int model_id = dialog_object_first_model(s->node_id);
    // The stored file name is tried before the model id, because it still names the icon tile when
    // another model stands in for it. If the file is not found the id is tried, and if that fails
    // too the "Default" listing is shown.
    int shown = s->node_id >= 0 && dialog_models_show_file(&s->models, source->model_file) == 0;
    if (!shown && (model_id < 0 || dialog_models_show_model(&s->models, model_id) != 0))
        dialog_models_default(&s->models);
    action_tree_load(&s->actions, source);
}

int dialog_object_model_id(const dialog_object_state *s)
{
    return dialog_models_model_id(&s->models);
}

// A new object is built in the slot at node_total, and the count is raised only after its fields
// and actions are written. A full table returns -1 before anything is changed.
int dialog_object_confirm(dialog_object_state *s)
{
    int id = s->node_id;
    if (id < 0) {
        if (node_total >= MAX_NODES)
            return -1;
        id = node_total;
        node_init_node(id);
    }
    node_record *n = &node[id];
    n->type = NODE_OBJECT;
    // The name and description are cut to the node's own limits, whatever length the dialog's
    // fields hold.
    utf8_copy_field(n->name, sizeof n->name, s->name, NODE_NAME_MAX);
    utf8_copy_field(n->description, sizeof n->description, s->description, NODE_DESCRIPTION_MAX);
    // Only a new object is placed; an edited one keeps its position. A place of 3 with the floor
    // moved by 2 gives 5, stored in both the current and the last position so that they start out
    // equal.
    if (s->node_id < 0) {
        n->x = n->last_x = dialog_object_place_x + scene_floor.x;
        n->y = n->last_y = dialog_object_place_y + scene_floor.y;
    }
    // This is set before the file name is chosen, since that lookup indexes models with it. With
    // nothing selected the id is 0, and model 0's file is recorded.
    n->model_id = dialog_object_model_id(s);
    // The icon tile keeps its name even where the icon is missing and another model stands in.
    const char *model_file = dialog_models_entry(&s->models) == DIALOG_MODELS_APP_ICON ? s->models.app_icon
                                                                                        : models[n->model_id].file_name;
    str_copy(n->model_file, model_file, sizeof n->model_file);
    // The remembered model changes only while the option is on, and dialog_object_first_model
    // checks the option again before using it.
    if (pelmora_options.remember_last_model == 1)
        dialog_object_last_model_used = n->model_id;
    node_set_model_dimensions(id);
    action_tree_save(&s->actions, n);
    if (s->node_id < 0)
        node_total++;
    template_object_load();
    return id;
}

int dialog_object_delete_selected(dialog_object_state *s)
{
    // The question is put only when the selection is a submenu holding items; otherwise the
    // deletion goes straight ahead. Any answer other than Yes keeps everything.
    if (action_tree_delete_asks(&s->actions) &&
        sys_message_box("Deleting this menu will also remove all items contained within the menu.  "
                        "Do you want to continue?",
                        "Pelmora", SYS_MB_YESNO | SYS_MB_ICONQUESTION) != SYS_IDYES)
        return 1;
    return action_tree_delete_selected(&s->actions);
}

// The name as the Details page's field holds it.
static void dialog_object_typed_name(const char *name, char *typed)
{
    // This is the same cut that dialog_object_confirm applies, so Test works with the name the
    // node would be given.
    utf8_copy_field(typed, NODE_NAME_SIZE, name, NODE_NAME_MAX);
}

void dialog_object_test_text(const char *command, const char *name, char *out)
{
    char typed[NODE_NAME_SIZE];
    dialog_object_typed_name(name, typed);
    char text[RUN_WORDS_TEXT];
    // When the name cannot be put in, the command is shown as it was typed.
    if (run_put_name(command, typed, text, sizeof text) != 0)
        utf8_copy(text, command, sizeof text);
    utf8_copy(out, text, RUN_TEXT_MAX + 1);
}

int dialog_object_test(const char *command, const char *name)
{
    char typed[NODE_NAME_SIZE];
    dialog_object_typed_name(name, typed);
    // The run gets the command and the name separately; the substituted text is built only
    // afterwards, for the message.
    const int result = run_program_named(command, typed);
    // An empty command counts as nothing to start, whatever result came back, and shows no
    // message.
    if (!command[0] || result == RUN_STARTED)
        return 0;
    char text[RUN_TEXT_MAX + 1], message[RUN_SHOWN_SIZE + 512];
    dialog_object_test_text(command, name, text);
    run_failure_message(text, result, message, sizeof message);
    sys_message_box(message, "Pelmora", SYS_MB_OK | SYS_MB_ICONEXCLAMATION);
    return 1;
}

// Both start and arguments must have room for RUN_TEXT_MAX + 1 bytes. Arguments are kept only when
// the command's program was found.
void dialog_object_browse_start(const char *command, char *start, char *arguments)
{
    char program[RUN_TEXT_MAX + 1], args[RUN_TEXT_MAX + 1], found[RUN_TEXT_MAX + 1];
    command_line_seperate(command, program, args);
    struct stat st;
    // On the command's program: a path that exists, or a bare name the PATH knows.
    const char *file = nullptr;
    // A slash makes it a path, looked up as it stands; only a name without one is searched for in
    // PATH. An empty program matches neither case and leads to the home folder.
    if (strchr(program, '/'))
        file = stat(program, &st) == 0 ? program : nullptr;
    else if (program[0] && spawn_find_program(program, found, sizeof found) == 0)
        file = found;
    if (file) {
        str_copy(start, file, RUN_TEXT_MAX + 1);
        str_copy(arguments, args, RUN_TEXT_MAX + 1);
        return;
    }
    // Else the user's home folder, where the user's own files are.
    arguments[0] = 0;
    const char *home = getenv("HOME");
    // HOME is used only if it is an absolute path to an existing directory and leaves room for a
    // slash and the terminator. "/home/user" becomes "/home/user/", while "/" gets no second
    // slash.
    if (home && home[0] == '/' && strlen(home) + 1 < RUN_TEXT_MAX + 1 && stat(home, &st) == 0 && S_ISDIR(st.st_mode))
        snprintf(start, RUN_TEXT_MAX + 1, "%s%s", home, home[strlen(home) - 1] == '/' ? "" : "/");
    else
        str_copy(start, "/", RUN_TEXT_MAX + 1);
}

void dialog_object_browse_result(const char *file, const char *arguments, char *out)
{
    // There is room for two texts of RUN_TEXT_MAX characters, the blank between them and the
    // terminator; the joined text is cut to the edit's length only at the end.
    char text[2 * RUN_TEXT_MAX + 2];
    if (arguments[0])
        snprintf(text, sizeof text, "%s %s", file, arguments);
    else
        snprintf(text, sizeof text, "%s", file);
    utf8_copy(out, text, RUN_TEXT_MAX + 1);
}
