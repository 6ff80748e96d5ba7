// The model preview of the object and page dialogs: a model turning slowly above a
// translucent textured floor with its mirror image below, spun with the mouse and flung
// with inertia. The turning is plain arithmetic on a motion record; the drawing is
// fixed-function GL in the preview's own context (made current by its widget).
#pragma once
#include <cstdint>

// Mouse flags of the preview: bit 0 the mouse moved since the last frame, bit 1 the
// button is held in the preview.
// bit 2 move_ms holds the time of a move made since the button went down.
enum { MODEL_VIEWER_MOVED = 1, MODEL_VIEWER_HELD = 2, MODEL_VIEWER_TIMED = 4 };

struct model_viewer_motion {
    int model_id;          // -1 draws nothing
    float angle;           // degrees about the vertical axis
    float speed;           // steady turn a frame: -0.55 at first, +-0.55 after a fling, 0 after a still release
    float inertia;         // extra turn a frame after a fling, fading by 0.035 a frame
    float grab_angle;      // the angle when the button went down
    float grab_x;          // mouse x then; -1 no grab yet
    int mouse_x_old;       // the previous mouse x while dragging; -1 none
    int mouse_x;           // the last mouse x; -1 none
    uint32_t move_ms;      // when the last move with the button held came (event time, ms)
    uint32_t flags;
};

constexpr float MODEL_VIEWER_SPEED = 0.55f;
constexpr float MODEL_VIEWER_INERTIA_MAX = 6.5f;
constexpr float MODEL_VIEWER_INERTIA_FADE = 0.035f;
// A release this soon after the last move flings even when a frame came between them.
constexpr uint32_t MODEL_VIEWER_FRAME_MS = 16;

void model_viewer_reset(model_viewer_motion *m);
// Message 1025 of the preview: the model shown from now on.
void model_viewer_set_model(model_viewer_motion *m, int model_id);
// 1 when the turning cursors (and any turning) apply: enhanced graphics and object rotation.
int model_viewer_turns();
void model_viewer_press(model_viewer_motion *m, int x);
// now_ms: the event's time in milliseconds (any clock, the same for moves and releases).
void model_viewer_move(model_viewer_motion *m, int x, int held, uint32_t now_ms);
// Flings with the last move's speed when the mouse moved since the last frame or the last
// move came at most one frame (16 ms) before; otherwise the model stays where it was let go.
void model_viewer_release(model_viewer_motion *m, uint32_t now_ms);
// The turn of one frame, after it was drawn.
void model_viewer_step(model_viewer_motion *m);
// The scale that fits a model of that height to about 8 units: 8 / height, at most 2.
float model_viewer_scale(float min_y, float max_y);

// GL side, in the preview's context: its fixed state, the light and the floor texture from
// 128 x 128 RGB pixels (a pixel with red 0 is see-through). Returns the texture name.
uint32_t model_viewer_gl_init(const unsigned char *rgb, int width, int height, int multisample);
void model_viewer_gl_resize(int width, int height);   // device pixels
// One frame: the reflection (when enabled), the floor and the model. Nothing for model -1.
void model_viewer_gl_draw(const model_viewer_motion *m, uint32_t floor_texture);
