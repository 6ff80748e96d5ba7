// Glyph atlas generator: renders the texture fonts' glyphs with FreeType as white strokes
// with a soft dark halo (text/glyph_render, which the run-time glyphs share), packs them
// into the channel pages of 24-bit atlas pictures (at 1x and 2x), draws the navigation
// button pictures and writes the glyph table compiled in.
//
//   gen_text_atlas REGULAR.ttf BOLD.ttf OUT_FOLDER [--preview PREVIEW_FOLDER]
//
// Writes into OUT_FOLDER: picture_<number>_<scale>.raw (rows bottom first, bytes blue, green,
// red, packed), text_pictures.inc (the list of pictures) and text_glyph_table.cpp. The output
// depends only on the typefaces: the same bytes on every run. With --preview it also writes
// PPM previews of every page and of sample text on a dark and a bright floor.
//
// Sections: typeface rendering; glyph layout and halo; packing; buttons; output; preview.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "support/safe_file.h"
#include "text/glyph_render.h"
#include "text/tex_font_table.h"
#include "text/text_resources.h"

namespace {

constexpr int ATLAS_WIDTH = 512;
constexpr int ATLAS_HEIGHT = 256;
constexpr int ATLAS_GUTTER = 1;        // blank pixels between rectangles and at the page edges
constexpr int ATLAS_FIRST_EXTRA = 143; // further atlas pictures: 143, 145, ...
constexpr int ATLAS_TEXTURES_MAX = 32; // texture slots the fonts may use
constexpr int BUTTON_WIDTH = 64, BUTTON_HEIGHT = 32;

using gray_image = text_gray_image;

struct rgb_image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb; // red, green, blue per pixel, rows top first
    void make(int w, int h)
    {
        width = w;
        height = h;
        rgb.assign(size_t(w) * h * 3, 0);
    }
    uint8_t *at(int x, int y) { return &rgb[(size_t(y) * width + x) * 3]; }
};

// ---------------------------------------------------------------------------------------
// Typeface rendering

FT_Library gen_library;
FT_Face gen_faces[TEXT_FACES];

int gen_open_faces(char *const paths[TEXT_FACES])
{
    if (text_glyph_library_open(&gen_library))
        return 1;
    for (int f = 0; f < TEXT_FACES; f++)
        if (FT_New_Face(gen_library, paths[f], 0, &gen_faces[f])) {
            fprintf(stderr, "gen_text_atlas: cannot open the typeface %s\n", paths[f]);
            return 1;
        }
    return 0;
}

// ---------------------------------------------------------------------------------------
// Glyph layout and halo

// The code points every font carries: printable ASCII but the grave accent, then Latin-1.
std::vector<int> gen_code_points()
{
    std::vector<int> codes;
    for (int c = 33; c <= 126; c++)
        if (c != 96)
            codes.push_back(c);
    for (int c = 161; c <= 255; c++)
        codes.push_back(c);
    return codes;
}

bool gen_font_is_soft(int font) { return tex_font_row_soft(TEX_FONT_TABLE[font]); }

struct atlas_glyph {
    int font, code;
    bool soft;
    int width, height; // the rectangle at 1x
    int ascent;        // rows from the rectangle's top to the baseline at 1x
    gray_image tile[2];// the rectangle's contents at 1x and 2x
    int page = -1, x = 0, y = 0;
};

int ceil_half(int v) { return v >= 0 ? (v + 1) / 2 : -((-v) / 2); }

