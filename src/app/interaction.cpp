// Interaction state of the main window, and the view of it that the scene draws.
#include "app/interaction.h"
#include "app/editing.h"
#include "scene/scene.h"

int app_mode;
int app_line_draw_mode, app_line_from_node = -1, app_line_to_node = -1;
int app_align_mode, app_align_from_node = -1, app_align_to_node = -1;
int app_node_grabbed;
int open_mode;
int keys[256];

static void app_interaction_overlay(scene_overlay *o)
{
    o->edit_mode = app_mode != 0;
    o->line_from_node = app_line_draw_mode == 1 ? app_line_from_node : -1;
    o->align_from_node = app_align_mode == 1 ? app_align_from_node : -1;
    o->align_to_node = app_align_mode == 1 ? app_align_to_node : -1;
    o->line_drawing = app_line_draw_mode == 1;
    o->open_mode = open_mode;
    o->align_mode = app_align_mode == 1;
    o->node_grabbed = app_node_grabbed == 1;
}

void app_interaction_connect_scene()
{
    scene_overlay_source = app_interaction_overlay;
    scene_page_settled = page_edit_settled;
}
