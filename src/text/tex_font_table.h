// The table of texture fonts: size in pixels, weight, the atlas page (texture slot) each
// font's glyphs are packed into, and the spacing and margin of its advances. Shared by the
// fonts and by the atlas generator, so the two can never disagree.
#pragma once

struct tex_font_row {
    const char *name;
    int size;
    int bold;
    int texture;
    float spacing;
    float margin;
};

// Fonts from this size up are anti-aliased (soft); smaller ones are crisp monochrome strokes.
constexpr int TEX_FONT_SOFT_FROM = 40;
constexpr bool tex_font_row_soft(const tex_font_row &row) { return row.size >= TEX_FONT_SOFT_FROM; }
// The pen origin's distance from a glyph rectangle's left edge at 1x, before the rectangle
// is widened for ink that would be cut.
constexpr int tex_font_pen_origin(const tex_font_row &row) { return int(row.margin / 2.0f); }

constexpr int TEX_FONT_TABLE_TOTAL = 21;
// tahoma_9_close (index 3) has no glyphs of its own: it uses tahoma_9_normal's.
constexpr int TEX_FONT_TABLE_CLOSE = 3;
constexpr int TEX_FONT_TABLE_CLOSE_SOURCE = 2;

constexpr tex_font_row TEX_FONT_TABLE[TEX_FONT_TABLE_TOTAL] = {
    {"tahoma_7_normal", 7, 0, 4, 0.9f, 4.5f},   {"tahoma_8_normal", 8, 0, 3, 1.0f, 5.0f},
    {"tahoma_9_normal", 9, 0, 3, 1.0f, 6.0f},   {"tahoma_9_close", 9, 0, 3, 0.5f, 6.0f},
    {"tahoma_9_bold", 9, 1, 2, 1.0f, 6.0f},     {"tahoma_10_normal", 10, 0, 1, 1.0f, 6.0f},
    {"tahoma_10_bold", 10, 1, 2, 1.0f, 6.0f},   {"tahoma_11_normal", 11, 0, 2, 1.0f, 6.0f},
    {"tahoma_11_bold", 11, 1, 2, 1.0f, 6.0f},   {"tahoma_12_normal", 12, 0, 4, 1.0f, 6.0f},
    {"tahoma_12_bold", 12, 1, 2, 1.0f, 6.0f},   {"tahoma_13_normal", 13, 0, 4, 1.0f, 6.0f},
    {"tahoma_13_bold", 13, 1, 1, 1.0f, 6.0f},   {"tahoma_14_bold", 14, 1, 1, 1.0f, 6.0f},
    {"tahoma_15_normal", 15, 0, 5, 1.0f, 6.0f}, {"tahoma_15_bold", 15, 1, 1, 1.0f, 6.0f},
    {"tahoma_16_bold", 16, 1, 3, 1.0f, 6.0f},   {"tahoma_21_normal", 21, 0, 3, 1.0f, 6.0f},
    {"tahoma_24_normal", 24, 0, 4, 1.0f, 6.0f}, {"tahoma_28_normal", 28, 0, 5, 1.0f, 6.0f},
    {"tahoma_40_normal", 40, 0, 0, 4.0f, 8.0f},
};

// The six channel pages of the two atlas bitmaps every font table places its fonts on:
// texture slot, bitmap, channel (0 blue, 1 green, 2 red), stroke threshold.
constexpr int TEX_FONT_FIXED_PAGES = 6;
constexpr int TEX_FONT_FIXED_PAGE_TABLE[TEX_FONT_FIXED_PAGES][4] = {
    {0, 139, 0, 128}, {1, 139, 1, 255}, {2, 139, 2, 255},
    {3, 141, 0, 255}, {4, 141, 1, 255}, {5, 141, 2, 255},
};
