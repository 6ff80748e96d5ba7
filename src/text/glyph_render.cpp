// Glyph rendering with FreeType and the halo around the strokes (see glyph_render.h): the
// one place that decides how a glyph of the texture fonts looks, for the atlases made at
// build time and for the glyphs made at run time alike.
#include "text/glyph_render.h"
#include "text/text_resources.h"
#include FT_DRIVER_H
#include FT_MODULE_H
#include <algorithm>
#include <cmath>

int text_glyph_library_open(FT_Library *library)
{
    if (FT_Init_FreeType(library))
        return 1;
    // The classic TrueType interpreter hints both directions: with monochrome rendering
    // the stems snap to whole pixels (the smallest size uses it, see text_glyph_render).
    FT_UInt interpreter = TT_INTERPRETER_VERSION_35;
    FT_Property_Set(*library, "truetype", "interpreter-version", &interpreter);
    return 0;
}

// Whole pixel sizes are set as pixel sizes; others as a character size of 1/64 pixels.
static int text_glyph_set_size(FT_Face face, double pixels)
{
    if (pixels == std::floor(pixels))
        return FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels)) != 0;
    return FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(pixels * 64.0)), 72, 72) != 0;
}

// Renders glyph index glyph at pixels em height with the given load flags.
// With coverage, a monochrome glyph is made from its anti-aliased rendering instead: pixels
// of at least half the highest coverage become strokes.
static int text_glyph_render_with(FT_Face face, double pixels, FT_UInt glyph, FT_Int32 flags, bool soft,
                                  text_glyph_ink *out, bool coverage = false)
{
    if (text_glyph_set_size(face, pixels))
        return 1;
    if (FT_Load_Glyph(face, glyph, flags))
        return 1;
    if (FT_Render_Glyph(face->glyph, soft || coverage ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO))
        return 1;
    const FT_Bitmap &bm = face->glyph->bitmap;
    int pitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
    int highest = 0;
    for (int y = 0; y < int(bm.rows) && bm.pixel_mode == FT_PIXEL_MODE_GRAY; y++)
        for (int x = 0; x < int(bm.width); x++)
            highest = std::max(highest, int(bm.buffer[size_t(y) * pitch + x]));
    out->left = face->glyph->bitmap_left;
    out->top = face->glyph->bitmap_top;
    out->advance = int(face->glyph->advance.x >> 6);
    out->ink.make(int(bm.width), int(bm.rows));
    for (int y = 0; y < int(bm.rows); y++) {
        const unsigned char *row = bm.buffer + size_t(y) * pitch;
        for (int x = 0; x < int(bm.width); x++) {
            uint8_t v = 0;
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                v = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            else if (coverage)
                v = row[x] > 0 && 2 * row[x] >= highest ? 255 : 0;
            else if (row[x])
                v = uint8_t(128 + (row[x] * 127 + 127) / 255);
            out->ink.at(x, y) = v;
        }
    }
    return 0;
}

static bool text_glyph_is_blank(const text_gray_image &ink)
{
    return std::all_of(ink.value.begin(), ink.value.end(), [](uint8_t v) { return v == 0; });
}

// Fonts below 10 pixels come from the wider cut, whose own instructions keep them legible.
// Condensed DejaVu's own hinting instructions break up letters from 8 to 16 pixels (dots
// merge into stems, counters close); FreeType's auto-hinter keeps them apart there, but
// above it squashes dots and accents to a row, where the instructions do well. At 7 pixels
// the instructions space the letters best, but the rasteriser drops marks thinner than a
// pixel: a glyph left blank (period, colon) is made from its anti-aliased coverage instead.
// The anti-aliased title font is hinted lightly (vertically only), which keeps its shapes.
int text_glyph_render(FT_Face face, int face_index, double pixels, int code, bool soft, text_glyph_ink *out)
{
    return text_glyph_render_index(face, face_index, pixels, FT_Get_Char_Index(face, FT_ULong(code)), soft, out);
}

int text_glyph_render_index(FT_Face face, int face_index, double pixels, unsigned int glyph, bool soft,
                            text_glyph_ink *out)
{
    if (soft)
        return text_glyph_render_with(face, pixels, glyph, FT_LOAD_TARGET_LIGHT, true, out);
    FT_Int32 mono = FT_LOAD_TARGET_MONO, autohinted = FT_LOAD_TARGET_MONO | FT_LOAD_FORCE_AUTOHINT;
    // The wider cut's own instructions do well at every size it is used at.
    bool narrow = face_index == TEXT_FACE_REGULAR || face_index == TEXT_FACE_BOLD;
    bool auto_size = narrow && pixels >= 8 && pixels <= 16;
    if (text_glyph_render_with(face, pixels, glyph, auto_size ? autohinted : mono, false, out))
        return 1;
    if (text_glyph_is_blank(out->ink))
        return text_glyph_render_with(face, pixels, glyph, mono, false, out, true);
    return 0;
}

void text_glyph_add_halo(text_gray_image &tile, double radius, int peak)
{
    int reach = int(std::ceil(radius));
    std::vector<int> nearest(tile.value.size(), 1 << 30);
    auto stroke = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < tile.width && y < tile.height && tile.at(x, y) != 0;
    };
    for (int y = 0; y < tile.height; y++)
        for (int x = 0; x < tile.width; x++) {
            if (!stroke(x, y))
                continue;
            bool edge = false; // only strokes beside an empty pixel can be the nearest one
            for (int dy = -1; dy <= 1 && !edge; dy++)
                for (int dx = -1; dx <= 1; dx++)
                    if (!stroke(x + dx, y + dy)) {
                        edge = true;
                        break;
                    }
            if (!edge)
                continue;
            for (int dy = -reach; dy <= reach; dy++)
                for (int dx = -reach; dx <= reach; dx++) {
                    int qx = x + dx, qy = y + dy;
                    if (qx < 0 || qy < 0 || qx >= tile.width || qy >= tile.height)
                        continue;
                    int &d2 = nearest[size_t(qy) * tile.width + qx];
                    d2 = std::min(d2, dx * dx + dy * dy);
                }
        }
    for (size_t i = 0; i < tile.value.size(); i++) {
        if (tile.value[i] != 0 || nearest[i] == 1 << 30)
            continue;
        double t = (std::sqrt(double(nearest[i])) - 1.0) / radius;
        if (t >= 1.0)
            continue;
        long v = std::lround(peak * std::pow(1.0 - t, TEXT_HALO_CURVE));
        tile.value[i] = uint8_t(std::clamp(v, 0L, long(peak)));
    }
}

void text_glyph_place_ink(text_gray_image &tile, const text_glyph_ink &g, int origin_x, int baseline)
{
    for (int y = 0; y < g.ink.height; y++)
        for (int x = 0; x < g.ink.width; x++) {
            int tx = origin_x + g.left + x, ty = baseline - g.top + y;
            if (g.ink.at(x, y))
                tile.at(tx, ty) = g.ink.at(x, y);
        }
}

void text_glyph_box(double pixels, text_glyph_ink *out)
{
    int width = std::max(3, int(std::lround(pixels * 0.5)));
    int height = std::max(4, int(std::lround(pixels * 0.7)));
    int stroke = std::max(1, int(std::lround(pixels / 14.0)));
    out->left = std::max(1, int(std::lround(pixels * 0.05)));
    out->top = height;
    out->advance = int(std::lround(pixels * 0.6));
    out->ink.make(width, height);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            if (x < stroke || y < stroke || x >= width - stroke || y >= height - stroke)
                out->ink.at(x, y) = 255;
}
