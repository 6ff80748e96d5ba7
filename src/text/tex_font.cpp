// Texture fonts: the atlas pages become textures, each font registers its glyphs from the
// generated glyph table, and text is measured and drawn glyph by glyph in window pixels.
// Text is UTF-8; code points up to U+00FF index the glyph tables directly, every other
// character is shaped (text_shape) and its glyphs rendered when a text first needs them.
#include "text/tex_font.h"
#include "text/tex_font_batch.h"
#include "text/glyph_source.h"
#include "text/text_shape.h"
#include "text/text_cache.h"
#include "text/text_resources.h"
#include "gl/vorn_gl.h"
#include "support/utf8.h"
#include <GL/gl.h>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <unordered_map>
#include <vector>

unsigned int tex_font_textures[TEX_FONT_TEXTURES_MAX];
int tex_font_textures_total;
int text_fonts_loaded = 1;

tex_font tahoma_7_normal, tahoma_8_normal, tahoma_9_normal, tahoma_9_close, tahoma_9_bold, tahoma_10_normal,
    tahoma_10_bold, tahoma_11_normal, tahoma_11_bold, tahoma_12_normal, tahoma_12_bold, tahoma_13_normal,
    tahoma_13_bold, tahoma_14_bold, tahoma_15_normal, tahoma_15_bold, tahoma_16_bold, tahoma_21_normal,
    tahoma_24_normal, tahoma_28_normal, tahoma_40_normal;

tex_font *const tex_font_records[TEX_FONT_TOTAL] = {
    &tahoma_7_normal,  &tahoma_8_normal,  &tahoma_9_normal,  &tahoma_9_close,   &tahoma_9_bold,
    &tahoma_10_normal, &tahoma_10_bold,   &tahoma_11_normal, &tahoma_11_bold,   &tahoma_12_normal,
    &tahoma_12_bold,   &tahoma_13_normal, &tahoma_13_bold,   &tahoma_14_bold,   &tahoma_15_normal,
    &tahoma_15_bold,   &tahoma_16_bold,   &tahoma_21_normal, &tahoma_24_normal, &tahoma_28_normal,
    &tahoma_40_normal,
};

static float tex_font_specular[4] = {0, 0, 0, 1};
static float tex_font_emission[4] = {0, 0, 0, 1};

// Longest formatted text, in bytes; formatting keeps a few bytes more, so a cut can see the
// whole character the limit falls into.
constexpr int TEX_FONT_TEXT_MAX = 267;
constexpr int TEX_FONT_FORMAT_BUFFER = TEX_FONT_TEXT_MAX + 5;
// The page size every glyph rectangle is given in, whatever the scale of the picture.
constexpr float TEX_FONT_PAGE_WIDTH = 512.0f, TEX_FONT_PAGE_HEIGHT = 256.0f;

// ---- building ---------------------------------------------------------------------------

// The texels of every page, kept so texts can be composed into the text cache.
struct tex_font_page_copy {
    int width, height;
    std::vector<unsigned char> rgba;
};
static tex_font_page_copy tex_font_pages[TEX_FONT_TEXTURES_MAX];

static void tex_font_page_keep(int texture, int width, int height, std::vector<unsigned char> rgba)
{
    tex_font_pages[texture] = {width, height, std::move(rgba)};
}

// The pixel ratio the pages and glyphs are made for: set when they are made, so drawing
// always reads the pages at the scale they have, whatever the window's ratio is meanwhile.
static double tex_font_ratio = 1.0;

double tex_font_pixel_ratio()
{
    return tex_font_ratio;
}

// 1 when the glyphs are made at run time: at a ratio the atlases were not made for.
static int tex_font_runtime;

// Pictures drawn at twice the resolution above a pixel ratio of 1, so text stays crisp.
static int tex_font_picture_scale()
{
    return tex_font_ratio > 1.0 ? 2 : 1;
}

// Texels of the glyph pages per logical pixel: the positions of glyphs are kept on this
// grid, so each texel falls on one device pixel.
static double tex_font_texels()
{
    return tex_font_runtime ? tex_font_ratio : tex_font_picture_scale();
}

// A logical position on the texel grid.
static int tex_font_device(float logical)
{
    return (int)lround((double)logical * tex_font_texels());
}

static const text_bitmap *tex_font_bitmap(int resource)
{
    const text_bitmap *b = text_resource_bitmap(resource, tex_font_picture_scale());
    return b ? b : text_resource_bitmap(resource, 1);
}

