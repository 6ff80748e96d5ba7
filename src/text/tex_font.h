// Texture fonts: pre-rendered glyph atlases (white strokes with a soft dark halo) in 21
// sizes and weights, drawn as textured quads in window coordinates. Lives in the main
// window's GL context and is built again with it.
#pragma once
#include <cstdint>
#include "text/tex_font_table.h"

constexpr int TEX_FONT_TEXTURES_MAX = 32;
extern unsigned int tex_font_textures[TEX_FONT_TEXTURES_MAX];
extern int tex_font_textures_total;

struct tex_font_glyph {
    uint8_t code;   // the code point when registered; 0 = not registered
    int texture;    // the page holding the glyph (a font's glyphs may spill onto further pages)
    int x1, y1, x2, y2;
    float s1, t1, s2, t2;
    float ascent;   // logical pixels: these three lay text out at every pixel ratio
    float width;
    float height;
    // The glyph's texels at the fonts' pixel ratio, one a device pixel: their top-left
    // corner from the pen's device pixel on the baseline, their size, and their place in
    // the page (rows counted from the top of the picture).
    int texel_left, texel_top, texel_width, texel_height;
    int texel_x, texel_y;
};

// Glyphs are indexed by code point: U+0000 to U+00FF.
constexpr int TEX_FONT_GLYPHS = 256;
struct tex_font {
    int texture;
    float spacing;
    float margin;
    tex_font_glyph glyphs[TEX_FONT_GLYPHS];
};

// The fonts, in the order of the font table (text_glyph_entry::font indexes it).
enum {
    TEX_FONT_7_NORMAL, TEX_FONT_8_NORMAL, TEX_FONT_9_NORMAL, TEX_FONT_9_CLOSE, TEX_FONT_9_BOLD,
    TEX_FONT_10_NORMAL, TEX_FONT_10_BOLD, TEX_FONT_11_NORMAL, TEX_FONT_11_BOLD, TEX_FONT_12_NORMAL,
    TEX_FONT_12_BOLD, TEX_FONT_13_NORMAL, TEX_FONT_13_BOLD, TEX_FONT_14_BOLD, TEX_FONT_15_NORMAL,
    TEX_FONT_15_BOLD, TEX_FONT_16_BOLD, TEX_FONT_21_NORMAL, TEX_FONT_24_NORMAL, TEX_FONT_28_NORMAL,
    TEX_FONT_40_NORMAL, TEX_FONT_TOTAL
};
static_assert(TEX_FONT_TOTAL == TEX_FONT_TABLE_TOTAL);
extern tex_font *const tex_font_records[TEX_FONT_TOTAL];

extern tex_font tahoma_7_normal, tahoma_8_normal, tahoma_9_normal, tahoma_9_close, tahoma_9_bold,
    tahoma_10_normal, tahoma_10_bold, tahoma_11_normal, tahoma_11_bold, tahoma_12_normal, tahoma_12_bold,
    tahoma_13_normal, tahoma_13_bold, tahoma_14_bold, tahoma_15_normal, tahoma_15_bold, tahoma_16_bold,
    tahoma_21_normal, tahoma_24_normal, tahoma_28_normal, tahoma_40_normal;

// 0 once the texture fonts are made in the current context; 1 while text is drawn in
// bitmap fonts.
extern int text_fonts_loaded;

// Builds the textures from the atlases for the window's pixel ratio as gl_pixel_ratio
// gives it (2x pictures above a ratio of 1) and registers every font's glyphs. Returns 0.
int tex_font_init();
// The pixel ratio the textures and glyphs were made for (1 before any).
double tex_font_pixel_ratio();
// The glyph registrations of every font, without the textures (needs no GL context).
void tex_font_register_fonts();
// Deletes the textures (the context must be current).
void tex_font_release();
int tex_font_load_bitmap(int resource, int texture_a, int threshold_a, int texture_b, int threshold_b,
                         int texture_c, int threshold_c);
void tex_font_load_wipe_character_set(tex_font *font);
void tex_font_register_glyph(tex_font *font, int character, int x1, int y1, int x2, int y2, int baseline);
// Width in logical pixels of the formatted text (UTF-8); 0 for a null format.
int tex_font_get_string_width(const tex_font *font, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
// Draws the formatted text with its baseline at window position (x, y), logical pixels from
// the top-left corner of a window of the given logical size. Leaves depth testing on,
// blending and texturing off, and the model-view matrix selected and reset.
void tex_font_printf(const tex_font *font, int window_width, int window_height, float x, float y,
                     const char *format, ...) __attribute__((format(printf, 6, 7)));
void tex_font_start_glyph(const tex_font *font);
void tex_font_draw_glyph(const tex_font *font, int character, float x, float y);
