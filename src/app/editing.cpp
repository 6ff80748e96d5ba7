// The label dialog's rules (its two titles, the generated label names, placing a new label
// at the right-click position) and the custom page colour chooser with the 16 custom
// colours it keeps for the run. The widgets are behind dialogs/edit_dialogs.h.
#include "app/editing.h"
#include "app/input.h"
#include "app/pelmora.h"
#include "dialogs/edit_dialogs.h"
#include "gl/vorn_gl.h"
#include "scene/scene.h"
#include "support/utf8.h"
#include <cstdio>

uint32_t custom_colours[16];
uint32_t custom_colour_current;
static_assert(sizeof custom_colours / sizeof custom_colours[0] == EDIT_DIALOG_CUSTOM_COLOURS);

int dialog_edit_label()
{
    const int editing = dialog_node_id >= 0 && dialog_node_id < node_total;
    const char *title = editing ? "Label Properties" : "New Label";
    char text[4 * EDIT_DIALOG_LABEL_CHARS + 1] = "";
    if (edit_dialog_label(title, editing ? node[dialog_node_id].description : "", text, sizeof text) != 1)
        return 2;
    if (text[0] == 0)
        return editing ? 1 : 2;   // no label without text; an edited one keeps its text

    if (!editing && node_total > MAX_NODES - 1)
        return 2;
    const int id = editing ? dialog_node_id : node_total;
    if (!editing) {
        node_init_node(id);
        node[id].model_id = 0;
        node[id].model_file[0] = 0;
    }
    node_record *n = &node[id];
    redo_reset();
    n->type = NODE_LABEL;
    utf8_copy_field(n->description, sizeof n->description, text, NODE_DESCRIPTION_MAX);
    snprintf(n->name, sizeof n->name, "_lbl%dlbl_", node_label_total);
    node_label_total++;
    if (!editing) {
        float px = 0, py = 0;
        app_input_gl.unproject(pre_dialog_mouse_x, pre_dialog_mouse_y, &px, &py, scene_floor.depth);
        n->x = n->last_x = px + scene_floor.x;
        n->y = n->last_y = py + scene_floor.y;
        node_total++;
    }
    return 1;
}

void get_custom_colour_menu()
{
    int start[3], chosen[3];
    // The conversion brightens the dark page colours, so a light one would pass 255.
    for (int k = 0; k < 3; k++) {
        const int v = colour_opengl_to_win(scene_floor.colour[k]);
        start[k] = v < 0 ? 0 : v > 255 ? 255 : v;
    }
    if (edit_dialog_colour("Custom Page Color", start, chosen, custom_colours) != 1)
        return;
    custom_colour_current = (uint32_t)chosen[0] << 16 | (uint32_t)chosen[1] << 8 | (uint32_t)chosen[2];
    scene_page_colour_transition(colour_win_to_opengl(chosen[0]), colour_win_to_opengl(chosen[1]),
                                 colour_win_to_opengl(chosen[2]));
    scene_floor.colour_default = 0;
    scene_changed = 1;
}