// One channel of a bitmap as an RGBA texture: values at or above the threshold are stroke
// (grey to white, opaque), lower values a dark fringe whose opacity follows the value.
static void tex_font_texel(int c, int threshold, unsigned char *out)
{
    if (c >= threshold) {
        out[0] = out[1] = out[2] = (unsigned char)c;
        out[3] = 255;
    } else {
        out[0] = out[1] = out[2] = 0;
        out[3] = (unsigned char)(c == 0 ? 0 : (c + 10 > 255 ? 255 : c + 10));
    }
}

static void tex_font_load_channel(const text_bitmap *b, int channel, int texture, int threshold)
{
    if (texture < 0 || texture >= TEX_FONT_TEXTURES_MAX)
        return;
    size_t count = (size_t)b->width * (size_t)b->height;
    std::vector<unsigned char> rgba(count * 4);
    for (size_t i = 0; i < count; i++)
        tex_font_texel(b->pixels[i * 3 + (size_t)channel], threshold, &rgba[i * 4]);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGenTextures(1, &tex_font_textures[texture]);
    glBindTexture(GL_TEXTURE_2D, tex_font_textures[texture]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, b->width, b->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, (GLuint)bound);
    if (texture + 1 > tex_font_textures_total)
        tex_font_textures_total = texture + 1;
    tex_font_page_keep(texture, b->width, b->height, std::move(rgba));
}

int tex_font_load_bitmap(int resource, int texture_a, int threshold_a, int texture_b, int threshold_b,
                         int texture_c, int threshold_c)
{
    const text_bitmap *b = tex_font_bitmap(resource);
    if (!b)
        return 1;
    tex_font_load_channel(b, 0, texture_a, threshold_a);
    tex_font_load_channel(b, 1, texture_b, threshold_b);
    tex_font_load_channel(b, 2, texture_c, threshold_c);
    return 0;
}

void tex_font_load_wipe_character_set(tex_font *font)
{
    for (tex_font_glyph &g : font->glyphs)
        g.code = 0;
    font->texture = 0;
}

void tex_font_register_glyph(tex_font *font, int character, int x1, int y1, int x2, int y2, int baseline)
{
    if (character <= 0 || character >= TEX_FONT_GLYPHS)
        return;
    tex_font_glyph *g = &font->glyphs[character];
    g->code = (uint8_t)character;
    g->texture = font->texture;
    g->x1 = x1;
    g->y1 = y1;
    g->x2 = x2;
    g->y2 = y2;
    g->s1 = (float)x1 / TEX_FONT_PAGE_WIDTH;
    g->t1 = (float)y1 / TEX_FONT_PAGE_HEIGHT;
    g->s2 = (float)x2 / TEX_FONT_PAGE_WIDTH;
    g->t2 = (float)y2 / TEX_FONT_PAGE_HEIGHT;
    g->ascent = (float)(baseline - y1);
    g->width = (float)(x2 - x1);
    g->height = (float)(y2 - y1);
    int scale = tex_font_picture_scale();
    g->texel_left = 0;
    g->texel_top = (y1 - baseline) * scale;
    g->texel_width = (x2 - x1) * scale;
    g->texel_height = (y2 - y1) * scale;
    g->texel_x = x1 * scale;
    g->texel_y = y1 * scale;
}

// Registers every glyph the table gives the font at index `source`.
static void tex_font_register_table(tex_font *font, int source)
{
    for (int i = 0; i < text_glyph_table_total; i++) {
        const text_glyph_entry *e = &text_glyph_table[i];
        if (e->font != source)
            continue;
        tex_font_register_glyph(font, e->code, e->x1, e->y1, e->x2, e->y2, e->baseline);
        font->glyphs[e->code].texture = e->texture;
    }
}

// Pages beyond the six fixed ones hold the glyphs that did not fit their font's page.
static void tex_font_load_extra_pages()
{
    for (int i = 0; i < text_atlas_pages_total; i++) {
        const text_atlas_page *p = &text_atlas_pages[i];
        if (p->texture < TEX_FONT_FIXED_PAGES)
            continue;
        if (const text_bitmap *b = tex_font_bitmap(p->bitmap))
            tex_font_load_channel(b, p->channel, p->texture, p->threshold);
    }
}

void tex_font_register_fonts()
{
    for (int f = 0; f < TEX_FONT_TOTAL; f++) {
        tex_font *font = tex_font_records[f];
        const tex_font_row *row = &TEX_FONT_TABLE[f];
        tex_font_load_wipe_character_set(font);
        font->texture = row->texture;
        font->spacing = row->spacing;
        font->margin = row->margin;
        tex_font_register_table(font, f == TEX_FONT_TABLE_CLOSE ? TEX_FONT_TABLE_CLOSE_SOURCE : f);
    }
}

// ---- glyphs made at run time ------------------------------------------------------------

