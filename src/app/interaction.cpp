// Interaction state of the main window, and the view of it that the scene draws.
#include "app/interaction.h"
#include "app/editing.h"
#include "scene/scene.h"

// Holds one global record that the input handlers and the hover poll change directly, and turns it
// into a scene_overlay whenever the scene calls back through the hook. The scene therefore reads a
// translated copy and never the record itself, and app_interaction_connect_scene has to run before
// the hook can supply it.
app_interaction_state app_interaction = {
    .mode = 0,
    .line_draw_mode = 0, .line_from_node = -1, .line_to_node = -1,
    .align_mode = 0, .align_from_node = -1, .align_to_node = -1,
    .node_grabbed = 0,
    .open_mode = 0,
    .keys = {},
};

void app_interaction_new_window()
{
    app_interaction.line_draw_mode = app_interaction.node_grabbed = 0;
    app_interaction.mode = app_interaction.align_mode = 0;
}

static void app_interaction_overlay(scene_overlay *o)
{
    o->edit_mode = app_interaction.mode != 0;
    // The node fields outlive their mode, since a new window clears only the flags, so -1 is
    // passed unless the mode is 1.
    o->line_from_node = app_interaction.line_draw_mode == 1 ? app_interaction.line_from_node : -1;
    o->align_from_node = app_interaction.align_mode == 1 ? app_interaction.align_from_node : -1;
    o->align_to_node = app_interaction.align_mode == 1 ? app_interaction.align_to_node : -1;
    o->line_drawing = app_interaction.line_draw_mode == 1;
    o->open_mode = app_interaction.open_mode;
    o->align_mode = app_interaction.align_mode == 1;
    o->node_grabbed = app_interaction.node_grabbed == 1;
}

void app_interaction_connect_scene()
{
    scene_overlay_source = app_interaction_overlay;
    scene_page_settled = page_edit_settled;
}
