// Bitmap fonts: one display list per code point 0..255, made with FreeType from the built-in
// typeface (hinted monochrome glyphs drawn with glBitmap), the advances that measure text,
// and printing UTF-8 text through the lists at the current raster position. Characters
// beyond Latin-1 are shaped (text_shape) and their glyphs rendered when first needed.
#include "text/font.h"
#include "gl/vorn_gl.h"
#include "support/utf8.h"
#include "text/glyph_render.h"
#include "text/text_cache.h"
#include "text/text_shape.h"
#include "text/text_resources.h"
#include <GL/gl.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

const unsigned char *(*font_face_source)(int face, size_t *size) = text_face_data;

// Every loaded font's glyph bitmaps as its lists draw them, kept for the text cache.
struct font_glyph_image {
    int width = 0, height = 0, left = 0, top = 0;   // FreeType's placement, device pixels
    std::vector<unsigned char> rows;                  // one bit a pixel, rows top first
};
struct font_glyph_set {
    uint32_t list_base;
    double ratio;                                     // the pixel ratio the glyphs are made at
    int face, device_height;                          // the typeface (TEXT_FACE_*) and its size
    double shape_pixels;                              // the size shaped at: the logical height
                                                      // times the ratio, as the advances scale
    float xmove[FONT_CHARACTERS];                     // device pixels
    font_glyph_image glyph[FONT_CHARACTERS];
    // Glyphs of shaped text by face and glyph index, made when a text first needs them.
    mutable std::unordered_map<uint64_t, font_glyph_image> shaped;
};
static std::vector<std::unique_ptr<font_glyph_set>> font_glyph_sets;

static font_glyph_set *font_glyphs_of(const bitmap_font *font)
{
    for (auto &set : font_glyph_sets)
        if (font->list_base != 0 && set->list_base == font->list_base)
            return set.get();
    return nullptr;
}

static void font_glyphs_drop(uint32_t list_base)
{
    for (size_t i = 0; i < font_glyph_sets.size(); i++)
        if (font_glyph_sets[i]->list_base == list_base) {
            font_glyph_sets.erase(font_glyph_sets.begin() + (long)i);
            break;
        }
    text_cache_forget();   // a font's texts are of its old glyphs
}

// At most this many bytes of formatted text are printed.
static const int FONT_TEXT_MAX = 259;
// Logical heights beyond this are refused: glyph bitmaps grow with the square of the height.
static const int FONT_HEIGHT_MAX = 512;
static const int FONT_BOLD_WEIGHT = 600;
static const int FONT_SPACE = 32;

// The code points that get a glyph of their own; every other one only advances like a space.
static int font_has_glyph(int code)
{
    return (code >= 33 && code <= 126) || (code >= 161 && code <= 255);
}

// The list index a decoded code point is drawn and measured with.
static unsigned char font_index(int32_t code_point)
{
    return code_point >= 0 && code_point < FONT_CHARACTERS ? (unsigned char)code_point : FONT_SPACE;
}

// Decodes text into one list index per code point; returns the count (at most max).
static int font_decode(const char *text, size_t length, unsigned char *out, int max)
{
    int n = 0;
    size_t at = 0;
    while (at < length && n < max) {
        int32_t code_point;
        at += (size_t)utf8_decode(text + at, length - at, &code_point);
        out[n++] = font_index(code_point);
    }
    return n;
}

// Loads the hinted outline of code (for its advance). 0 done, 1 FreeType error.
static int font_load_glyph(FT_Face face, int code)
{
    return FT_Load_Char(face, (FT_ULong)code, FT_LOAD_TARGET_MONO) != 0;
}

// The hinted advances at the logical height, in logical pixels; what has no glyph of its
// own (or a face without it) advances like the space. 0 done, 1 FreeType error.
static int font_measure(bitmap_font *font, FT_Face face, int height)
{
    if (FT_Set_Pixel_Sizes(face, 0, (FT_UInt)height) != 0 || font_load_glyph(face, FONT_SPACE) != 0)
        return 1;
    float space = (float)face->glyph->advance.x / 64.0f;
    for (int c = 0; c < FONT_CHARACTERS; c++) {
        font->pixels[c] = space;
        if (font_has_glyph(c) && FT_Get_Char_Index(face, (FT_ULong)c) != 0) {
            if (font_load_glyph(face, c) != 0)
                return 1;
            font->pixels[c] = (float)face->glyph->advance.x / 64.0f;
        }
        font->advance[c] = font->pixels[c] / FONT_PIXELS_PER_UNIT;
    }
    return 0;
}

