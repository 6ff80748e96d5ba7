// Glyph rendering shared by the atlas generator and the run-time glyphs: FreeType strokes
// hinted the way each size and cut reads best, and the soft dark halo around them, so a
// glyph made at run time looks like the atlases' glyphs at any pixel size.
#pragma once
#include <cstdint>
#include <vector>
#include <ft2build.h>
#include FT_FREETYPE_H

constexpr int TEXT_HALO_PEAK_CRISP = 190;   // halo next to a stroke on threshold-255 pages
constexpr int TEXT_HALO_PEAK_SOFT = 118;    // the same on threshold-128 pages (stays below 128)
constexpr double TEXT_HALO_CURVE = 1.5;     // fall-off exponent of the halo with distance
// The stroke threshold of a glyph's page: crisp strokes are 255, soft ones 128 to 255.
constexpr int TEXT_STROKE_CRISP = 255, TEXT_STROKE_SOFT = 128;

struct text_gray_image {
    int width = 0, height = 0;
    std::vector<uint8_t> value;
    void make(int w, int h)
    {
        width = w;
        height = h;
        value.assign(size_t(w) * size_t(h), 0);
    }
    uint8_t &at(int x, int y) { return value[size_t(y) * size_t(width) + size_t(x)]; }
    uint8_t at(int x, int y) const { return value[size_t(y) * size_t(width) + size_t(x)]; }
};

// One rendered glyph: stroke values (0 empty) with FreeType's placement relative to the pen.
struct text_glyph_ink {
    int left = 0, top = 0;   // pen origin to the bitmap's left column and top row (up positive)
    text_gray_image ink;
    int advance = 0;         // hinted advance in whole pixels
};

// Starts FreeType with the TrueType interpreter the glyphs are hinted with. 0 done.
int text_glyph_library_open(FT_Library *library);
// Renders code at an em height of pixels (a fractional size is rendered as it is) from face,
// the cut face_index (TEXT_FACE_*) chooses the hinting. Crisp glyphs are hinted monochrome
// strokes of 255; soft glyphs are anti-aliased, coverage c > 0 mapped into 128..255.
// 0 done; 1 FreeType error.
int text_glyph_render(FT_Face face, int face_index, double pixels, int code, bool soft, text_glyph_ink *out);
// The same for a glyph given by its index in face (a shaped glyph).
int text_glyph_render_index(FT_Face face, int face_index, double pixels, unsigned int glyph, bool soft,
                            text_glyph_ink *out);
// The placeholder box of a character no font has: a hollow rectangle of crisp strokes, as
// tall as capitals and half an em wide, standing on the baseline (advance 0.6 em).
void text_glyph_box(double pixels, text_glyph_ink *out);
// Adds the halo around the strokes of tile: every empty pixel within radius + 1 of a stroke
// pixel gets peak * (1 - (d - 1) / radius)^TEXT_HALO_CURVE, d the distance between centres.
void text_glyph_add_halo(text_gray_image &tile, double radius, int peak);
// Copies the strokes of g into tile with its pen origin at (origin_x, baseline).
void text_glyph_place_ink(text_gray_image &tile, const text_glyph_ink &g, int origin_x, int baseline);
