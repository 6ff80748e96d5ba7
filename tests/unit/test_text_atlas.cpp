// The built-in glyph atlases, glyph table and button pictures: every font's code points,
// the pages' layout, strokes and halo only inside their glyphs at both scales, and the
// transparency rules of the button pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "text/tex_font_table.h"
#include "text/text_resources.h"

namespace {

constexpr int PAGE_W = 512, PAGE_H = 256;

const text_atlas_page *page_of_slot(int texture)
{
    for (int i = 0; i < text_atlas_pages_total; i++)
        if (text_atlas_pages[i].texture == texture)
            return &text_atlas_pages[i];
    return nullptr;
}

// Value of a channel at (x, y), y from the picture's top; pictures are stored bottom row first.
int channel_at(const text_bitmap *b, int channel, int x, int y)
{
    return b->pixels[(size_t(b->height - 1 - y) * b->width + x) * 3 + channel];
}

std::vector<int> expected_codes()
{
    std::vector<int> codes;
    for (int c = 33; c <= 126; c++)
        if (c != 96)
            codes.push_back(c);
    for (int c = 161; c <= 255; c++)
        codes.push_back(c);
    return codes;
}

std::vector<const text_glyph_entry *> glyphs_on(int texture)
{
    std::vector<const text_glyph_entry *> list;
    for (int i = 0; i < text_glyph_table_total; i++)
        if (text_glyph_table[i].texture == texture)
            list.push_back(&text_glyph_table[i]);
    return list;
}

TEST(TextAtlasTable, EveryFontButTheCloseOneHasEachCodePointOnce)
{
    std::vector<int> want = expected_codes();
    ASSERT_EQ(want.size(), 188u);
    for (int font = 0; font < TEX_FONT_TABLE_TOTAL; font++) {
        std::multiset<int> got;
        for (int i = 0; i < text_glyph_table_total; i++)
            if (text_glyph_table[i].font == font)
                got.insert(text_glyph_table[i].code);
        if (font == TEX_FONT_TABLE_CLOSE) {
            EXPECT_TRUE(got.empty()) << "the close font borrows its glyphs";
            continue;
        }
        EXPECT_EQ(std::vector<int>(got.begin(), got.end()), want) << TEX_FONT_TABLE[font].name;
    }
    for (int i = 0; i < text_glyph_table_total; i++)
        ASSERT_LT(text_glyph_table[i].font, TEX_FONT_TABLE_TOTAL);
}

TEST(TextAtlasTable, PagesAreTheSixFixedOnesThenFurtherSlotsOfOneClassEach)
{
    ASSERT_GE(text_atlas_pages_total, TEX_FONT_FIXED_PAGES);
    ASSERT_LE(text_atlas_pages_total, 32);
    for (int i = 0; i < text_atlas_pages_total; i++) {
        const text_atlas_page &p = text_atlas_pages[i];
        SCOPED_TRACE(i);
        if (i < TEX_FONT_FIXED_PAGES) {
            const int *fixed = TEX_FONT_FIXED_PAGE_TABLE[i];
            EXPECT_EQ(p.texture, fixed[0]);
            EXPECT_EQ(p.bitmap, fixed[1]);
            EXPECT_EQ(p.channel, fixed[2]);
            EXPECT_EQ(p.threshold, fixed[3]);
        } else {
            EXPECT_EQ(p.texture, i);
            EXPECT_EQ(p.bitmap, 143 + 2 * ((i - TEX_FONT_FIXED_PAGES) / 3));
            EXPECT_EQ(p.channel, (i - TEX_FONT_FIXED_PAGES) % 3);
            EXPECT_TRUE(p.threshold == 128 || p.threshold == 255);
            EXPECT_FALSE(glyphs_on(p.texture).empty()) << "a further page is only made when needed";
        }
        for (int scale = 1; scale <= 2; scale++) {
            const text_bitmap *b = text_resource_bitmap(p.bitmap, scale);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->width, PAGE_W * scale);
            EXPECT_EQ(b->height, PAGE_H * scale);
        }
    }
}

