// The text module's built-in data: the glyph atlases and the navigation button pictures
// (made by tools/gen_text_atlas at build time, at 1x and 2x), the table of every glyph's
// place in the atlases, and the typefaces the bitmap fonts are made from.
#pragma once
#include <cstddef>
#include <cstdint>

// A 24-bit picture as the atlases are specified: rows bottom first, each pixel's bytes in
// the order blue, green, red, rows packed (width * 3 bytes).
struct text_bitmap {
    int width, height;
    const unsigned char *pixels;
};
// Picture number (139, 141 and any further atlas, 208, 210) at scale 1 or 2; a scale-2
// picture has twice the width and height with everything at doubled coordinates. Null
// when there is no such picture.
const text_bitmap *text_resource_bitmap(int number, int scale);

// One channel page of an atlas bitmap: the texture slot it becomes, the bitmap, the
// channel (0 blue, 1 green, 2 red) and the threshold at which a value counts as stroke.
struct text_atlas_page {
    int texture;
    int bitmap;
    int channel;
    int threshold;
};
extern const text_atlas_page text_atlas_pages[];
extern const int text_atlas_pages_total;

// One glyph registration, in logical (scale 1) pixels of its page, y from the top of the
// picture: font is the index into the font table of tex_font.h (TEX_FONT_*), code the
// code point (33..255), texture the page's slot.
struct text_glyph_entry {
    uint8_t font;
    uint8_t code;
    uint8_t texture;
    int16_t x1, y1, x2, y2, baseline;
};
extern const text_glyph_entry text_glyph_table[];
extern const int text_glyph_table_total;

// The typefaces, one TrueType file each: the narrow cut for text from 10 pixels up, and the
// wider cut below, where the narrow one's letters run together.
enum { TEXT_FACE_REGULAR, TEXT_FACE_BOLD, TEXT_FACE_SMALL_REGULAR, TEXT_FACE_SMALL_BOLD, TEXT_FACES };
constexpr int TEXT_FACE_SMALL_BELOW = 10;
constexpr int text_face_for(int bold, int pixels)
{
    return (bold ? 1 : 0) + (pixels < TEXT_FACE_SMALL_BELOW ? 2 : 0);
}
// The file of face (TEXT_FACE_*) and its size; null for another number.
const unsigned char *text_face_data(int face, size_t *size);
