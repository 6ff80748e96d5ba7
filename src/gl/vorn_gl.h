// OpenGL support: the main window with its context and multisampling, the fixed GL state
// the program assumes, and the projection, picking and raster helpers.
#pragma once
#include <cstdint>

extern int arbMultisampleSupported;
extern int arbMultisampleFormat;   // samples of the multisampled format found
extern int fsaa_possible;

// Creates the main window (size from scene_floor, centred on the screen) and makes its
// context current; multisampled when the options ask for it and the driver can.
// 0 success, 1 failure.
int gl_create_window(const char *title);
void gl_destroy_window();
void gl_set_state();
// 0 when the extension is listed (first occurrence only), 1 when it is not.
int WGLisExtensionSupported(const char *name);
int WGLisExtensionInList(const char *list, const char *name);

// Sets the GL viewport for a window of width x height logical pixels: the framebuffer's
// device pixels at the window's pixel ratio, kept in gl_pixel_ratio. The helpers below take
// window positions in logical pixels and turn them into device pixels with it.
void gl_set_viewport(int width, int height);
extern double gl_pixel_ratio;

float GetOGLPos(int window_x, int window_y, float *x, float *y, float depth);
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