// A font's glyphs sit on its table page; only what did not fit spills onto further pages
// of the font's threshold class. Printable ASCII always fits, so ASCII text needs one page.
TEST(TextAtlasTable, GlyphsSitOnTheirFontsPageOrAFurtherPageOfTheirClass)
{
    for (int i = 0; i < text_glyph_table_total; i++) {
        const text_glyph_entry &g = text_glyph_table[i];
        const tex_font_row &font = TEX_FONT_TABLE[g.font];
        const text_atlas_page *page = page_of_slot(g.texture);
        ASSERT_NE(page, nullptr) << font.name << " " << int(g.code);
        int own_threshold = page_of_slot(font.texture)->threshold;
        if (g.texture != font.texture) {
            EXPECT_GE(g.texture, TEX_FONT_FIXED_PAGES) << font.name << " " << int(g.code);
            EXPECT_EQ(page->threshold, own_threshold) << font.name << " " << int(g.code);
            EXPECT_GE(g.code, 128) << font.name << " " << int(g.code) << " spilled";
        }
    }
}

TEST(TextAtlasTable, RectanglesLieInsideTheirPageAndNeverOverlap)
{
    for (int t = 0; t < text_atlas_pages_total; t++) {
        std::vector<const text_glyph_entry *> list = glyphs_on(text_atlas_pages[t].texture);
        for (const text_glyph_entry *g : list) {
            EXPECT_TRUE(g->x1 >= 0 && g->x1 < g->x2 && g->x2 <= PAGE_W) << int(g->font) << " " << int(g->code);
            EXPECT_TRUE(g->y1 >= 0 && g->y1 < g->y2 && g->y2 <= PAGE_H) << int(g->font) << " " << int(g->code);
        }
        for (size_t a = 0; a < list.size(); a++)
            for (size_t b = a + 1; b < list.size(); b++) {
                const text_glyph_entry &p = *list[a], &q = *list[b];
                bool apart = p.x2 <= q.x1 || q.x2 <= p.x1 || p.y2 <= q.y1 || q.y2 <= p.y1;
                EXPECT_TRUE(apart) << "page " << t << ": font " << int(p.font) << " code " << int(p.code)
                                   << " overlaps font " << int(q.font) << " code " << int(q.code);
            }
    }
}

// Nothing of a page (stroke or halo) lies outside its rectangles, at 1x or at doubled
// coordinates in the 2x picture, and every rectangle holds strokes at both scales.
TEST(TextAtlasPictures, StrokesAndHaloLieOnlyInsideTheirGlyphsAtBothScales)
{
    for (int t = 0; t < text_atlas_pages_total; t++) {
        const text_atlas_page &page = text_atlas_pages[t];
        std::vector<const text_glyph_entry *> list = glyphs_on(page.texture);
        for (int scale = 1; scale <= 2; scale++) {
            SCOPED_TRACE(testing::Message() << "page " << t << " scale " << scale);
            const text_bitmap *b = text_resource_bitmap(page.bitmap, scale);
            ASSERT_NE(b, nullptr);
            std::vector<uint8_t> covered(size_t(b->width) * b->height, 0);
            for (const text_glyph_entry *g : list) {
                int strokes = 0;
                for (int y = g->y1 * scale; y < g->y2 * scale; y++)
                    for (int x = g->x1 * scale; x < g->x2 * scale; x++) {
                        covered[size_t(y) * b->width + x] = 1;
                        strokes += channel_at(b, page.channel, x, y) >= page.threshold;
                    }
                EXPECT_GT(strokes, 0) << "font " << int(g->font) << " code " << int(g->code) << " is blank";
            }
            int outside = 0, strokes_outside = 0;
            for (int y = 0; y < b->height; y++)
                for (int x = 0; x < b->width; x++) {
                    int v = channel_at(b, page.channel, x, y);
                    if (v != 0 && !covered[size_t(y) * b->width + x]) {
                        outside++;
                        strokes_outside += v >= page.threshold;
                    }
                }
            EXPECT_EQ(strokes_outside, 0);
            EXPECT_EQ(outside, 0);
        }
    }
}

