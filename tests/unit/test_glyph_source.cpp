// The run-time glyph source against the atlases made at build time: a glyph asked for at
// twice a font's size is, value for value, the glyph of the 2x atlas (same strokes, same
// halo); at a fractional size it has strokes and a halo of the same kinds; a code point
// the face has no glyph for is refused.
#include "text/glyph_render.h"
#include "text/glyph_source.h"
#include "text/tex_font.h"
#include "text/tex_font_table.h"
#include "text/text_resources.h"
#include <gtest/gtest.h>

namespace {

const text_glyph_entry *table_entry(int font, int code)
{
    for (int i = 0; i < text_glyph_table_total; i++)
        if (text_glyph_table[i].font == font && text_glyph_table[i].code == code)
            return &text_glyph_table[i];
    return nullptr;
}

const text_atlas_page *page_of_slot(int texture)
{
    for (int i = 0; i < text_atlas_pages_total; i++)
        if (text_atlas_pages[i].texture == texture)
            return &text_atlas_pages[i];
    return nullptr;
}

text_glyph_request request_for(int font, double scale)
{
    const tex_font_row &row = TEX_FONT_TABLE[font];
    return {text_face_for(row.bold, row.size), row.size * scale, tex_font_row_soft(row), row.margin / 2.0 * scale};
}

int tile_at(const text_glyph_tile &t, int x, int y)
{
    if (x < 0 || y < 0 || x >= t.width || y >= t.height)
        return 0;
    return t.value[(size_t)y * (size_t)t.width + (size_t)x];
}

struct glyph_case { int font; int code; };

const glyph_case glyph_cases[] = {
    {TEX_FONT_7_NORMAL, 'a'},  {TEX_FONT_9_BOLD, 'M'},     {TEX_FONT_12_BOLD, 'A'},
    {TEX_FONT_13_NORMAL, 'g'}, {TEX_FONT_15_NORMAL, 0xE9}, {TEX_FONT_21_NORMAL, '%'},
    {TEX_FONT_40_NORMAL, 'R'},   // the anti-aliased title font
};

TEST(GlyphSource, TwiceTheSizeIsTheTwoTimesAtlasGlyph)
{
    for (const glyph_case &c : glyph_cases) {
        SCOPED_TRACE(testing::Message() << TEX_FONT_TABLE[c.font].name << " U+" << std::hex << c.code);
        const text_glyph_entry *e = table_entry(c.font, c.code);
        ASSERT_NE(e, nullptr);
        const text_atlas_page *page = page_of_slot(e->texture);
        ASSERT_NE(page, nullptr);
        const text_bitmap *b = text_resource_bitmap(page->bitmap, 2);
        ASSERT_NE(b, nullptr);
        const text_glyph_request request = request_for(c.font, 2.0);
        text_glyph_tile tile;
        ASSERT_EQ(text_glyph_source_get(&request, c.code, &tile), 0);
        EXPECT_EQ(tile.threshold, request.soft ? TEXT_STROKE_SOFT : TEXT_STROKE_CRISP);
        // The pen origin in the atlas: the rectangle's left edge plus the font's origin.
        int pen_x = 2 * (e->x1 + tex_font_pen_origin(TEX_FONT_TABLE[c.font])), pen_y = 2 * e->baseline;
        int differ = 0, stroke = 0;
        for (int ay = 2 * e->y1; ay < 2 * e->y2; ay++)
            for (int ax = 2 * e->x1; ax < 2 * e->x2; ax++) {
                int atlas = b->pixels[((size_t)(b->height - 1 - ay) * (size_t)b->width + (size_t)ax) * 3 + (size_t)page->channel];
                int made = tile_at(tile, ax - pen_x - tile.left, ay - pen_y - tile.top);
                differ += atlas != made;
                stroke += atlas >= page->threshold;
            }
        EXPECT_EQ(differ, 0);
        EXPECT_GT(stroke, 10);
    }
}

TEST(GlyphSource, FractionalSizesHaveStrokesAndAHalo)
{
    for (double scale : {1.25, 1.5, 3.0})
        for (const glyph_case &c : glyph_cases) {
            SCOPED_TRACE(testing::Message() << TEX_FONT_TABLE[c.font].name << " at " << scale);
            const text_glyph_request request = request_for(c.font, scale);
            text_glyph_tile tile;
            ASSERT_EQ(text_glyph_source_get(&request, c.code, &tile), 0);
            int stroke = 0, halo = 0, peak = request.soft ? TEXT_HALO_PEAK_SOFT : TEXT_HALO_PEAK_CRISP;
            for (int v : tile.value) {
                stroke += v >= tile.threshold;
                halo += v > 0 && v < tile.threshold;
                EXPECT_TRUE(v == 0 || v >= tile.threshold || v <= peak) << v;
            }
            EXPECT_GT(stroke, 5);
            EXPECT_GT(halo, stroke / 2);
            // Larger than the ink at the font's own size, about as the scale says.
            EXPECT_GE(tile.height, (int)(TEX_FONT_TABLE[c.font].size * scale * 0.5));
            EXPECT_GT(tile.advance, 0);
        }
}

TEST(GlyphSource, RefusesWhatTheFaceHasNoGlyphFor)
{
    const text_glyph_request request = request_for(TEX_FONT_12_NORMAL, 1.5);
    text_glyph_tile tile;
    for (int32_t code : {0x4E00, 0x10FFFF, 0, -1}) {
        EXPECT_EQ(text_glyph_source_get(&request, code, &tile), 1) << code;
        EXPECT_TRUE(tile.value.empty());
    }
    const text_glyph_request no_face = {TEXT_FACES, 12, false, 3};
    EXPECT_EQ(text_glyph_source_get(&no_face, 'A', &tile), 1);
    text_glyph_source_release();
    EXPECT_EQ(text_glyph_source_get(&request, 'A', &tile), 0);   // opened again when asked
    text_glyph_source_release();
}

} // namespace
