// Bitmap fonts: one display list per character, made from the typeface at a height and
// weight, drawn at the current raster position. Used when texture fonts are not.
#pragma once
#include <cstddef>
#include <cstdint>

// Lists cover code points U+0000 to U+00FF; what no list covers advances like a space.
constexpr int FONT_CHARACTERS = 256;
// Widths are kept in the units the scene lays text out in: the width of a text times 24 is
// its width in pixels, so a unit is 0.7 * 24 = 16.8 pixels of advance.
constexpr float FONT_PIXELS_PER_UNIT = 16.8f;

struct bitmap_font {
    uint32_t list_base;                // first of FONT_CHARACTERS lists, one per code point
    float advance[FONT_CHARACTERS];    // advance of each code point in layout units
    float pixels[FONT_CHARACTERS];     // the same advance in logical pixels
};

// Makes the font's lists in the current context from the typeface face ("Tahoma" and the
// other names the scene asks for all map to the program's built-in face) at height
// pixels (logical; the glyphs are made at the window's pixel ratio) and weight (400
// normal, 700 bold). 0 made; 1 failed (the font draws and measures nothing).
int font_load(bitmap_font *font, const char *face, int height, int weight);
void font_unload(bitmap_font *font);
// Forgets a font whose context is gone (its lists went with it) without deleting anything.
void font_forget(bitmap_font *font);
// Draws the formatted text (UTF-8) at the current raster position.
void font_printf(const bitmap_font *font, const char *format, ...) __attribute__((format(printf, 2, 3)));
// -1.0 for an empty text, otherwise 0.7 * the sum of the advances of its code points.
float font_get_string_width(const bitmap_font *font, const char *text);
// The text's width in logical pixels, as drawing it advances the raster position.
float font_get_pixel_width(const bitmap_font *font, const char *text);
// Draws an invisible line segment under the current transforms, so the material colour
// just set takes effect for the raster position set next.
void font_set_colour();

// Many texts at once, each one quad from the text cache with the pixels font_printf draws
// (the pen on a whole device pixel). The colour is taken as given, unlit: pass the colour a
// raster position gets (GL_CURRENT_RASTER_COLOR).
void font_batch_begin();
// Adds text with its raster position at window point (x, y): logical pixels from the top-left
// corner, y on the baseline.
void font_batch_text(const bitmap_font *font, float x, float y, const float colour[4], const char *text);
// Draws what was added in a window of the given logical size; leaves the state it found.
void font_batch_end(int window_width, int window_height);

// Where font_load takes the typeface file from (text_face_data unless a test swaps it to
// make loading fail).
extern const unsigned char *(*font_face_source)(int face, size_t *size);   // TEXT_FACE_*