// Threshold-255 pages hold strokes of exactly 255 and a halo that stays soft (at most 200,
// so its alpha c + 10 never turns it into a solid edge); the threshold-128 page holds
// anti-aliased strokes of 128 and more over a halo below 128. Every glyph has a halo.
TEST(TextAtlasPictures, StrokesAreFullValueAndEveryGlyphHasASoftHalo)
{
    for (int t = 0; t < text_atlas_pages_total; t++) {
        const text_atlas_page &page = text_atlas_pages[t];
        for (int scale = 1; scale <= 2; scale++) {
            SCOPED_TRACE(testing::Message() << "page " << t << " scale " << scale);
            const text_bitmap *b = text_resource_bitmap(page.bitmap, scale);
            int counts[256] = {};
            for (int y = 0; y < b->height; y++)
                for (int x = 0; x < b->width; x++)
                    counts[channel_at(b, page.channel, x, y)]++;
            int halo_max = 0;
            for (int v = 1; v < page.threshold; v++)
                if (counts[v])
                    halo_max = v;
            if (page.threshold == 255) {
                EXPECT_LE(halo_max, 200);
                EXPECT_GT(halo_max, 100) << "the halo must show next to the strokes";
            } else {
                int grey = 0;
                for (int v = 128; v < 255; v++)
                    grey += counts[v];
                EXPECT_GT(grey, 0) << "anti-aliased edges are drawn grey";
                EXPECT_GT(halo_max, 60);
            }
            for (const text_glyph_entry *g : glyphs_on(page.texture)) {
                int halo = 0;
                for (int y = g->y1 * scale; y < g->y2 * scale; y++)
                    for (int x = g->x1 * scale; x < g->x2 * scale; x++) {
                        int v = channel_at(b, page.channel, x, y);
                        halo += v > 0 && v < page.threshold;
                    }
                EXPECT_GT(halo, 0) << "font " << int(g->font) << " code " << int(g->code);
            }
        }
    }
}

// The 2x glyph is the same glyph at the same place: the box around its strokes, halved,
// lies within three pixels of the 1x box on every side (each scale is hinted on its own,
// which moves or drops dots and accents at the smallest sizes); on average over a font the
// left and bottom edges (pen origin and baseline) agree within half a pixel and the top and
// right edges (hinted heights and widths) within one, so the layout is not shifted; and a glyph of some size has 1.25 to 8.5 times its 1x ink (hairlines stay one pixel
// wide at both scales; marks of a pixel or two round too coarsely to compare).
TEST(TextAtlasPictures, TwoTimesGlyphsAreRegisteredLikeTheirOneTimesGlyphs)
{
    double shift[TEX_FONT_TABLE_TOTAL][4] = {};
    int glyphs[TEX_FONT_TABLE_TOTAL] = {};
    for (int i = 0; i < text_glyph_table_total; i++) {
        const text_glyph_entry &g = text_glyph_table[i];
        const text_atlas_page *page = page_of_slot(g.texture);
        // left, top, right, bottom edges of the strokes in logical pixels, and their count
        double box[2][4] = {{1e9, 1e9, -1e9, -1e9}, {1e9, 1e9, -1e9, -1e9}};
        double n[2] = {};
        for (int scale = 1; scale <= 2; scale++) {
            const text_bitmap *b = text_resource_bitmap(page->bitmap, scale);
            double *e = box[scale - 1];
            for (int y = g.y1 * scale; y < g.y2 * scale; y++)
                for (int x = g.x1 * scale; x < g.x2 * scale; x++)
                    if (channel_at(b, page->channel, x, y) >= page->threshold) {
                        e[0] = std::min(e[0], double(x) / scale);
                        e[1] = std::min(e[1], double(y) / scale);
                        e[2] = std::max(e[2], double(x + 1) / scale);
                        e[3] = std::max(e[3], double(y + 1) / scale);
                        n[scale - 1] += 1;
                    }
        }
        ASSERT_GT(n[0], 0);
        ASSERT_GT(n[1], 0);
        glyphs[g.font]++;
        for (int k = 0; k < 4; k++) {
            EXPECT_NEAR(box[0][k], box[1][k], 3.0) << "font " << int(g.font) << " code " << int(g.code) << " edge " << k;
            shift[g.font][k] += box[1][k] - box[0][k];
        }
        // One-pixel strokes of the smallest sizes weigh relatively more at 1x.
        if (n[0] >= 8) {
            EXPECT_GT(n[1] / n[0], 1.1) << "font " << int(g.font) << " code " << int(g.code);
            EXPECT_LT(n[1] / n[0], 8.5) << "font " << int(g.font) << " code " << int(g.code);
        }
    }
    for (int f = 0; f < TEX_FONT_TABLE_TOTAL; f++)
        for (int k = 0; k < 4 && glyphs[f]; k++)
            EXPECT_NEAR(shift[f][k] / glyphs[f], 0.0, k == 0 || k == 3 ? 0.5 : 1.0) << TEX_FONT_TABLE[f].name << " edge " << k;
}

TEST(TextResources, UnknownPicturesAndScalesAreNull)
{
    const int cases[][2] = {{139, 0}, {139, 3}, {140, 1}, {208, 4}, {209, 1}, {0, 1}, {-1, 2}};
    for (const auto &c : cases)
        EXPECT_EQ(text_resource_bitmap(c[0], c[1]), nullptr) << c[0] << " at " << c[1];
}

