// Interaction state shared by the input handling, the menus and the drawing.
#include "scene/interaction.h"

int app_mode;
int app_line_draw_mode, app_line_from_node = -1;
int app_align_mode, app_align_from_node = -1, app_align_to_node = -1;
int app_node_grabbed;
int open_mode;
int scene_unattended;