// At a ratio the atlases were not made for (1.25, 1.5, 3), each glyph is rendered at that
// scale by the glyph source when a text first needs it, and packed into pages of its own:
// rows of glyphs filled left to right, a new page when one is full.
constexpr int TEX_FONT_RUNTIME_PAGE = 1024;     // texels square
constexpr int TEX_FONT_UNMADE = -1;             // the texture of a glyph not rendered yet
constexpr int TEX_FONT_NOWHERE = TEX_FONT_TEXTURES_MAX;   // rendered, but draws nothing
static int tex_font_runtime_page = -1;          // the page being filled
static int tex_font_runtime_x, tex_font_runtime_y, tex_font_runtime_row;

static int tex_font_runtime_new_page()
{
    if (tex_font_textures_total >= TEX_FONT_TEXTURES_MAX)
        return 1;
    int slot = tex_font_textures_total++;
    std::vector<unsigned char> rgba((size_t)TEX_FONT_RUNTIME_PAGE * TEX_FONT_RUNTIME_PAGE * 4, 0);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGenTextures(1, &tex_font_textures[slot]);
    glBindTexture(GL_TEXTURE_2D, tex_font_textures[slot]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, TEX_FONT_RUNTIME_PAGE, TEX_FONT_RUNTIME_PAGE, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, (GLuint)bound);
    tex_font_page_keep(slot, TEX_FONT_RUNTIME_PAGE, TEX_FONT_RUNTIME_PAGE, std::move(rgba));
    tex_font_runtime_page = slot;
    tex_font_runtime_x = tex_font_runtime_y = tex_font_runtime_row = 0;
    return 0;
}

// A place of width x height texels (with a clear texel after it on both axes); 1 when the
// pages are all used.
static int tex_font_runtime_place(int width, int height, int *slot, int *x, int *y)
{
    if (width + 1 > TEX_FONT_RUNTIME_PAGE || height + 1 > TEX_FONT_RUNTIME_PAGE)
        return 1;
    if (tex_font_runtime_page >= 0 && tex_font_runtime_x + width + 1 > TEX_FONT_RUNTIME_PAGE) {
        tex_font_runtime_y += tex_font_runtime_row;
        tex_font_runtime_x = tex_font_runtime_row = 0;
    }
    if ((tex_font_runtime_page < 0 || tex_font_runtime_y + height + 1 > TEX_FONT_RUNTIME_PAGE) &&
        tex_font_runtime_new_page() != 0)
        return 1;
    *slot = tex_font_runtime_page;
    *x = tex_font_runtime_x;
    *y = tex_font_runtime_y;
    tex_font_runtime_x += width + 1;
    tex_font_runtime_row = std::max(tex_font_runtime_row, height + 1);
    return 0;
}

// Copies a tile into its page (texels kept and uploaded, rows stored bottom first).
static void tex_font_runtime_upload(int slot, int x, int y, const text_glyph_tile *tile)
{
    tex_font_page_copy *page = &tex_font_pages[slot];
    std::vector<unsigned char> rgba((size_t)tile->width * (size_t)tile->height * 4);
    for (int row = 0; row < tile->height; row++) {
        unsigned char *out = &rgba[(size_t)(tile->height - 1 - row) * (size_t)tile->width * 4];
        for (int col = 0; col < tile->width; col++)
            tex_font_texel(tile->value[(size_t)row * (size_t)tile->width + (size_t)col], tile->threshold, out + col * 4);
    }
    int bottom = page->height - y - tile->height;
    for (int row = 0; row < tile->height; row++)
        memcpy(&page->rgba[((size_t)(bottom + row) * (size_t)page->width + (size_t)x) * 4],
               &rgba[(size_t)row * (size_t)tile->width * 4], (size_t)tile->width * 4);
    GLint bound = 0, alignment = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, tex_font_textures[slot]);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, bottom, tile->width, tile->height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, (GLuint)bound);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

static void tex_font_runtime_keep(const tex_font_row *row, double texels, const text_glyph_tile *tile,
                                  tex_font_glyph *g);

// Renders one registered glyph of the font in table row `row_index` at the fonts' ratio.
static void tex_font_runtime_make(int row_index, tex_font_glyph *g)
{
    const tex_font_row *row = &TEX_FONT_TABLE[row_index];
    const text_glyph_request request = {text_face_for(row->bold, row->size), row->size * tex_font_ratio,
                                        tex_font_row_soft(*row), row->margin / 2.0 * tex_font_ratio};
    text_glyph_tile tile;
    if (text_glyph_source_get(&request, g->code, &tile) != 0)
        tile = text_glyph_tile{};
    tex_font_runtime_keep(row, tex_font_ratio, &tile, g);
}