// Lays one glyph out. The rectangle is round(advance + margin - spacing) wide, so drawing
// advances by width + spacing - margin = the hinted advance; the pen origin sits margin / 2
// inside it. It is widened only where the ink of either scale would be cut (the halo may be
// cut at the sides) and is as tall as the ink plus halo of both scales.
int gen_layout_glyph(int font, int code, atlas_glyph *out)
{
    const tex_font_row &font_row = TEX_FONT_TABLE[font];
    bool soft = gen_font_is_soft(font);
    text_glyph_ink ink[2];
    int face = text_face_for(font_row.bold, font_row.size);
    for (int s = 0; s < 2; s++)
        // Both scales from the face of the font's own size, so the 2x glyph is the same design.
        if (text_glyph_render(gen_faces[face], face, font_row.size * (s + 1), code, soft, &ink[s])) {
            fprintf(stderr, "gen_text_atlas: cannot render U+%04X at %d px\n", code, font_row.size * (s + 1));
            return 1;
        }
    double radius = font_row.margin / 2.0;
    int reach[2] = {int(std::ceil(radius)), int(std::ceil(2.0 * radius))};
    int origin = tex_font_pen_origin(font_row);
    int width = int(std::lround(ink[0].advance + font_row.margin - font_row.spacing));

    // Ink columns relative to the rectangle's left edge, at each scale.
    int left1 = origin + ink[0].left, left2 = 2 * origin + ink[1].left;
    int grow_left = std::max({0, -left1, ceil_half(-left2)});
    origin += grow_left;
    width += grow_left;
    int right1 = origin + ink[0].left + ink[0].ink.width;
    int right2 = 2 * origin + ink[1].left + ink[1].ink.width;
    width += std::max({0, right1 - width, ceil_half(right2 - 2 * width)});

    int above = std::max(ink[0].top + reach[0], ceil_half(ink[1].top + reach[1]));
    int below = std::max(ink[0].ink.height - ink[0].top + reach[0],
                         ceil_half(ink[1].ink.height - ink[1].top + reach[1]));

    out->font = font;
    out->code = code;
    out->soft = soft;
    out->width = width;
    out->height = above + below;
    out->ascent = above;
    for (int s = 0; s < 2; s++) {
        int k = s + 1;
        gray_image &tile = out->tile[s];
        tile.make(width * k, out->height * k);
        text_glyph_place_ink(tile, ink[s], origin * k, above * k);
        text_glyph_add_halo(tile, radius * k, soft ? TEXT_HALO_PEAK_SOFT : TEXT_HALO_PEAK_CRISP);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// Packing

struct atlas_page {
    int texture, bitmap, channel, threshold;
    struct shelf {
        int y, height, x;
    };
    std::vector<shelf> shelves;
    int glyphs = 0;
    long area = 0;
};

std::vector<atlas_page> gen_pages;

// First fit into the page's rows of rectangles; opens a new row when none has room.
bool gen_page_place(atlas_page &page, atlas_glyph &g, int page_index)
{
    for (auto &row : page.shelves)
        if (g.height <= row.height && row.x + g.width + ATLAS_GUTTER <= ATLAS_WIDTH) {
            g.x = row.x;
            g.y = row.y;
            row.x += g.width + ATLAS_GUTTER;
            g.page = page_index;
            page.glyphs++;
            page.area += long(g.width) * g.height;
            return true;
        }
    int y = page.shelves.empty() ? ATLAS_GUTTER : page.shelves.back().y + page.shelves.back().height + ATLAS_GUTTER;
    if (y + g.height + ATLAS_GUTTER > ATLAS_HEIGHT || g.width + 2 * ATLAS_GUTTER > ATLAS_WIDTH)
        return false;
    page.shelves.push_back({y, g.height, ATLAS_GUTTER});
    return gen_page_place(page, g, page_index);
}

// Tallest first, then widest, then font and code: a fixed order, so the packing is too.
void gen_sort_for_packing(std::vector<atlas_glyph *> &list)
{
    std::stable_sort(list.begin(), list.end(), [](const atlas_glyph *a, const atlas_glyph *b) {
        if (a->height != b->height)
            return a->height > b->height;
        if (a->width != b->width)
            return a->width > b->width;
        if (a->font != b->font)
            return a->font < b->font;
        return a->code < b->code;
    });
}

// Packs every glyph: first each font's printable ASCII onto its table page, then its Latin-1
// letters; what does not fit goes to further pages holding one threshold class each.
int gen_pack(std::vector<atlas_glyph> &glyphs)
{
    for (int i = 0; i < TEX_FONT_FIXED_PAGES; i++) {
        const int *p = TEX_FONT_FIXED_PAGE_TABLE[i];
        gen_pages.push_back({p[0], p[1], p[2], p[3], {}, 0, 0});
    }
    std::vector<atlas_glyph *> spill;
    for (int phase = 0; phase < 2; phase++)
        for (int page = 0; page < TEX_FONT_FIXED_PAGES; page++) {
            std::vector<atlas_glyph *> list;
            for (auto &g : glyphs)
                if (TEX_FONT_TABLE[g.font].texture == page && (g.code < 128) == (phase == 0))
                    list.push_back(&g);
            gen_sort_for_packing(list);
            for (atlas_glyph *g : list)
                if (!gen_page_place(gen_pages[page], *g, page))
                    spill.push_back(g);
        }
    for (int soft = 0; soft < 2; soft++) {
        std::vector<atlas_glyph *> list;
        for (atlas_glyph *g : spill)
            if (g->soft == (soft == 1))
                list.push_back(g);
        gen_sort_for_packing(list);
        int first = int(gen_pages.size()); // this class's pages start here
        for (atlas_glyph *g : list) {
            bool placed = false;
            for (int p = first; p < int(gen_pages.size()) && !placed; p++)
                placed = gen_page_place(gen_pages[p], *g, p);
            if (placed)
                continue;
            int slot = int(gen_pages.size());
            if (slot >= ATLAS_TEXTURES_MAX) {
                fprintf(stderr, "gen_text_atlas: the glyphs need more than %d pages\n", ATLAS_TEXTURES_MAX);
                return 1;
            }
            int extra = slot - TEX_FONT_FIXED_PAGES;
            gen_pages.push_back({slot, ATLAS_FIRST_EXTRA + 2 * (extra / 3), extra % 3, soft ? 128 : 255, {}, 0, 0});
            if (!gen_page_place(gen_pages.back(), *g, slot)) {
                fprintf(stderr, "gen_text_atlas: U+%04X of font %d is larger than a page\n", g->code, g->font);
                return 1;
            }
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// Buttons

struct colour {
    double r, g, b;
};

colour mix(colour a, colour b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

bool inside_triangle(double px, double py, const double *t)
{
    auto side = [&](int i, int j) {
        return (t[2 * j] - t[2 * i]) * (py - t[2 * i + 1]) - (t[2 * j + 1] - t[2 * i + 1]) * (px - t[2 * i]);
    };
    double a = side(0, 1), b = side(1, 2), c = side(2, 0);
    return (a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0);
}

bool inside_box(double px, double py, double x1, double y1, double x2, double y2)
{
    return px >= x1 && px <= x2 && py >= y1 && py <= y2;
}

// The symbol's shape in the badge's 32 x 32 logical square: 1 white symbol, 0 badge.
bool button_symbol(int number, double x, double y)
{
    if (number == 208) { // Back: an arrow pointing left
        const double head[6] = {6.5, 16.0, 15.5, 7.5, 15.5, 24.5};
        return inside_triangle(x, y, head) || inside_box(x, y, 14.5, 12.75, 25.0, 19.25);
    }
    // Home: a house with a pitched roof, a chimney and a door
    const double roof[6] = {16.0, 6.0, 5.0, 16.5, 27.0, 16.5};
    bool house = inside_triangle(x, y, roof) || inside_box(x, y, 8.5, 15.5, 23.5, 25.5) ||
                 inside_box(x, y, 20.0, 7.5, 23.0, 13.0);
    bool door = inside_box(x, y, 14.0, 19.0, 18.0, 25.6);
    return house && !door;
}

// The colour of one sample of the badge at logical (x, y) of its square; hover brightens
// the face and lights the symbol.
colour button_sample(int number, bool hover, double x, double y, double outer)
{
    const double cx = 16.0, cy = 16.0, rim = 1.6;
    double d = std::hypot(x - cx, y - cy);
    colour rim_colour = hover ? colour{40, 78, 150} : colour{18, 36, 92};
    if (d >= outer - rim)
        return rim_colour;
    colour top = hover ? colour{150, 215, 255} : colour{92, 160, 236};
    colour bottom = hover ? colour{40, 120, 225} : colour{16, 62, 158};
    double t = std::clamp((y - (cy - outer)) / (2 * outer), 0.0, 1.0);
    colour c = mix(top, bottom, t);
    // Gloss: a soft bright ellipse over the upper half.
    double gx = (x - cx) / (outer * 0.78), gy = (y - (cy - outer * 0.42)) / (outer * 0.5);
    double g = 1.0 - (gx * gx + gy * gy);
    if (g > 0)
        c = mix(c, colour{255, 255, 255}, std::min(1.0, g * 1.6) * (hover ? 0.5 : 0.38));
    // A lighter ring inside the rim when hovered: the badge glows.
    if (hover) {
        double ring = 1.0 - std::fabs(d - (outer - rim - 1.6)) / 1.6;
        if (ring > 0)
            c = mix(c, colour{200, 240, 255}, ring * 0.6);
    }
    if (button_symbol(number, x, y))
        return hover ? colour{255, 255, 236} : colour{250, 250, 250};
    // A dark shadow below and right of the symbol keeps it legible on the gloss.
    if (button_symbol(number, x - 0.9, y - 0.9))
        return mix(c, colour{10, 25, 70}, 0.55);
    return c;
}

// One button picture: normal badge on the left half, hovered badge on the right, black
// (red 0) around them. A pixel is opaque when its centre lies inside the badge, so the
// outline has no blended dark fringe; inside, 4 x 4 samples smooth the edges.
rgb_image gen_button(int number, int scale)
{
    rgb_image img;
    img.make(BUTTON_WIDTH * scale, BUTTON_HEIGHT * scale);
    const double outer = 15.0;
    const int samples = 4;
    for (int half = 0; half < 2; half++)
        for (int py = 0; py < BUTTON_HEIGHT * scale; py++)
            for (int px = 0; px < BUTTON_HEIGHT * scale; px++) {
                double cx = (px + 0.5) / scale, cy = (py + 0.5) / scale;
                if (std::hypot(cx - 16.0, cy - 16.0) >= outer)
                    continue;
                colour sum{0, 0, 0};
                for (int sy = 0; sy < samples; sy++)
                    for (int sx = 0; sx < samples; sx++) {
                        double x = (px + (sx + 0.5) / samples) / scale, y = (py + (sy + 0.5) / samples) / scale;
                        colour c = button_sample(number, half == 1, x, y, outer);
                        sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                    }
                double n = samples * samples;
                uint8_t *out = img.at(half * BUTTON_HEIGHT * scale + px, py);
                // Every shown pixel keeps red >= 1: red 0 is what the loader makes transparent.
                out[0] = uint8_t(std::clamp(std::lround(sum.r / n), 1L, 255L));
                out[1] = uint8_t(std::clamp(std::lround(sum.g / n), 0L, 255L));
                out[2] = uint8_t(std::clamp(std::lround(sum.b / n), 0L, 255L));
            }
    return img;
}

// ---------------------------------------------------------------------------------------
// Output

std::string gen_out_folder;

int gen_write(const std::string &name, const std::string &bytes)
{
    std::string path = gen_out_folder + "/" + name;
    if (safe_file_write(path.c_str(), bytes.data(), bytes.size())) {
        fprintf(stderr, "gen_text_atlas: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}

// The picture in the resource layout: rows bottom first, bytes blue, green, red.
std::string gen_raw(const rgb_image &img)
{
    std::string bytes(size_t(img.width) * img.height * 3, '\0');
    for (int y = 0; y < img.height; y++)
        for (int x = 0; x < img.width; x++) {
            const uint8_t *p = &img.rgb[(size_t(y) * img.width + x) * 3];
            char *q = &bytes[(size_t(img.height - 1 - y) * img.width + x) * 3];
            q[0] = char(p[2]);
            q[1] = char(p[1]);
            q[2] = char(p[0]);
        }
    return bytes;
}

// Atlas picture number at scale: each of its channels is one page.
rgb_image gen_atlas_picture(const std::vector<atlas_glyph> &glyphs, int bitmap, int scale)
{
    rgb_image img;
    img.make(ATLAS_WIDTH * scale, ATLAS_HEIGHT * scale);
    for (const auto &g : glyphs) {
        const atlas_page &page = gen_pages[g.page];
        if (page.bitmap != bitmap)
            continue;
        const gray_image &tile = g.tile[scale - 1];
        int rgb_index = 2 - page.channel; // channel 0 is blue, stored last of red-green-blue
        for (int y = 0; y < tile.height; y++)
            for (int x = 0; x < tile.width; x++)
                img.at(g.x * scale + x, g.y * scale + y)[rgb_index] = tile.at(x, y);
    }
    return img;
}

std::vector<int> gen_atlas_bitmaps()
{
    std::vector<int> list;
    for (const auto &p : gen_pages)
        if (std::find(list.begin(), list.end(), p.bitmap) == list.end())
            list.push_back(p.bitmap);
    return list;
}

std::string gen_glyph_table_source(const std::vector<atlas_glyph> &glyphs)
{
    std::string s;
    char line[160];
    s += "// The atlas pages and every glyph's rectangle and baseline row, made by\n";
    s += "// tools/gen_text_atlas together with the atlas pictures.\n";
    s += "#include \"text/text_resources.h\"\n\n";
    s += "// texture slot, bitmap, channel (0 blue, 1 green, 2 red), threshold\n";
    s += "const text_atlas_page text_atlas_pages[] = {\n";
    for (const auto &p : gen_pages) {
        snprintf(line, sizeof line, "    {%d, %d, %d, %d},\n", p.texture, p.bitmap, p.channel, p.threshold);
        s += line;
    }
    snprintf(line, sizeof line, "};\nconst int text_atlas_pages_total = %d;\n\n", int(gen_pages.size()));
    s += line;
    s += "// font, code, texture, x1, y1, x2, y2, baseline\n";
    s += "const text_glyph_entry text_glyph_table[] = {\n";
    for (const auto &g : glyphs) {
        snprintf(line, sizeof line, "    {%d, %d, %d, %d, %d, %d, %d, %d},\n", g.font, g.code,
                 gen_pages[g.page].texture, g.x, g.y, g.x + g.width, g.y + g.height, g.y + g.ascent);
        s += line;
    }
    snprintf(line, sizeof line, "};\nconst int text_glyph_table_total = %d;\n", int(glyphs.size()));
    s += line;
    return s;
}

// ---------------------------------------------------------------------------------------
// Preview

// A page as the texture loader makes it (stroke at or above threshold white-grey and opaque,
// below it black with alpha c + 10), laid over a dark and a bright floor, one above the other.
rgb_image preview_page(const rgb_image &atlas, int channel, int threshold)
{
    rgb_image img;
    img.make(atlas.width, atlas.height * 2);
    const int floors[2][3] = {{38, 44, 58}, {214, 210, 196}};
    for (int f = 0; f < 2; f++)
        for (int y = 0; y < atlas.height; y++)
            for (int x = 0; x < atlas.width; x++) {
                int c = const_cast<rgb_image &>(atlas).at(x, y)[2 - channel];
                uint8_t *out = img.at(x, f * atlas.height + y);
                for (int k = 0; k < 3; k++) {
                    int floor = floors[f][k];
                    if (c >= threshold)
                        out[k] = uint8_t(c);
                    else if (c > 0)
                        out[k] = uint8_t(floor * (255 - std::min(255, c + 10)) / 255);
                    else
                        out[k] = uint8_t(floor);
                }
            }
    return img;
}

int write_ppm(const std::string &path, const rgb_image &img)
{
    std::string bytes = "P6\n" + std::to_string(img.width) + " " + std::to_string(img.height) + "\n255\n";
    bytes.append(reinterpret_cast<const char *>(img.rgb.data()), img.rgb.size());
    return safe_file_write(path.c_str(), bytes.data(), bytes.size());
}

// Sample lines in every font, laid out as the text module draws them: the pen advances by
// width + spacing - margin, a space like an "i".
rgb_image preview_text(const std::vector<atlas_glyph> &glyphs, int scale, int floor_grey)
{
    const char *sample = "Caf\xe9 M\xfcller \xa3" "5 Quick brown fox jumps: ZAP 0123456789 (Wij) [ok]";
    rgb_image img;
    int line_height = 0;
    for (int f = 0; f < TEX_FONT_TABLE_TOTAL; f++)
        line_height += TEX_FONT_TABLE[f].size * 3 / 2 + 6;
    img.make(900 * scale, line_height * scale);
    for (auto &v : img.rgb)
        v = uint8_t(floor_grey);
    std::vector<rgb_image> atlases;
    std::vector<int> bitmaps = gen_atlas_bitmaps();
    for (int b : bitmaps)
        atlases.push_back(gen_atlas_picture(glyphs, b, scale));
    int base = 0;
    for (int f = 0; f < TEX_FONT_TABLE_TOTAL; f++) {
        int source = f == TEX_FONT_TABLE_CLOSE ? TEX_FONT_TABLE_CLOSE_SOURCE : f;
        const tex_font_row &row = TEX_FONT_TABLE[f];
        base += row.size * 3 / 2 + 6;
        auto find = [&](int code) -> const atlas_glyph * {
            for (const auto &g : glyphs)
                if (g.font == source && g.code == code)
                    return &g;
            return nullptr;
        };
        const atlas_glyph *space = find('i');
        double pen = 6;
        for (const char *p = sample; *p; p++) {
            const atlas_glyph *g = find(uint8_t(*p));
            if (!g) {
                pen += space->width + row.spacing - row.margin;
                continue;
            }
            const atlas_page &page = gen_pages[g->page];
            rgb_image &atlas = atlases[std::find(bitmaps.begin(), bitmaps.end(), page.bitmap) - bitmaps.begin()];
            int x0 = int(std::lround(pen)) * scale, y0 = (base - g->ascent) * scale;
            for (int y = 0; y < g->height * scale; y++)
                for (int x = 0; x < g->width * scale; x++) {
                    int c = atlas.at(g->x * scale + x, g->y * scale + y)[2 - page.channel];
                    int tx = x0 + x, ty = y0 + y;
                    if (c == 0 || tx >= img.width || ty >= img.height || ty < 0)
                        continue;
                    uint8_t *out = img.at(tx, ty);
                    for (int k = 0; k < 3; k++) {
                        int src = c >= page.threshold ? c : 0;
                        int alpha = c >= page.threshold ? 255 : std::min(255, c + 10);
                        out[k] = uint8_t((src * alpha + out[k] * (255 - alpha)) / 255);
                    }
                }
            pen += g->width + row.spacing - row.margin;
        }
    }
    return img;
}

int gen_previews(const std::string &folder, const std::vector<atlas_glyph> &glyphs)
{
    int failed = 0;
    std::vector<int> bitmaps = gen_atlas_bitmaps();
    for (int scale = 1; scale <= 2; scale++) {
        std::vector<rgb_image> atlases;
        for (int b : bitmaps)
            atlases.push_back(gen_atlas_picture(glyphs, b, scale));
        for (const auto &p : gen_pages) {
            const rgb_image &atlas = atlases[std::find(bitmaps.begin(), bitmaps.end(), p.bitmap) - bitmaps.begin()];
            std::string name = folder + "/page_" + std::to_string(p.texture) + "_" + std::to_string(scale) + ".ppm";
            failed |= write_ppm(name, preview_page(atlas, p.channel, p.threshold));
        }
        for (int floor = 0; floor < 2; floor++) {
            std::string name = folder + "/text_" + (floor ? "bright_" : "dark_") + std::to_string(scale) + ".ppm";
            failed |= write_ppm(name, preview_text(glyphs, scale, floor ? 214 : 38));
        }
        for (int number : {208, 210}) {
            rgb_image b = gen_button(number, scale);
            rgb_image shown;
            shown.make(b.width, b.height * 2);
            for (int f = 0; f < 2; f++)
                for (int y = 0; y < b.height; y++)
                    for (int x = 0; x < b.width; x++) {
                        uint8_t *src = b.at(x, y), *out = shown.at(x, f * b.height + y);
                        for (int k = 0; k < 3; k++)
                            out[k] = src[0] ? src[k] : uint8_t(f ? 214 : 38);
                    }
            failed |= write_ppm(folder + "/button_" + std::to_string(number) + "_" + std::to_string(scale) + ".ppm", shown);
        }
    }
    return failed;
}

void gen_print_summary(const std::vector<atlas_glyph> &glyphs)
{
    for (const auto &p : gen_pages) {
        int rows_end = p.shelves.empty() ? 0 : p.shelves.back().y + p.shelves.back().height;
        printf("page %2d  bitmap %d %-5s threshold %3d  %4d glyphs  rows to %3d of %d  %3ld%% covered  fonts:",
               p.texture, p.bitmap, p.channel == 0 ? "blue" : p.channel == 1 ? "green" : "red", p.threshold,
               p.glyphs, rows_end, ATLAS_HEIGHT, p.area * 100 / (ATLAS_WIDTH * ATLAS_HEIGHT));
        for (int f = 0; f < TEX_FONT_TABLE_TOTAL; f++) {
            int n = 0;
            for (const auto &g : glyphs)
                n += g.font == f && gen_pages[g.page].texture == p.texture;
            if (n)
                printf(" %s (%d)", TEX_FONT_TABLE[f].name, n);
        }
        printf("\n");
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 6 && !(argc == 8 && strcmp(argv[6], "--preview") == 0)) {
        fprintf(stderr, "usage: gen_text_atlas REGULAR.ttf BOLD.ttf SMALL_REGULAR.ttf SMALL_BOLD.ttf OUT_FOLDER"
                        " [--preview FOLDER]\n");
        return 2;
    }
    gen_out_folder = argv[5];
    mkdir(argv[5], 0777); // an existing folder is fine; a failed write says what is wrong
    if (argc == 8)
        mkdir(argv[7], 0777);
    if (gen_open_faces(argv + 1))
        return 1;

    std::vector<atlas_glyph> glyphs;
    std::vector<int> codes = gen_code_points();
    for (int font = 0; font < TEX_FONT_TABLE_TOTAL; font++) {
        if (font == TEX_FONT_TABLE_CLOSE)
            continue; // shares tahoma_9_normal's glyphs
        for (int code : codes) {
            glyphs.emplace_back();
            if (gen_layout_glyph(font, code, &glyphs.back()))
                return 1;
        }
    }
    if (gen_pack(glyphs))
        return 1;

    std::string list = "// Every built-in picture of the text module: number, scale, width, height, file.\n";
    int failed = 0;
    for (int bitmap : gen_atlas_bitmaps())
        for (int scale = 1; scale <= 2; scale++) {
            std::string name = "picture_" + std::to_string(bitmap) + "_" + std::to_string(scale) + ".raw";
            failed |= gen_write(name, gen_raw(gen_atlas_picture(glyphs, bitmap, scale)));
            list += "TEXT_PICTURE(" + std::to_string(bitmap) + ", " + std::to_string(scale) + ", " +
                    std::to_string(ATLAS_WIDTH * scale) + ", " + std::to_string(ATLAS_HEIGHT * scale) + ", \"" +
                    name + "\")\n";
        }
    for (int number : {208, 210})
        for (int scale = 1; scale <= 2; scale++) {
            std::string name = "picture_" + std::to_string(number) + "_" + std::to_string(scale) + ".raw";
            failed |= gen_write(name, gen_raw(gen_button(number, scale)));
            list += "TEXT_PICTURE(" + std::to_string(number) + ", " + std::to_string(scale) + ", " +
                    std::to_string(BUTTON_WIDTH * scale) + ", " + std::to_string(BUTTON_HEIGHT * scale) + ", \"" +
                    name + "\")\n";
        }
    failed |= gen_write("text_pictures.inc", list);
    failed |= gen_write("text_glyph_table.cpp", gen_glyph_table_source(glyphs));
    if (failed)
        return 1;
    gen_print_summary(glyphs);
    if (argc == 8 && gen_previews(argv[7], glyphs)) {
        fprintf(stderr, "gen_text_atlas: cannot write the previews into %s\n", argv[7]);
        return 1;
    }
    return 0;
}
