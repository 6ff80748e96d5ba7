// Icon tiles: the built-in model of an object whose model field reads "icon:NAME", with
// NAME an icon-theme name or an absolute picture path. A thin rounded plaque whose top
// face carries the icon; the plaque is geometry like any model's, the icon a texture that
// the drawing code looks up at the size the tile covers on screen.
#pragma once
#include "models/model.h"

constexpr char MODEL_ICON_PREFIX[] = "icon:";
constexpr int MODEL_ICON_PREFIX_LENGTH = sizeof MODEL_ICON_PREFIX - 1;
// The library model drawn for a tile whose icon neither the theme nor a file has.
constexpr char MODEL_ICON_FALLBACK[] = "computer.obj";

// Half the side of the plaque, its thickness and the half side of the icon's square on
// the top face (model units; library models span about 5 units).
constexpr float MODEL_ICON_HALF_SIDE = 2.5f;
constexpr float MODEL_ICON_THICKNESS = 0.5f;
constexpr float MODEL_ICON_PICTURE_HALF_SIDE = 2.2f;

// The icon's name when file_name names an icon tile ("icon:" and at least one more
// character), else null.
const char *model_icon_name(const char *file_name);

// Builds the plaque of the tile file_name into m (which it overwrites): vertices,
// normals, faces, one material, the extents, file_name, icon_tile 1. 0 built; 1 memory
// ran out (m left empty).
int model_icon_build(const char *file_name, model_record *m);

// Forgets which icons were found missing, so the next page load asks the platform again
// (an application and its icon may have been installed meanwhile).
void model_icon_forget_missing();