// Places a rendered tile in the run-time pages and points the glyph at it, its ink where
// the atlases put it: the pen origin the rectangle's pen origin inside. An empty tile, or
// no room, leaves a glyph that draws nothing.
static void tex_font_runtime_keep(const tex_font_row *row, double texels, const text_glyph_tile *tile_in,
                                  tex_font_glyph *g)
{
    const text_glyph_tile &tile = *tile_in;
    g->texture = TEX_FONT_NOWHERE;
    g->texel_width = g->texel_height = 0;
    int slot, x, y;
    if (tile.width <= 0 || tile.height <= 0 || tex_font_runtime_place(tile.width, tile.height, &slot, &x, &y) != 0)
        return;
    tex_font_runtime_upload(slot, x, y, &tile);
    g->texture = slot;
    g->texel_left = (int)lround(tex_font_pen_origin(*row) * texels) + tile.left;
    g->texel_top = tile.top;
    g->texel_width = tile.width;
    g->texel_height = tile.height;
    g->texel_x = x;
    g->texel_y = y;
    g->s1 = (float)x / TEX_FONT_RUNTIME_PAGE;
    g->t1 = (float)y / TEX_FONT_RUNTIME_PAGE;
    g->s2 = (float)(x + tile.width) / TEX_FONT_RUNTIME_PAGE;
    g->t2 = (float)(y + tile.height) / TEX_FONT_RUNTIME_PAGE;
}

// The glyph drawn for a code point, or null when it draws nothing and advances like a space.
static const tex_font_glyph *tex_font_glyph_for(const tex_font *font, int32_t code_point);

// The font's row of the font table, or -1.
static int tex_font_row_of(const tex_font *font)
{
    for (int f = 0; f < TEX_FONT_TOTAL; f++)
        if (tex_font_records[f] == font)
            return f;
    return -1;
}

// Makes the glyph of the code point when it is not rendered yet (outside glBegin and glEnd:
// it uploads).
static void tex_font_make_glyph(const tex_font *font, int row_index, int32_t code_point)
{
    const tex_font_glyph *g = tex_font_glyph_for(font, code_point);
    if (g && g->texture == TEX_FONT_UNMADE && row_index >= 0)
        tex_font_runtime_make(row_index, const_cast<tex_font_glyph *>(g));
}

// ---- shaped glyphs ----------------------------------------------------------------------

// Glyphs of characters beyond Latin-1, by font row, face and glyph index, rendered with the
// same halo into the run-time pages when a text first needs them. Emptied with the pages.
static std::unordered_map<uint64_t, tex_font_glyph> tex_font_shaped;

static uint64_t tex_font_shaped_key(int row_index, const text_shaped_glyph &s)
{
    return ((uint64_t)(unsigned)row_index << 40) | ((uint64_t)(unsigned)(s.source + 2) << 32) | s.id;
}

static const tex_font_glyph *tex_font_shaped_find(int row_index, const text_shaped_glyph &s)
{
    auto found = tex_font_shaped.find(tex_font_shaped_key(row_index, s));
    return found == tex_font_shaped.end() ? nullptr : &found->second;
}

static void tex_font_shaped_make(int row_index, const text_shaped_glyph &s)
{
    uint64_t key = tex_font_shaped_key(row_index, s);
    if (tex_font_shaped.count(key))
        return;
    const tex_font_row *row = &TEX_FONT_TABLE[row_index];
    double texels = tex_font_texels();
    const text_glyph_request request = {text_shape_builtin(s.source), row->size * texels, tex_font_row_soft(*row),
                                        row->margin / 2.0 * texels};
    text_glyph_tile tile;
    text_glyph_source_shaped(&request, s.source == TEXT_SHAPE_BOX ? nullptr : text_shape_face(s.source), s.id, &tile);
    tex_font_glyph g{};
    g.code = 1;
    tex_font_runtime_keep(row, texels, &tile, &g);
    tex_font_shaped[key] = g;
}

// The shaped glyphs of a text, for the font's size at the pages' scale.
static const std::vector<text_shaped_glyph> &tex_font_shape(int row_index, const char *text, size_t length)
{
    const tex_font_row *row = &TEX_FONT_TABLE[row_index];
    return text_shape(text_face_for(row->bold, row->size), row->size * tex_font_texels(), text, length);
}

static void tex_font_make_glyphs(const tex_font *font, const char *text, size_t length)
{
    int row_index = tex_font_row_of(font);
    if (row_index < 0)
        return;
    if (tex_font_runtime)
        for (size_t at = 0; at < length;) {
            int32_t code_point;
            at += (size_t)utf8_decode(text + at, length - at, &code_point);
            tex_font_make_glyph(font, row_index, code_point);
        }
    if (text_shape_latin1_only(text, length))
        return;
    for (const text_shaped_glyph &s : tex_font_shape(row_index, text, length))
        if (s.source != TEXT_SHAPE_ATLAS)
            tex_font_shaped_make(row_index, s);
}

