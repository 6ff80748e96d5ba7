// Drawing of loaded models with fixed-function OpenGL: opaque models replayed from a
// display list compiled on their first draw, fading models drawn directly with blending.
// The caller sets up the model-view transform; a model is drawn in its own coordinates.
#pragma once
#include "models/model.h"

// Draws the model opaquely. The first call after loading (or after
// model_free_display_lists) compiles the display list in the current context and draws
// through it; later calls only replay it. A model without faces draws nothing.
void model_draw(model_record *m);
// Draws the model with opacity alpha (0..1), blending with source alpha over one minus
// source alpha, without a display list; the blend state comes back afterwards. The
// alphas of the ambient, diffuse and specular colours of every material it uses are
// overwritten with alpha in the model's material records and keep that value.
void model_draw_faded(model_record *m, float alpha);
// Deletes the display list of every model in the table that has one and marks it not
// built, so the next model_draw compiles it again in whichever context is current.
void model_free_display_lists();
