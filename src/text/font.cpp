// Bitmap fonts: one display list per code point 0..255, made with FreeType from the built-in
// typeface (hinted monochrome glyphs drawn with glBitmap), the advances that measure text,
// and printing UTF-8 text through the lists at the current raster position.
#include "text/font.h"
#include "gl/vorn_gl.h"
#include "support/utf8.h"
#include "text/text_resources.h"
#include <GL/gl.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

const unsigned char *(*font_face_source)(int bold, size_t *size) = text_face_data;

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
static int font_compile_glyph(FT_Face face, GLuint list, int code, float xmove, std::vector<unsigned char> &rows)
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
    return 0;
}

// Compiles all 256 lists at the device pixel size. 0 done, 1 FreeType error.
static int font_compile(bitmap_font *font, FT_Face face, int device_height, double ratio)
{
    if (FT_Set_Pixel_Sizes(face, 0, (FT_UInt)device_height) != 0)
        return 1;
    std::vector<unsigned char> rows;
    int result = 0;
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    for (int c = 0; c < FONT_CHARACTERS && result == 0; c++) {
        GLuint list = font->list_base + (GLuint)c;
        float xmove = (float)(font->pixels[c] * ratio);
        if (font_has_glyph(c) && FT_Get_Char_Index(face, (FT_ULong)c) != 0)
            result = font_compile_glyph(face, list, c, xmove, rows);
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
            if (font->list_base != 0)
                result = font_compile(font, face, device_height, ratio);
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
    if (font->list_base != 0)
        glDeleteLists(font->list_base, FONT_CHARACTERS);
    font->list_base = 0;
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
    unsigned char lists[FONT_TEXT_MAX];
    int n = font_decode(text, length, lists, FONT_TEXT_MAX);
    glPushAttrib(GL_LIST_BIT);
    glListBase(font->list_base);
    glCallLists(n, GL_UNSIGNED_BYTE, lists);
    glPopAttrib();
}

float font_get_string_width(const bitmap_font *font, const char *text)
{
    if (!text[0])
        return -1.0f;
    size_t length = strlen(text);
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