// The context the textures were made in (gl_context_generation).
static uint32_t tex_font_context;

int tex_font_init()
{
    tex_font_ratio = gl_pixel_ratio > 0 ? gl_pixel_ratio : 1.0;
    tex_font_runtime = tex_font_ratio != 1.0 && tex_font_ratio != 2.0;
    tex_font_textures_total = 0;
    tex_font_runtime_page = -1;
    tex_font_shaped.clear();
    tex_font_context = gl_context_generation;
    if (!tex_font_runtime) {
        tex_font_load_bitmap(139, 0, 128, 1, 255, 2, 255);
        tex_font_load_bitmap(141, 3, 255, 4, 255, 5, 255);
        tex_font_load_extra_pages();
    }
    tex_font_register_fonts();
    if (tex_font_runtime)
        for (tex_font *font : tex_font_records)
            for (tex_font_glyph &g : font->glyphs)
                if (g.code != 0)
                    g.texture = TEX_FONT_UNMADE;
    return 0;
}

void tex_font_release()
{
    text_cache_release();
    // Textures of a context that is gone are forgotten: their names may belong to another
    // texture of the current context.
    if (tex_font_textures_total > 0 && tex_font_context == gl_context_generation)
        glDeleteTextures(tex_font_textures_total, tex_font_textures);
    memset(tex_font_textures, 0, sizeof tex_font_textures);
    tex_font_textures_total = 0;
    for (tex_font_page_copy &page : tex_font_pages)
        page = {};
    tex_font_runtime_page = -1;
    tex_font_shaped.clear();
    text_glyph_source_release();
}

// ---- measuring ----------------------------------------------------------------------------

static int tex_font_format(char *text, const char *format, va_list args)
{
    int n = vsnprintf(text, TEX_FONT_FORMAT_BUFFER, format, args);
    if (n < 0) {
        text[0] = 0;
        return 0;
    }
    // A text cut to the longest length keeps whole characters.
    size_t length = (size_t)n < (size_t)TEX_FONT_FORMAT_BUFFER ? (size_t)n : (size_t)TEX_FONT_FORMAT_BUFFER - 1;
    length = utf8_cut_length(text, length, TEX_FONT_TEXT_MAX);
    text[length] = 0;
    return (int)length;
}

static const tex_font_glyph *tex_font_glyph_for(const tex_font *font, int32_t code_point)
{
    if (code_point <= ' ' || code_point >= TEX_FONT_GLYPHS)
        return nullptr;
    const tex_font_glyph *g = &font->glyphs[code_point];
    return g->code != 0 ? g : nullptr;
}

static float tex_font_advance(const tex_font *font, const tex_font_glyph *g)
{
    float width = g ? g->width : font->glyphs[(unsigned char)'i'].width;
    return width + font->spacing - font->margin;
}

template <typename F> static float tex_font_each_glyph(const tex_font *font, const char *text, size_t length, F f);

float tex_font_text_width(const tex_font *font, const char *text, size_t length)
{
    return tex_font_each_glyph(font, text, length, [](const tex_font_glyph *, int, int) {}) + font->margin;
}

int tex_font_get_string_width(const tex_font *font, const char *format, ...)
{
    if (!format)
        return 0;
    char text[TEX_FONT_FORMAT_BUFFER];
    va_list args;
    va_start(args, format);
    int length = tex_font_format(text, format, args);
    va_end(args);
    return (int)tex_font_text_width(font, text, (size_t)length);
}

// ---- drawing ------------------------------------------------------------------------------

static float tex_font_round(float v)
{
    return roundf(v);   // halves away from zero
}

// The window-pixel projection and the fixed state text is drawn with.
static void tex_font_begin_window_pixels(int window_width, int window_height)
{
    gl_push_window_pixels(window_width, window_height);
    glCullFace(GL_FRONT);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glNormal3f(-0.0f, -0.0f, 1.0f);
}

static void tex_font_end_window_pixels(GLint cull_face)
{
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glCullFace((GLenum)cull_face);
    glEnable(GL_DEPTH_TEST);
    gl_pop_window_pixels();
    glLoadIdentity();
}

