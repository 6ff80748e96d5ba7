// Text beyond Latin-1 for both font kinds: which face draws each character (the built-in
// faces first, then a system font fontconfig finds for it, else a placeholder box), HarfBuzz
// shaping of each run, and a simple bidi ordering, so a text becomes glyphs in visual order.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include <ft2build.h>
#include FT_FREETYPE_H

// A glyph's source: a Latin-1 code point the font draws with its own glyphs, the placeholder
// box of a character no font has, or a face number from 0 (see text_shape_face).
constexpr int TEXT_SHAPE_ATLAS = -1;
constexpr int TEXT_SHAPE_BOX = -2;

struct text_shaped_glyph {
    int source;          // TEXT_SHAPE_ATLAS, TEXT_SHAPE_BOX or a face number
    uint32_t id;         // the code point (atlas) or the glyph index in its face (0 for a box)
    int32_t advance;     // 1/64 device pixels; atlas glyphs take the font's own advance
    int32_t x_offset;    // 1/64 device pixels from the pen, y up
    int32_t y_offset;
    uint8_t spaced;      // 1 when the font's letter spacing follows: the end of a cluster of
                         // a script whose letters stand apart (not after joined letters)
};

// 1 when every character of the text is a Latin-1 code point (or malformed) that no
// combining mark follows: the fonts draw it with their own glyphs alone, as always.
int text_shape_latin1_only(const char *text, size_t length);

// The glyphs of the text for built-in face `face` (TEXT_FACE_*; the weight of the fallback
// fonts follows it) at an em height of pixels device pixels, in visual order left to
// right. Kept between calls: the result stays valid until the cache is emptied, which
// happens only in text_shape_release or when it grows past its bound (never during the
// caller's use of one result).
const std::vector<text_shaped_glyph> &text_shape(int face, double pixels, const char *text, size_t length);

// The FreeType face of a face number (open while the module is), and the built-in face
// (TEXT_FACE_*) it is, or -1 for a system font.
FT_Face text_shape_face(int source);
int text_shape_builtin(int source);

// Closes every face and forgets every text.
void text_shape_release();

// Where the fallback fonts come from: fontconfig unless a test turns it off (then a
// character the built-in faces lack draws its box).
extern int text_shape_use_system_fonts;