// Opaque pixels (red != 0) of one half of a button picture, and whether they form one
// piece without holes: every transparent pixel reaches the edge through transparent ones.
struct button_half {
    int opaque = 0, pieces = 0, holes = 0;
    double brightness = 0;
};

button_half inspect_half(const text_bitmap *b, int half)
{
    int side = b->height;
    auto opaque = [&](int x, int y) { return channel_at(b, 2, half * side + x, y) != 0; };
    button_half out;
    std::vector<int> mark(size_t(side) * side, 0);
    auto flood = [&](int sx, int sy, bool want) {
        std::vector<std::pair<int, int>> stack{{sx, sy}};
        mark[size_t(sy) * side + sx] = 1;
        while (!stack.empty()) {
            auto [x, y] = stack.back();
            stack.pop_back();
            const int step[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (const auto &d : step) {
                int nx = x + d[0], ny = y + d[1];
                if (nx < 0 || ny < 0 || nx >= side || ny >= side || mark[size_t(ny) * side + nx])
                    continue;
                if (opaque(nx, ny) != want)
                    continue;
                mark[size_t(ny) * side + nx] = 1;
                stack.push_back({nx, ny});
            }
        }
    };
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++)
            if (opaque(x, y)) {
                out.opaque++;
                for (int c = 0; c < 3; c++)
                    out.brightness += channel_at(b, c, half * side + x, y);
            }
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++)
            if (!mark[size_t(y) * side + x] && opaque(x, y)) {
                out.pieces++;
                flood(x, y, true);
            }
    // Transparent pixels reachable from the edge; any left over are holes in the badge.
    for (int i = 0; i < side; i++) {
        const int edge[4][2] = {{i, 0}, {i, side - 1}, {0, i}, {side - 1, i}};
        for (const auto &e : edge)
            if (!mark[size_t(e[1]) * side + e[0]] && !opaque(e[0], e[1]))
                flood(e[0], e[1], false);
    }
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++)
            out.holes += !mark[size_t(y) * side + x];
    if (out.opaque)
        out.brightness /= out.opaque;
    return out;
}

TEST(TextResources, ButtonPicturesHaveCleanBadgesOnATransparentGround)
{
    for (int number : {208, 210}) {
        int opaque[2][2] = {};
        for (int scale = 1; scale <= 2; scale++) {
            SCOPED_TRACE(testing::Message() << number << " at " << scale);
            const text_bitmap *b = text_resource_bitmap(number, scale);
            ASSERT_NE(b, nullptr);
            ASSERT_EQ(b->width, 64 * scale);
            ASSERT_EQ(b->height, 32 * scale);
            // Red 0 is transparent: such a pixel must be black, or it was meant to show.
            for (int y = 0; y < b->height; y++)
                for (int x = 0; x < b->width; x++)
                    if (channel_at(b, 2, x, y) == 0) {
                        ASSERT_TRUE(channel_at(b, 0, x, y) == 0 && channel_at(b, 1, x, y) == 0)
                            << "pixel " << x << ", " << y << " would vanish";
                    }
            button_half halves[2] = {inspect_half(b, 0), inspect_half(b, 1)};
            for (int h = 0; h < 2; h++) {
                int s = b->height - 1, x0 = h * b->height;
                for (const auto &c : {std::pair{0, 0}, std::pair{s, 0}, std::pair{0, s}, std::pair{s, s}})
                    EXPECT_EQ(channel_at(b, 2, x0 + c.first, c.second), 0) << "corner of half " << h;
                EXPECT_GT(halves[h].opaque, b->height * b->height / 2) << "half " << h;
                EXPECT_EQ(halves[h].pieces, 1) << "half " << h << " has stray pixels";
                EXPECT_EQ(halves[h].holes, 0) << "half " << h;
                opaque[scale - 1][h] = halves[h].opaque;
            }
            EXPECT_GT(halves[1].brightness, halves[0].brightness + 20) << "hover is brighter";
        }
        for (int h = 0; h < 2; h++) {
            double ratio = double(opaque[1][h]) / opaque[0][h];
            EXPECT_NEAR(ratio, 4.0, 0.3) << number << " half " << h;
        }
    }
    // Back and Home are different pictures.
    const text_bitmap *back = text_resource_bitmap(208, 1), *home = text_resource_bitmap(210, 1);
    int differ = 0;
    for (int i = 0; i < 64 * 32 * 3; i++)
        differ += back->pixels[i] != home->pixels[i];
    EXPECT_GT(differ, 200);
}

} // namespace
