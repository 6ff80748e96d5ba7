// The drawing passes of a frame and the colours they share: lights, reflections and floor,
// objects with their pick names, links, the rubber band and the alignment guides.
// Every pass sets the GL state it needs and leaves the state it found (enables, blend
// function, cull face, matrix mode and matrices), except the lights, which load the identity
// modelview matrix the frame starts from. Materials and the current normal are not
// restored: every lit pass sets all five material colours and its normal before it draws.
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
// Hands picking (selection) the scene's pick pass: the labels, then the objects under
// their pick names. Called by scene_init, once per GL context.
void scene_pick_init();
void scene_draw_lines();
void scene_draw_line_select_lines(int from_node);
int scene_draw_alignment_line(int from_node, int to_node);
// Draws everything of a frame into the back buffer, without swapping.
void scene_draw_frame();
// Frames composed so far (scene_draw_frame calls), shown or not: a quiet scene composes none.
extern uint32_t scene_frames_composed;

// 1 when the node's centre lies inside the visible floor widened by margin units.
int scene_node_in_view(const node_record *n, float margin);
// Applies the node's spin and draws its model, faded when its alpha is below 1; side is a
// MODEL_DRAW_* list, the whole model when the node spins.
void scene_draw_node_model(const node_record *n, int side);
// 1 (the default): frames draw through the facing lists and leave out what lies outside
// the view's side planes; 0 draws every model whole, for comparing pictures and costs.
extern int scene_draw_lean;
// The side planes of the current projection when it is a centred perspective (valid 1):
// read once per pass.
struct scene_view_cone { int valid; float tan_x, tan_y; };
void scene_view_cone_read(scene_view_cone *cone);
// 1 when the view cone is one the facing lists of model_draw serve.
int scene_view_cone_fits(const scene_view_cone *cone);
// Radius of a sphere about the node's origin that holds its scaled model.
float scene_node_radius(const node_record *n);
// 1 when the eye-space sphere, turned by global_angle first, lies wholly outside the view's
// side planes; 0 otherwise (always 0 for a cone that is not valid).
int scene_sphere_outside_view(const scene_view_cone *cone, float x, float y, float z, float radius);
