// OpenGL support: the main window with its context and multisampling, the fixed GL state
// the program assumes, and the projection, picking and raster helpers. These helpers know
// nothing of the scene: what picking draws is handed to them (gl_pick_set_pass).
#pragma once
#include <cstdint>

extern int arbMultisampleSupported;
extern int arbMultisampleFormat;   // samples of the multisampled format found
extern int fsaa_possible;

// Creates the main window of width x height, centred on a screen of screen_width x
// screen_height, and makes its context current; multisampled when the options ask for it
// and the driver can. check_graphics, when given, runs once the first (plain) context is
// current and before multisampling is decided, so a check that turns the graphics options
// down spares making the window a second time. 0 success, 1 failure.
int gl_create_window(const char *title, int width, int height, int screen_width, int screen_height,
                     void (*check_graphics)() = nullptr);
void gl_destroy_window();
// Counts the GL contexts made so far. Objects made in an older context are gone with it:
// their names are forgotten, never deleted, since the current context may use them anew.
extern uint32_t gl_context_generation;
void gl_set_state();
// 0 when the extension is listed (first occurrence only), 1 when it is not.
int WGLisExtensionSupported(const char *name);
int WGLisExtensionInList(const char *list, const char *name);

// Sets the GL viewport for a window of width x height logical pixels: the framebuffer's
// device pixels at the window's pixel ratio, kept in gl_pixel_ratio. The helpers below take
// window positions in logical pixels and turn them into device pixels with it.
void gl_set_viewport(int width, int height);
extern double gl_pixel_ratio;
// Reads the window's pixel ratio into gl_pixel_ratio (1 for an unknown one) and returns it.
double gl_update_pixel_ratio();

// Pushes both matrices and loads a projection of window pixels (logical, origin at the top
// left); leaves the modelview matrix selected, as pushed. gl_pop_window_pixels pops both and
// selects the modelview matrix again.
void gl_push_window_pixels(int width, int height);
void gl_pop_window_pixels();

float GetOGLPos(int window_x, int window_y, float *x, float *y, float depth);

// ---- picking ----------------------------------------------------------------------------
// The eye-space ray through the picked pixel (origin on the near plane, unit direction),
// so a pick pass can leave out what the ray cannot meet.
struct gl_pick_ray { float origin[3]; float direction[3]; };
// What a pick runs, supplied by whoever draws the pickable things (the scene). Every
// function is called with the modelview matrix current; none may leave GL state behind.
struct gl_pick_pass {
    // Tested first: an id under the window point that wins over any drawn object (buttons,
    // labels), or -1. Null when there is nothing of the kind.
    int (*pick_overlay)(int window_x, int window_y);
    // Multiplies the scene's projection onto the current (projection) matrix, on which the
    // pick matrix already stands.
    void (*multiply_projection)(int viewport_width, int viewport_height);
    // Draws the pickable objects, each under its selection name (glLoadName). ray is null
    // when it could not be computed: then nothing may be left out.
    void (*draw_named)(const gl_pick_ray *ray);
};
// Hands picking the pass it runs from now on (the record must outlive its use); null: no
// pass, and selection finds nothing.
void gl_pick_set_pass(const gl_pick_pass *pass);
// What lies under the window pixel: the overlay's id, else the selection name of the
// nearest object the pass draws there, else -1. Leaves no GL state behind.
int selection(int window_x, int window_y);
int selection_nearest_hit(const uint32_t *buffer, int hits);
void glWindowPos2fMESAemulate(float x, float y);
void glWindowPos4fMESAemulate(float x, float y, float z, float w);
void trRasterPos3f(float x, float y, float z);
float unit_round(float value, float unit);
int graphics_adapter_check();
int graphics_adapter_is_software(const char *vendor, const char *renderer);
int colour_opengl_to_win(float component);
float colour_win_to_opengl(int value);
