// Interaction state of the main window, owned by the application: the mode (0 normal,
// 1 edit), link drawing and alignment with their nodes, the keys held down, and how the
// page on screen was opened. The scene sees it only through scene_overlay.
#pragma once

// One record for all of it, starting with no mode and no nodes chosen (-1). Start-up clears
// the keys; each new window (at start-up and at the anti-aliasing switch,
// app_interaction_new_window) wipes the mode, link drawing, alignment and a grab. Nothing
// else wipes it: the other fields change as the user works.
struct app_interaction_state {
    int mode;                                      // 0 normal, 1 edit
    int line_draw_mode, line_from_node, line_to_node;
    int align_mode, align_from_node, align_to_node;
    int node_grabbed;
    int open_mode;     // 1 when the page on screen came from a command line
    int keys[256];     // 1 while the key with that virtual-key code is held down
};
extern app_interaction_state app_interaction;

// What a new window wipes: edit mode, link drawing, alignment and a grab (the chosen nodes,
// the keys and the open mode stay).
void app_interaction_new_window();
// Hands the scene what it draws of the interaction (the edit-mode grid, the link being
// drawn and the alignment guides) and the edit state's answer to a page read whole.
// Called once at start-up.
void app_interaction_connect_scene();
