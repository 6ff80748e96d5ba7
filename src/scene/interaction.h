// Interaction state shared by the input handling, the menus and the drawing: the mode
// (0 normal, 1 edit), link drawing and alignment with their nodes, and how the page on
// screen was opened.
#pragma once

extern int app_mode;
extern int app_line_draw_mode, app_line_from_node;
extern int app_align_mode, app_align_from_node, app_align_to_node;
extern int app_node_grabbed;
extern int open_mode;     // 1 when the page on screen came from a command line
extern int scene_unattended;   // 1: no transitions (used by --render)
