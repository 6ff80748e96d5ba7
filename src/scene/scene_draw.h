// The drawing passes of a frame and the colours they share: lights, reflections and floor,
// objects with their pick names, links, the rubber band and the alignment guides.
#pragma once
#include "scene/scene.h"

extern float LightAmbient[4], LightDiffuse[4], LightSpecular[4];
extern float scene_floor_emission[4], scene_floor_specular[4];
extern float scene_floor_graph_small_colour[4], scene_floor_graph_medium_colour[4];
extern float scene_floor_graph_large_colour[4], scene_floor_graph_large_colour_edit[4];
extern float font_white[4], font_label_normal[4];
extern float col_line_draw_mode[4], col_line_align_mode[4];

void scene_lights_init();
void scene_draw_lights();
// Grid and text colours for a page colour (red, green, blue).
void scene_floor_colours(const float colour[3]);
// 1 when it recomputed depth and the view extents while drawing from a valid list.
int scene_draw_floor();
void scene_draw_reflections();
void scene_draw_nodes();
// While active, scene_draw_nodes leaves out nodes that cannot meet this eye-space ray
// (origin, unit direction): set by picking around its selection pass.
struct scene_pick_ray_record { int active; float origin[3]; float direction[3]; };
extern scene_pick_ray_record scene_pick_ray;
void scene_draw_lines();
void scene_draw_line_select_lines(int from_node);
int scene_draw_alignment_line(int from_node, int to_node);
// Draws everything of a frame into the back buffer, without swapping.
void scene_draw_frame();

// 1 when the node's centre lies inside the visible floor widened by margin units.
int scene_node_in_view(const node_record *n, float margin);
// Applies the node's spin and draws its model, faded when its alpha is below 1.
void scene_draw_node_model(const node_record *n);