// A list that draws nothing and moves like the space. The bitmap is one clear pixel, not
// an empty one: Mesa reports running out of memory when it compiles an empty bitmap.
static void font_compile_move(GLuint list, float xmove)
{
    static const unsigned char clear = 0;
    glNewList(list, GL_COMPILE);
    glBitmap(1, 1, 0.0f, 0.0f, xmove, 0.0f, &clear);
    glEndList();
}

// Compiles the list of one glyph at the device size already set on face: the FreeType
// bitmap (rows top first) turned bottom first, placed so the baseline lies at the raster
// position, and a move of the logical advance in device pixels. 0 done, 1 FreeType error.
static int font_compile_glyph(FT_Face face, GLuint list, int code, float xmove, std::vector<unsigned char> &rows,
                              font_glyph_image *image)
{
    if (FT_Load_Char(face, (FT_ULong)code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
        return 1;
    FT_GlyphSlot slot = face->glyph;
    if (slot->bitmap.pixel_mode != FT_PIXEL_MODE_MONO && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
        return 1;
    const FT_Bitmap &b = slot->bitmap;
    int width = (int)b.width, height = (int)b.rows;
    if (width == 0 || height == 0) {
        font_compile_move(list, xmove);
        return 0;
    }
    int stride = (width + 7) / 8;
    rows.assign((size_t)stride * (size_t)height + 1, 0);
    for (int y = 0; y < height; y++) {
        const unsigned char *source = b.pitch >= 0 ? b.buffer + (size_t)y * (size_t)b.pitch
                                                   : b.buffer + (size_t)(height - 1 - y) * (size_t)(-b.pitch);
        memcpy(rows.data() + (size_t)(height - 1 - y) * (size_t)stride, source, (size_t)stride);
    }
    glNewList(list, GL_COMPILE);
    glBitmap(width, height, (float)-slot->bitmap_left, (float)(height - slot->bitmap_top), xmove, 0.0f,
             rows.data());
    glEndList();
    image->width = width;
    image->height = height;
    image->left = slot->bitmap_left;
    image->top = slot->bitmap_top;
    image->rows.assign((size_t)stride * (size_t)height, 0);
    for (int y = 0; y < height; y++)
        memcpy(image->rows.data() + (size_t)y * (size_t)stride, rows.data() + (size_t)(height - 1 - y) * (size_t)stride,
               (size_t)stride);
    return 0;
}

// Saves the pixel unpacking state and sets the one glBitmap rows are packed for (bytes
// one after the other, most significant bit first); glPopClientAttrib restores it.
static void font_push_bitmap_unpacking()
{
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
}

// Compiles all 256 lists at the device pixel size. 0 done, 1 FreeType error.
static int font_compile(bitmap_font *font, FT_Face face, int device_height, double ratio, font_glyph_set *set)
{
    if (FT_Set_Pixel_Sizes(face, 0, (FT_UInt)device_height) != 0)
        return 1;
    std::vector<unsigned char> rows;
    int result = 0;
    font_push_bitmap_unpacking();
    for (int c = 0; c < FONT_CHARACTERS && result == 0; c++) {
        GLuint list = font->list_base + (GLuint)c;
        float xmove = (float)(font->pixels[c] * ratio);
        set->xmove[c] = xmove;
        if (font_has_glyph(c) && FT_Get_Char_Index(face, (FT_ULong)c) != 0)
            result = font_compile_glyph(face, list, c, xmove, rows, &set->glyph[c]);
        else
            font_compile_move(list, xmove);
    }
    glPopClientAttrib();
    return result;
}

static void font_clear(bitmap_font *font)
{
    font->list_base = 0;
    for (int c = 0; c < FONT_CHARACTERS; c++)
        font->advance[c] = font->pixels[c] = 0.0f;
}

int font_load(bitmap_font *font, const char *face_name, int height, int weight)
{
    (void)face_name;   // every face the scene names is drawn with the built-in typeface
    font_clear(font);
    if (height < 1 || height > FONT_HEIGHT_MAX)
        return 1;
    double ratio = gl_pixel_ratio > 0 ? gl_pixel_ratio : 1.0;
    int device_height = (int)std::lround(height * ratio);
    size_t size = 0;
    const unsigned char *data = font_face_source ? font_face_source(text_face_for(weight >= FONT_BOLD_WEIGHT, height), &size) : nullptr;
    if (!data || size == 0)
        return 1;
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0)
        return 1;
    FT_Face face;
    int result = 1;
    if (FT_New_Memory_Face(library, data, (FT_Long)size, 0, &face) == 0) {
        if (font_measure(font, face, height) == 0) {
            font->list_base = glGenLists(FONT_CHARACTERS);
            if (font->list_base != 0) {
                auto set = std::make_unique<font_glyph_set>();
                set->list_base = font->list_base;
                set->ratio = ratio;
                set->face = text_face_for(weight >= FONT_BOLD_WEIGHT, height);
                set->device_height = device_height;
                set->shape_pixels = height * ratio;
                result = font_compile(font, face, device_height, ratio, set.get());
                font_glyphs_drop(font->list_base);
                if (result == 0)
                    font_glyph_sets.push_back(std::move(set));
            }
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    if (result != 0) {
        if (font->list_base != 0)
            glDeleteLists(font->list_base, FONT_CHARACTERS);
        font_clear(font);
    }
    return result;
}

void font_unload(bitmap_font *font)
{
    if (font->list_base != 0) {
        glDeleteLists(font->list_base, FONT_CHARACTERS);
        font_glyphs_drop(font->list_base);
    }
    font->list_base = 0;
}

void font_forget(bitmap_font *font)
{
    if (font->list_base != 0)
        font_glyphs_drop(font->list_base);
    font->list_base = 0;
}

template <typename F> static float font_each_glyph(const font_glyph_set *set, const char *text, size_t length, F f);

// Shaped text drawn glyph by glyph with glBitmap from the current raster position, which
// then moves by the text's advance as the lists would move it.
static void font_print_shaped(const font_glyph_set *set, const char *text, size_t length)
{
    std::vector<unsigned char> rows;
    font_push_bitmap_unpacking();
    float advance = font_each_glyph(set, text, length, [&](const font_glyph_image *g, int x, int y) {
        int stride = (g->width + 7) / 8;
        rows.resize((size_t)stride * (size_t)g->height);
        for (int row = 0; row < g->height; row++)   // glBitmap takes rows bottom first
            memcpy(&rows[(size_t)(g->height - 1 - row) * (size_t)stride], &g->rows[(size_t)row * (size_t)stride],
                   (size_t)stride);
        glBitmap(g->width, g->height, (float)-x, (float)(y + g->height), 0.0f, 0.0f, rows.data());
    });
    static const unsigned char clear = 0;
    glBitmap(1, 1, 0.0f, 0.0f, advance, 0.0f, &clear);
    glPopClientAttrib();
}

void font_printf(const bitmap_font *font, const char *format, ...)
{
    if (font->list_base == 0)
        return;
    // Room for the longest sequence that may straddle the limit, so the cut can see it whole.
    char text[FONT_TEXT_MAX + 5];
    va_list args;
    va_start(args, format);
    int written = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (written <= 0)
        return;
    size_t length = (size_t)written < sizeof text ? (size_t)written : sizeof text - 1;
    length = utf8_cut_length(text, length, FONT_TEXT_MAX);
    if (!text_shape_latin1_only(text, length)) {
        if (const font_glyph_set *set = font_glyphs_of(font))
            font_print_shaped(set, text, length);
        return;
    }
    unsigned char lists[FONT_TEXT_MAX];
    int n = font_decode(text, length, lists, FONT_TEXT_MAX);
    glPushAttrib(GL_LIST_BIT);
    glListBase(font->list_base);
    glCallLists(n, GL_UNSIGNED_BYTE, lists);
    glPopAttrib();
}

// The advance of shaped text in logical pixels, the Latin-1 characters with the font's own.
static float font_shaped_pixels(const bitmap_font *font, const font_glyph_set *set, const char *text, size_t length)
{
    float sum = 0.0f;
    for (const text_shaped_glyph &s : text_shape(set->face, set->shape_pixels, text, length))
        sum += s.source == TEXT_SHAPE_ATLAS ? font->pixels[font_index((int32_t)s.id)]
                                            : (float)s.advance / 64.0f / (float)set->ratio;
    return sum;
}

// The set of a font that needs it for text, or null when the text needs none.
static const font_glyph_set *font_shaping_set(const bitmap_font *font, const char *text, size_t length)
{
    return text_shape_latin1_only(text, length) ? nullptr : font_glyphs_of(font);
}

float font_get_string_width(const bitmap_font *font, const char *text)
{
    if (!text[0])
        return -1.0f;
    size_t length = strlen(text);
    if (const font_glyph_set *set = font_shaping_set(font, text, length))
        return 0.7f * (font_shaped_pixels(font, set, text, length) / FONT_PIXELS_PER_UNIT);
    float sum = 0.0f;
    for (size_t at = 0; at < length;) {
        int32_t code_point;
        at += (size_t)utf8_decode(text + at, length - at, &code_point);
        sum += font->advance[font_index(code_point)];
    }
    return 0.7f * sum;
}

float font_get_pixel_width(const bitmap_font *font, const char *text)
{
    size_t length = strlen(text);
    if (const font_glyph_set *set = font_shaping_set(font, text, length))
        return font_shaped_pixels(font, set, text, length);
    float sum = 0.0f;
    for (size_t at = 0; at < length;) {
        int32_t code_point;
        at += (size_t)utf8_decode(text + at, length - at, &code_point);
        sum += font->pixels[font_index(code_point)];
    }
    return sum;
}

void font_set_colour()
{
    glBegin(GL_LINES);
    glVertex3f(-100.0f, 0.0f, 0.0f);
    glVertex3f(-100.1f, 0.0f, 0.0f);
    glEnd();
}

// ---- many texts at once ------------------------------------------------------------------------

// Texts printed glyph by glyph cost one bitmap each; a page of names draws each text once
// composed into the text cache: the glyphs' bits where their lists would put them, from a
// pen on a whole device pixel.
constexpr size_t FONT_SHAPED_GLYPHS_MAX = 8192;

// The glyph image of a shaped glyph at the set's size, made on first use: the same hinted
// monochrome strokes as the texture fonts' glyphs, or the placeholder box.
static const font_glyph_image *font_shaped_glyph(const font_glyph_set *set, const text_shaped_glyph &s)
{
    uint64_t key = ((uint64_t)(unsigned)(s.source + 2) << 32) | s.id;
    auto found = set->shaped.find(key);
    if (found != set->shaped.end())
        return &found->second;
    text_glyph_ink ink;
    FT_Face face = s.source == TEXT_SHAPE_BOX ? nullptr : text_shape_face(s.source);
    if (!face || text_glyph_render_index(face, text_shape_builtin(s.source), set->device_height, s.id, false, &ink) != 0)
        text_glyph_box(set->device_height, &ink);
    // Bounded however many texts pass; each glyph is used before the next one is asked for.
    if (set->shaped.size() >= FONT_SHAPED_GLYPHS_MAX)
        set->shaped.clear();
    font_glyph_image &image = set->shaped[key];
    image.width = ink.ink.width;
    image.height = ink.ink.height;
    image.left = ink.left;
    image.top = ink.top;
    int stride = (image.width + 7) / 8;
    image.rows.assign((size_t)stride * (size_t)image.height, 0);
    for (int y = 0; y < image.height; y++)
        for (int x = 0; x < image.width; x++)
            if (ink.ink.at(x, y))
                image.rows[(size_t)y * (size_t)stride + (size_t)(x >> 3)] |= (unsigned char)(0x80 >> (x & 7));
    return &image;
}

// Shaped text walked from pen 0 in device pixels; returns the pen's advance.
template <typename F> static float font_each_shaped(const font_glyph_set *set, const char *text, size_t length, F f)
{
    float pen = 0;
    for (const text_shaped_glyph &s : text_shape(set->face, set->shape_pixels, text, length)) {
        if (s.source == TEXT_SHAPE_ATLAS) {
            unsigned char index = font_index((int32_t)s.id);
            const font_glyph_image *g = &set->glyph[index];
            if (g->width > 0 && g->height > 0)
                f(g, (int)floorf(pen + (float)g->left), -g->top);
            pen += set->xmove[index];
            continue;
        }
        const font_glyph_image *g = font_shaped_glyph(set, s);
        if (g->width > 0 && g->height > 0)
            f(g, (int)floorf(pen + (float)s.x_offset / 64.0f) + g->left,
              -g->top - (int)lroundf((float)s.y_offset / 64.0f));
        pen += (float)s.advance / 64.0f;
    }
    return pen;
}

template <typename F> static float font_each_glyph(const font_glyph_set *set, const char *text, size_t length, F f)
{
    if (!text_shape_latin1_only(text, length))
        return font_each_shaped(set, text, length, f);
    unsigned char index[FONT_TEXT_MAX + 1];
    int n = font_decode(text, length, index, FONT_TEXT_MAX);
    float pen = 0;
    for (int i = 0; i < n; i++) {
        const font_glyph_image *g = &set->glyph[index[i]];
        if (g->width > 0 && g->height > 0)
            f(g, (int)floorf(pen + (float)g->left), -g->top);
        pen += set->xmove[index[i]];
    }
    return pen;
}

static int font_cache_measure(const void *owner, const char *text, size_t length, int box[4])
{
    const font_glyph_set *set = (const font_glyph_set *)owner;
    int left = 1 << 30, top = 1 << 30, right = -(1 << 30), bottom = -(1 << 30);
    font_each_glyph(set, text, length, [&](const font_glyph_image *g, int x, int y) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + g->width);
        bottom = std::max(bottom, y + g->height);
    });
    if (right <= left || bottom <= top)
        return 1;
    box[0] = left;
    box[1] = top;
    box[2] = right - left;
    box[3] = bottom - top;
    return 0;
}

static void font_cache_compose(const void *owner, const char *text, size_t length, const int box[4],
                               unsigned char *rgba)
{
    const font_glyph_set *set = (const font_glyph_set *)owner;
    font_each_glyph(set, text, length, [&](const font_glyph_image *g, int x, int y) {
        int stride = (g->width + 7) / 8;
        for (int row = 0; row < g->height; row++)
            for (int col = 0; col < g->width; col++)
                if (g->rows[(size_t)row * (size_t)stride + (size_t)(col >> 3)] & (0x80 >> (col & 7)))
                    memset(&rgba[((size_t)(y + row - box[1]) * (size_t)box[2] + (size_t)(x + col - box[0])) * 4], 255, 4);
    });
}

constexpr int FONT_VERTEX_FLOATS = 8;   // x, y, s, t, red, green, blue, alpha
static std::vector<float> font_batch_vertices;

void font_batch_begin()
{
    text_cache_batch_start();
    font_batch_vertices.clear();
}

static void font_batch_corner(float x, float y, float s, float t, const float colour[4])
{
    const float corner[FONT_VERTEX_FLOATS] = {x, y, s, t, colour[0], colour[1], colour[2], colour[3]};
    font_batch_vertices.insert(font_batch_vertices.end(), corner, corner + FONT_VERTEX_FLOATS);
}

void font_batch_text(const bitmap_font *font, float x, float y, const float colour[4], const char *text)
{
    const font_glyph_set *set = font_glyphs_of(font);
    size_t length = utf8_cut_length(text, strlen(text), FONT_TEXT_MAX);
    if (!set || length == 0)
        return;
    const text_cache_entry *e = text_cache_get(set, text, length, font_cache_measure, font_cache_compose);
    if (!e)
        return;
    // Placed on the device pixels of the ratio the glyphs were made at, so a text keeps
    // its logical size even before the fonts are made again for a new ratio.
    float ratio = (float)set->ratio;
    float px = floorf(x * ratio), py = floorf(y * ratio);
    float left = (px + (float)e->box[0]) / ratio, top = (py + (float)e->box[1]) / ratio;
    float w = (float)e->box[2] / ratio, h = (float)e->box[3] / ratio;
    float s1 = (float)e->x / TEXT_CACHE_WIDTH, s2 = (float)(e->x + e->box[2]) / TEXT_CACHE_WIDTH;
    float t1 = (float)e->y / TEXT_CACHE_HEIGHT, t2 = (float)(e->y + e->box[3]) / TEXT_CACHE_HEIGHT;
    font_batch_corner(left, top, s1, t1, colour);
    font_batch_corner(left + w, top, s2, t1, colour);
    font_batch_corner(left + w, top + h, s2, t2, colour);
    font_batch_corner(left, top + h, s1, t2, colour);
}

void font_batch_end(int window_width, int window_height)
{
    if (font_batch_vertices.empty())
        return;
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT | GL_TRANSFORM_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    gl_push_window_pixels(window_width, window_height);
    glLoadIdentity();
    // Bitmaps take the colour as given: no lighting, no depth.
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    text_cache_bind();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    const GLsizei stride = FONT_VERTEX_FLOATS * sizeof(float);
    glVertexPointer(2, GL_FLOAT, stride, font_batch_vertices.data());
    glTexCoordPointer(2, GL_FLOAT, stride, font_batch_vertices.data() + 2);
    glColorPointer(4, GL_FLOAT, stride, font_batch_vertices.data() + 4);
    glDrawArrays(GL_QUADS, 0, (GLsizei)(font_batch_vertices.size() / FONT_VERTEX_FLOATS));
    gl_pop_window_pixels();
    glPopClientAttrib();
    glPopAttrib();
    font_batch_vertices.clear();
}
