// Drawing of loaded models with fixed-function OpenGL: opaque models replayed from display
// lists compiled on their first draw, fading models drawn directly with blending.
// The caller sets up the model-view transform; a model is drawn in its own coordinates.
#pragma once
#include "models/model.h"

// Every model has MODEL_DRAW_LISTS consecutive lists from display_list on: the whole model,
// then the upright and the mirrored facing lists. A facing list leaves out the faces that
// face away from every eye direction inside a view cone whose half-angle has the sine
// MODEL_DRAW_FACING_CONE_SINE around the view axis: for a model drawn upright (modelview of
// a positive uniform scale, a translation and turns about the view axis, back faces
// culled), the faces pointing steeply away from the viewer; for one mirrored in the floor
// (scale z negated, front faces culled), those pointing steeply towards it. Culling would
// drop them anyway, so the picture is the same while the pipeline sees fewer triangles.
constexpr int MODEL_DRAW_LISTS = 3;
enum { MODEL_DRAW_WHOLE = 0, MODEL_DRAW_UPRIGHT = 1, MODEL_DRAW_MIRRORED = 2 };
constexpr float MODEL_DRAW_FACING_CONE_SINE = 0.4f;

// Draws the model opaquely. The first call after loading (or after
// model_free_display_lists) compiles the lists in the current context and draws through
// one; later calls only replay it. A model without faces draws nothing.
void model_draw(model_record *m);
// The same through one of the lists (MODEL_DRAW_*): a facing list only where the view
// cone fits (the caller checks the projection) and the model is not turned otherwise.
void model_draw_facing(model_record *m, int side);
// Draws the model with opacity alpha (0..1), blending with source alpha over one minus
// source alpha, without a display list; the blend state comes back afterwards. The
// alphas of the ambient, diffuse and specular colours of every material it uses are
// overwritten with alpha in the model's material records and keep that value.
void model_draw_faded(model_record *m, float alpha);
// Icon tiles (model_icon.h) draw their picture after the plaque, in both ways of drawing:
// textured, lit and faded like the plaque, looked up through the platform at the size the
// tile covers on screen and uploaded once per icon and context. Counts the uploads.
extern int model_icon_uploads;
// The picture is asked for at a power of two between these, at least as large as the tile
// covers on screen; a tile drawn larger later (a zoom, a bigger window) asks again.
constexpr int MODEL_ICON_TEXTURE_MIN = 32;
constexpr int MODEL_ICON_TEXTURE_MAX = 512;

// Deletes the display lists (and the icon tiles' textures) of every model in the table that has them and marks it not
// built, so the next model_draw compiles it again in whichever context is current; the
// icons found missing are asked for again.
void model_free_display_lists();