static void tex_font_bind(int texture)
{
    glBindTexture(GL_TEXTURE_2D, texture >= 0 && texture < TEX_FONT_TEXTURES_MAX ? tex_font_textures[texture] : 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void tex_font_start_glyph(const tex_font *font)
{
    glMaterialfv(GL_FRONT, GL_SPECULAR, tex_font_specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 0);
    glMaterialfv(GL_FRONT, GL_EMISSION, tex_font_emission);
    tex_font_bind(font->texture);
}

// The logical rectangle (left, top, width, height) of a glyph whose pen stands on device
// pixel (pen_x, pen_y): its texels fall exactly on device pixels.
static void tex_font_glyph_rectangle(const tex_font_glyph *g, int pen_x, int pen_y, float r[4])
{
    float ratio = (float)tex_font_texels();
    r[0] = (float)(pen_x + g->texel_left) / ratio;
    r[1] = (float)(pen_y + g->texel_top) / ratio;
    r[2] = (float)g->texel_width / ratio;
    r[3] = (float)g->texel_height / ratio;
}

// The four corners of a glyph whose pen stands on device pixel (pen_x, pen_y); the negated
// t coordinates, with GL_REPEAT, address the bottom-up rows from the top of the picture.
static void tex_font_glyph_quad(const tex_font_glyph *g, int pen_x, int pen_y)
{
    float r[4];
    tex_font_glyph_rectangle(g, pen_x, pen_y, r);
    glTexCoord2f(g->s1, -g->t1);
    glVertex2f(r[0], r[1]);
    glTexCoord2f(g->s2, -g->t1);
    glVertex2f(r[0] + r[2], r[1]);
    glTexCoord2f(g->s2, -g->t2);
    glVertex2f(r[0] + r[2], r[1] + r[3]);
    glTexCoord2f(g->s1, -g->t2);
    glVertex2f(r[0], r[1] + r[3]);
}

void tex_font_draw_glyph(const tex_font *font, int character, float x, float y)
{
    if (tex_font_runtime)
        tex_font_make_glyph(font, tex_font_row_of(font), character);
    const tex_font_glyph *g = tex_font_glyph_for(font, character);
    if (!g)
        return;
    tex_font_bind(g->texture);   // its own page: a glyph may lie on a spill page
    glLoadIdentity();
    glBegin(GL_QUADS);
    tex_font_glyph_quad(g, tex_font_device(x), tex_font_device(y));
    glEnd();
}

// A shaped text walked as drawing places it: Latin-1 glyphs advance as always, shaped ones
// by their shaped advance (with the font's spacing after a cluster of separate letters),
// offset by their shaped offsets in device pixels.
template <typename F>
static float tex_font_each_shaped(const tex_font *font, int row_index, const char *text, size_t length, F f)
{
    float x = 0;
    float texels = (float)tex_font_texels();
    for (const text_shaped_glyph &s : tex_font_shape(row_index, text, length)) {
        if (s.source == TEXT_SHAPE_ATLAS) {
            const tex_font_glyph *g = tex_font_glyph_for(font, (int32_t)s.id);
            if (g)
                f(g, tex_font_device(tex_font_round(x)), 0);
            x += tex_font_advance(font, g);
            continue;
        }
        const tex_font_glyph *g = tex_font_shaped_find(row_index, s);
        if (g && g->texel_width > 0)
            f(g, tex_font_device(tex_font_round(x)) + (int)lroundf((float)s.x_offset / 64.0f),
              -(int)lroundf((float)s.y_offset / 64.0f));
        x += (float)s.advance / 64.0f / texels + (s.spaced ? font->spacing : 0.0f);
    }
    return x;
}

// Walks the glyphs of a text drawn from pen (0, 0), as drawing places them: each on the
// device pixel of its rounded logical pen, f(glyph, x, y) with y the glyph's device offset
// below the baseline's place. Returns the pen's logical advance.
template <typename F> static float tex_font_each_glyph(const tex_font *font, const char *text, size_t length, F f)
{
    if (!text_shape_latin1_only(text, length)) {
        int row_index = tex_font_row_of(font);
        if (row_index >= 0)
            return tex_font_each_shaped(font, row_index, text, length, f);
    }
    float x = 0;
    for (size_t at = 0; at < length;) {
        int32_t code_point;
        at += (size_t)utf8_decode(text + at, length - at, &code_point);
        const tex_font_glyph *g = tex_font_glyph_for(font, code_point);
        if (g)
            f(g, tex_font_device(tex_font_round(x)), 0);
        x += tex_font_advance(font, g);
    }
    return x;
}

// Draws the text from the pen on device pixel (x, y), binding a spill page only for the
// glyphs on it.
static void tex_font_draw_text(const tex_font *font, const char *text, size_t length, int x, int y)
{
    int bound = font->texture;
    glLoadIdentity();
    glBegin(GL_QUADS);
    tex_font_each_glyph(font, text, length, [&](const tex_font_glyph *g, int gx, int gy) {
        if (g->texture != bound) {
            glEnd();
            bound = g->texture;
            tex_font_bind(bound);
            glBegin(GL_QUADS);
        }
        tex_font_glyph_quad(g, x + gx, y + gy);
    });
    glEnd();
}

void tex_font_printf(const tex_font *font, int window_width, int window_height, float x, float y,
                     const char *format, ...)
{
    if (!format)
        return;
    char text[TEX_FONT_FORMAT_BUFFER];
    va_list args;
    va_start(args, format);
    int length = tex_font_format(text, format, args);
    va_end(args);
    GLint cull_face = GL_BACK;
    glGetIntegerv(GL_CULL_FACE_MODE, &cull_face);
    tex_font_make_glyphs(font, text, (size_t)length);
    tex_font_begin_window_pixels(window_width, window_height);
    tex_font_start_glyph(font);
    tex_font_draw_text(font, text, (size_t)length, tex_font_device(tex_font_round(x)),
                       tex_font_device(tex_font_round(y)));
    tex_font_end_window_pixels(cull_face);
}

// ---- many texts at once --------------------------------------------------------------------

// Drawing a full page of names glyph by glyph costs one small quad per glyph, and a software
// renderer spends its time setting up those thousands of quads. Each text is therefore
// composed once into the text cache, a texture holding whole texts, and drawn as one quad.
// The cache keeps premultiplied texels: composing glyph over glyph and drawing the result with
// premultiplied blending gives the same pixels as blending the glyphs one by one.

constexpr int TEX_FONT_VERTEX_FLOATS = 8;   // x, y, s, t, red, green, blue, alpha

// Quads of cached texts, and glyph quads (per page) for texts the cache cannot take. Kept
// between frames, so a steady page allocates nothing.
static std::vector<float> tex_font_batch_cached;
static std::vector<float> tex_font_batch_vertices[TEX_FONT_TEXTURES_MAX];

// The texts' box in the cache, in texels (device pixels) from the pen.
static int tex_font_cache_measure(const void *owner, const char *text, size_t length, int box[4])
{
    const tex_font *font = (const tex_font *)owner;
    int left = 1 << 30, top = 1 << 30, right = -(1 << 30), bottom = -(1 << 30);
    tex_font_each_glyph(font, text, length, [&](const tex_font_glyph *g, int gx, int gy) {
        left = std::min(left, gx + g->texel_left);
        top = std::min(top, gy + g->texel_top);
        right = std::max(right, gx + g->texel_left + g->texel_width);
        bottom = std::max(bottom, gy + g->texel_top + g->texel_height);
    });
    if (right <= left || bottom <= top)
        return 1;
    box[0] = left;
    box[1] = top;
    box[2] = right - left;
    box[3] = bottom - top;
    return 0;
}

// Composes the glyphs "over" one another into premultiplied texels.
static void tex_font_cache_compose(const void *owner, const char *text, size_t length, const int box[4],
                                   unsigned char *rgba)
{
    const tex_font *font = (const tex_font *)owner;
    int w = box[2];
    tex_font_each_glyph(font, text, length, [&](const tex_font_glyph *g, int gx, int gy) {
        if (g->texture < 0 || g->texture >= TEX_FONT_TEXTURES_MAX)
            return;
        const tex_font_page_copy *page = &tex_font_pages[g->texture];
        if (page->rgba.empty())
            return;
        int gw = g->texel_width, gh = g->texel_height;
        int ox = gx + g->texel_left - box[0], oy = gy + g->texel_top - box[1];
        if (g->texel_x < 0 || g->texel_x + gw > page->width)
            return;
        for (int row = 0; row < gh; row++) {
            // Page rows are stored bottom first; the glyph's rows are counted from the top.
            int page_row = page->height - 1 - (g->texel_y + row);
            if (page_row < 0 || page_row >= page->height)
                continue;
            const unsigned char *src = &page->rgba[((size_t)page_row * page->width + (size_t)g->texel_x) * 4];
            unsigned char *dst = &rgba[((size_t)(oy + row) * w + (size_t)ox) * 4];
            for (int col = 0; col < gw; col++, src += 4, dst += 4) {
                int a = src[3];
                if (a == 0)
                    continue;
                for (int c = 0; c < 3; c++)
                    dst[c] = (unsigned char)((src[c] * a + dst[c] * (255 - a) + 127) / 255);
                dst[3] = (unsigned char)((a * 255 + dst[3] * (255 - a) + 127) / 255);
            }
        }
    });
}

void tex_font_batch_begin()
{
    text_cache_batch_start();
    tex_font_batch_cached.clear();
    for (std::vector<float> &v : tex_font_batch_vertices)
        v.clear();
}

static void tex_font_batch_corner(std::vector<float> &v, float x, float y, float s, float t, const float colour[4])
{
    const float corner[TEX_FONT_VERTEX_FLOATS] = {x, y, s, t, colour[0], colour[1], colour[2], colour[3]};
    v.insert(v.end(), corner, corner + TEX_FONT_VERTEX_FLOATS);
}

// The text glyph by glyph, from the atlas pages, with the pen on device pixel (x, y).
static void tex_font_batch_glyphs(const tex_font *font, int x, int y, const float colour[4], const char *text,
                                  size_t length)
{
    tex_font_each_glyph(font, text, length, [&](const tex_font_glyph *g, int gx, int gy) {
        if (g->texture < 0 || g->texture >= TEX_FONT_TEXTURES_MAX)
            return;
        std::vector<float> &v = tex_font_batch_vertices[g->texture];
        float r[4];
        tex_font_glyph_rectangle(g, x + gx, y + gy, r);
        tex_font_batch_corner(v, r[0], r[1], g->s1, -g->t1, colour);
        tex_font_batch_corner(v, r[0] + r[2], r[1], g->s2, -g->t1, colour);
        tex_font_batch_corner(v, r[0] + r[2], r[1] + r[3], g->s2, -g->t2, colour);
        tex_font_batch_corner(v, r[0], r[1] + r[3], g->s1, -g->t2, colour);
    });
}

void tex_font_batch_text(const tex_font *font, float x, float y, const float colour[4], const char *text)
{
    size_t length = utf8_cut_length(text, strlen(text), TEX_FONT_TEXT_MAX);
    if (length == 0)
        return;
    int pen_x = tex_font_device(tex_font_round(x)), pen_y = tex_font_device(tex_font_round(y));
    tex_font_make_glyphs(font, text, length);
    const text_cache_entry *e = text_cache_get(font, text, length, tex_font_cache_measure, tex_font_cache_compose);
    if (!e) {
        tex_font_batch_glyphs(font, pen_x, pen_y, colour, text, length);
        return;
    }
    float ratio = (float)tex_font_texels();
    float left = (float)(pen_x + e->box[0]) / ratio, top = (float)(pen_y + e->box[1]) / ratio;
    float w = (float)e->box[2] / ratio, h = (float)e->box[3] / ratio;
    float s1 = (float)e->x / TEXT_CACHE_WIDTH, s2 = (float)(e->x + e->box[2]) / TEXT_CACHE_WIDTH;
    float t1 = (float)e->y / TEXT_CACHE_HEIGHT, t2 = (float)(e->y + e->box[3]) / TEXT_CACHE_HEIGHT;
    tex_font_batch_corner(tex_font_batch_cached, left, top, s1, t1, colour);
    tex_font_batch_corner(tex_font_batch_cached, left + w, top, s2, t1, colour);
    tex_font_batch_corner(tex_font_batch_cached, left + w, top + h, s2, t2, colour);
    tex_font_batch_corner(tex_font_batch_cached, left, top + h, s1, t2, colour);
}

static void tex_font_batch_draw(const std::vector<float> &v)
{
    const GLsizei stride = TEX_FONT_VERTEX_FLOATS * sizeof(float);
    glVertexPointer(2, GL_FLOAT, stride, v.data());
    glTexCoordPointer(2, GL_FLOAT, stride, v.data() + 2);
    glColorPointer(4, GL_FLOAT, stride, v.data() + 4);
    glDrawArrays(GL_QUADS, 0, (GLsizei)(v.size() / TEX_FONT_VERTEX_FLOATS));
}

void tex_font_batch_end(int window_width, int window_height)
{
    GLint cull_face = GL_BACK;
    glGetIntegerv(GL_CULL_FACE_MODE, &cull_face);
    tex_font_begin_window_pixels(window_width, window_height);
    glMaterialfv(GL_FRONT, GL_SPECULAR, tex_font_specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 0);
    glMaterialfv(GL_FRONT, GL_EMISSION, tex_font_emission);
    glLoadIdentity();
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    for (int t = 0; t < TEX_FONT_TEXTURES_MAX; t++) {
        if (tex_font_batch_vertices[t].empty())
            continue;
        tex_font_bind(t);
        tex_font_batch_draw(tex_font_batch_vertices[t]);
    }
    if (!tex_font_batch_cached.empty()) {
        text_cache_bind();
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        tex_font_batch_draw(tex_font_batch_cached);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glDisable(GL_COLOR_MATERIAL);
    glPopClientAttrib();
    tex_font_end_window_pixels(cull_face);
    tex_font_batch_cached.clear();
    for (std::vector<float> &v : tex_font_batch_vertices)
        v.clear();
}
