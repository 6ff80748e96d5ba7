// GL test harness: one real window with a compatibility context under Xvfb, shared by all
// GL tests, plus helpers to read pixels back and to set up a page in the tables.
#pragma once
#include <cstdint>

constexpr int GL_TEST_WIDTH = 640;
constexpr int GL_TEST_HEIGHT = 480;

struct gl_test_pixel { int r, g, b; };

// Reads one pixel of the back buffer; (x, y) from the window's top-left corner.
gl_test_pixel gl_test_read(int x, int y);
// Prepares the scene for a page of the given colour: options defaults, empty tables,
// model table with the default cube, the view reset and the projection set.
void gl_test_reset_scene(float r, float g, float b);
// Adds an object node standing at (x, y) with the given model id.
int gl_test_add_object(float x, float y, int model_id);
// Draws one whole frame (twice, so the view extents are known) into the back buffer.
void gl_test_draw();
// Writes the back buffer as a PNG to look at (tests keep it under the build folder).
void gl_test_save(const char *name);
