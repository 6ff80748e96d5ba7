// Interaction state of the main window, owned by the application: the mode (0 normal,
// 1 edit), link drawing and alignment with their nodes, the keys held down, and how the
// page on screen was opened. The scene sees it only through scene_overlay.
#pragma once

extern int app_mode;
extern int app_line_draw_mode, app_line_from_node, app_line_to_node;
extern int app_align_mode, app_align_from_node, app_align_to_node;
extern int app_node_grabbed;
extern int open_mode;     // 1 when the page on screen came from a command line
extern int keys[256];     // 1 while the key with that virtual-key code is held down

// Hands the scene what it draws of the interaction (the edit-mode grid, the link being
// drawn and the alignment guides) and the edit state's answer to a page read whole.
// Called once at start-up.
void app_interaction_connect_scene();
