// Bitmap fonts read back from a real GL window: widths against the font's own advances and
// the raster position's travel, Latin-1 glyphs drawn whole, unregistered code points and
// malformed UTF-8 drawing nothing, no list of another owner ever called, failed loads.
#include "gl_harness.h"
#include "gl/vorn_gl.h"
#include "platform/window.h"
#include "support/utf8.h"
#include "text/font.h"
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int FONT_TEST_HEIGHT = 16;

// The framebuffer in device pixels, drawn white on black in a device-pixel projection.
struct font_test_picture {
    int width, height;
    std::vector<unsigned char> rgb;
    int lit(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0;
        return rgb[((size_t)y * (size_t)width + (size_t)x) * 3] > 128;
    }
    int red(int x, int y) const
    {
        const unsigned char *p = &rgb[((size_t)y * (size_t)width + (size_t)x) * 3];
        return p[0] > 128 && p[1] < 64 && p[2] < 64;
    }
    // Lit pixels in columns [x0, x1) over all rows.
    int lit_in_columns(int x0, int x1) const
    {
        int n = 0;
        for (int y = 0; y < height; y++)
            for (int x = x0; x < x1; x++)
                n += lit(x, y);
        return n;
    }
    // Lit pixels in row y, columns [x0, x1).
    int lit_in_row(int y, int x0, int x1) const
    {
        int n = 0;
        for (int x = x0; x < x1; x++)
            n += lit(x, y);
        return n;
    }
    // The highest and lowest rows with a lit pixel in columns [x0, x1); -1 when none.
    int top_in_columns(int x0, int x1) const
    {
        for (int y = height - 1; y >= 0; y--)
            for (int x = x0; x < x1; x++)
                if (lit(x, y))
                    return y;
        return -1;
    }
    int bottom_in_columns(int x0, int x1) const
    {
        for (int y = 0; y < height; y++)
            for (int x = x0; x < x1; x++)
                if (lit(x, y))
                    return y;
        return -1;
    }
};

int font_test_width, font_test_height;

void font_test_begin()
{
    gl_window_make_current();
    gl_set_viewport(GL_TEST_WIDTH, GL_TEST_HEIGHT);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    font_test_width = viewport[2];
    font_test_height = viewport[3];
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, font_test_width, 0, font_test_height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);
}

font_test_picture font_test_read()
{
    font_test_picture p{font_test_width, font_test_height, {}};
    p.rgb.resize((size_t)p.width * (size_t)p.height * 3);
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glReadBuffer(framebuffer ? GL_COLOR_ATTACHMENT0 : GL_BACK);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, p.width, p.height, GL_RGB, GL_UNSIGNED_BYTE, p.rgb.data());
    glPopClientAttrib();
    return p;
}

float font_test_raster_x()
{
    float position[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
    return position[0];
}

// Prints text at the device position (x, y); returns how far the raster moved in x.
float font_test_print(const bitmap_font *font, float x, float y, const char *text)
{
    glRasterPos2f(x, y);
    float before = font_test_raster_x();
    font_printf(font, "%s", text);
    return font_test_raster_x() - before;
}

// The code points of text as the fonts use them (one list index each).
std::vector<int> font_test_indices(const char *text)
{
    std::vector<int> out;
    size_t length = strlen(text);
    for (size_t at = 0; at < length;) {
        int32_t cp;
        at += (size_t)utf8_decode(text + at, length - at, &cp);
        out.push_back(cp >= 0 && cp < 256 ? cp : 32);
    }
    return out;
}

const unsigned char *(*const original_face_source)(int, size_t *) = font_face_source;

class BitmapFont : public ::testing::Test {
protected:
    bitmap_font font{};
    double saved_ratio = 1.0;
    void SetUp() override
    {
        font_test_begin();
        saved_ratio = gl_pixel_ratio;
        ASSERT_EQ(font_load(&font, "Tahoma", FONT_TEST_HEIGHT, 400), 0);
        ASSERT_NE(font.list_base, 0u);
        ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }
    void TearDown() override
    {
        font_unload(&font);
        gl_pixel_ratio = saved_ratio;
        font_face_source = original_face_source;
    }
};

}   // namespace

// Run under a device pixel ratio (QT_SCALE_FACTOR), the ratio must really be in effect.
TEST_F(BitmapFont, RunsAtTheRatioTheEnvironmentAsks)
{
    const char *expected = getenv("PELMORA_TEST_PIXEL_RATIO");
    EXPECT_DOUBLE_EQ(gl_pixel_ratio, expected ? atof(expected) : 1.0);
    EXPECT_EQ(font_test_width, (int)(GL_TEST_WIDTH * gl_pixel_ratio + 0.5));
}

TEST_F(BitmapFont, WidthsAreTheAdvancesOfTheCodePointsAndWhatDrawingMoves)
{
    struct { const char *text; std::vector<int> indices; } cases[] = {
        {"A", {'A'}},
        {"AA", {'A', 'A'}},
        {" ", {' '}},
        {"a\tb", {'a', ' ', 'b'}},               // the tab advances like a space
        {"Caf\xC3\xA9", {'C', 'a', 'f', 0xE9}},
        {"\xC2\xA3" "5", {0xA3, '5'}},
        {"x\xC3(", {'x', ' ', '('}},             // a lead byte without its continuation
        {"`~", {'`', '~'}},
        {"\xC3\xBF\xC2\xA1", {0xFF, 0xA1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        float advances = 0, pixels = 0;
        for (int i : c.indices) {
            advances += font.advance[i];
            pixels += font.pixels[i];
        }
        EXPECT_GT(pixels, 0.0f);
        EXPECT_NEAR(font_get_string_width(&font, c.text), 0.7f * advances, 1e-5f);
        EXPECT_NEAR(font_get_pixel_width(&font, c.text), pixels, 1e-4f);
        float moved = font_test_print(&font, 10, font_test_height / 2.0f, c.text);
        EXPECT_NEAR(moved / gl_pixel_ratio, font_get_pixel_width(&font, c.text), 1e-3f);
    }
    // Beyond Latin-1 (shaped glyphs, from the built-in face or a system font, or the box):
    // the width is what drawing moves, and each character takes room of its own.
    const char *shaped[] = {
        "\xE2\x82\xAC", "\xD0\x96" "a", "\xE4\xB8\xAD\xE6\x96\x87", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",
        "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 ab", "q\xCC\x81", "\xF4\x8F\xBF\xBD",
    };
    for (const char *text : shaped) {
        SCOPED_TRACE(text);
        float pixels = font_get_pixel_width(&font, text);
        EXPECT_GT(pixels, font.pixels[' ']);
        EXPECT_NEAR(font_get_string_width(&font, text), 0.7f * pixels / FONT_PIXELS_PER_UNIT, 1e-5f);
        float moved = font_test_print(&font, 10, font_test_height / 2.0f, text);
        EXPECT_NEAR(moved / gl_pixel_ratio, pixels, 1e-3f);
    }
    EXPECT_FLOAT_EQ(font_get_string_width(&font, ""), -1.0f);
    EXPECT_FLOAT_EQ(font_get_pixel_width(&font, ""), 0.0f);
    // The advances are the typeface's own: layout units of 16.8 pixels, narrow letters
    // narrower than wide ones, every code point without a glyph as wide as the space.
    for (int c = 0; c < FONT_CHARACTERS; c++)
        EXPECT_NEAR(font.advance[c] * FONT_PIXELS_PER_UNIT, font.pixels[c], 1e-4f) << c;
    EXPECT_LT(font.pixels['i'], font.pixels['W']);
    EXPECT_GT(font.pixels[' '], 0.0f);
    for (int c : {0, 9, 31, 127, 128, 159, 160})
        EXPECT_FLOAT_EQ(font.pixels[c], font.pixels[' ']) << c;
}

// Each Latin-1 letter draws in its own columns; the same text with a plain letter there
// shows what the accent adds above it.
TEST_F(BitmapFont, LatinOneLettersDrawWhole)
{
    struct { const char *text; const char *plain; int letter; } cases[] = {
        {"M\xC3\xBCller", "Muller", 1},
        {"Caf\xC3\xA9", "Cafe", 3},
        {"\xC3\x85ngstr\xC3\xB6m", "Angstrom", 0},
        {"x`y", "x y", 1},
    };
    const float x0 = 20, y0 = 100;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<int> indices = font_test_indices(c.text);
        float start = x0;
        for (int k = 0; k < c.letter; k++)
            start += font.pixels[indices[k]] * (float)gl_pixel_ratio;
        int from = (int)start + 1, to = (int)(start + font.pixels[indices[c.letter]] * gl_pixel_ratio) - 1;

        glClear(GL_COLOR_BUFFER_BIT);
        font_test_print(&font, x0, y0, c.text);
        font_test_picture accented = font_test_read();
        glClear(GL_COLOR_BUFFER_BIT);
        font_test_print(&font, x0, y0, c.plain);
        font_test_picture plain = font_test_read();

        EXPECT_GT(accented.lit_in_columns(from, to), plain.lit_in_columns(from, to));
        // The accent reaches higher than the plain letter's top, and both stand on the line.
        EXPECT_GT(accented.top_in_columns(from, to), plain.top_in_columns(from, to) + 1);
        EXPECT_GE(accented.bottom_in_columns(from, to), (int)y0 - 1);
    }
}

// Glyph rows go bottom first: L has its bar at the bottom, T at the top, and a g hangs
// below the line that the x stands on.
TEST_F(BitmapFont, GlyphsStandUprightOnTheBaseline)
{
    struct { const char *text; int bar_at_top; } cases[] = {{"L", 0}, {"T", 1}, {"\xC2\xAC", 1}};
    const int x0 = 20, y0 = 100;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        glClear(GL_COLOR_BUFFER_BIT);
        font_test_print(&font, x0, y0, c.text);
        font_test_picture p = font_test_read();
        int right = x0 + (int)(font_get_pixel_width(&font, c.text) * gl_pixel_ratio) + 2;
        int top = p.top_in_columns(x0 - 2, right), bottom = p.bottom_in_columns(x0 - 2, right);
        ASSERT_GE(bottom, 0);
        int top_row = p.lit_in_row(top, x0 - 2, right), bottom_row = p.lit_in_row(bottom, x0 - 2, right);
        if (c.bar_at_top)
            EXPECT_GT(top_row, 2 * bottom_row);
        else
            EXPECT_GT(bottom_row, 2 * top_row);
    }
    glClear(GL_COLOR_BUFFER_BIT);
    font_test_print(&font, x0, y0, "x");
    int x_bottom = font_test_read().bottom_in_columns(0, font_test_width);
    glClear(GL_COLOR_BUFFER_BIT);
    font_test_print(&font, x0, y0, "g");
    int g_bottom = font_test_read().bottom_in_columns(0, font_test_width);
    EXPECT_EQ(x_bottom, y0);
    EXPECT_LT(g_bottom, y0 - 1);
}

TEST_F(BitmapFont, UnregisteredCodePointsAndMalformedBytesLightNothing)
{
    const char *cases[] = {
        "\t", "\x7F", "\xC2\x80", "\xC2\xA0",   // control, delete, U+0080, no-break space
        "\xC3", "\xFF\xFE", "\xE2\x82", "\x80\xBF", "\xED\xA0\x80", "\xC0\xAF",
    };
    for (const char *text : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        glClear(GL_COLOR_BUFFER_BIT);
        float moved = font_test_print(&font, 20, 100, text);
        font_test_picture p = font_test_read();
        EXPECT_EQ(p.lit_in_columns(0, p.width), 0);
        size_t points = font_test_indices(text).size();
        EXPECT_NEAR(moved, points * font.pixels[' '] * gl_pixel_ratio, 1e-3);
    }
}

// Characters beyond U+00FF light pixels right of the raster position, 3- and 4-byte
// sequences alike; one no font has lights its box.
TEST_F(BitmapFont, CharactersBeyondLatinOneLightPixels)
{
    const char *cases[] = {"\xE2\x82\xAC", "\xD0\x96", "\xE4\xB8\xAD", "\xD7\xA9", "\xF0\x9D\x84\x9E",
                           "\xF4\x8F\xBF\xBD"};
    for (const char *text : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        glClear(GL_COLOR_BUFFER_BIT);
        font_test_print(&font, 20, 100, text);
        font_test_picture p = font_test_read();
        const int x0 = 20;   // the projection counts device pixels
        EXPECT_GT(p.lit_in_columns(x0 - 2, p.width), 4);
        EXPECT_EQ(p.lit_in_columns(0, x0 - 3), 0);
    }
}

// Every byte value and malformed sequences reach only this font's lists: red lists made
// just before and just after the font are never called, and the list base comes back.
TEST_F(BitmapFont, PrintingCallsNoOtherLists)
{
    // Red lists made just before and just after a font: where an offset base or a missing
    // list would lead.
    auto red_list = [] {
        GLuint list = glGenLists(1);
        glNewList(list, GL_COMPILE);
        glPushAttrib(GL_CURRENT_BIT);
        glColor3f(1, 0, 0);
        glRecti(0, 0, font_test_width, font_test_height);
        glPopAttrib();
        glEndList();
        return list;
    };
    GLuint before = red_list();
    bitmap_font second{};
    ASSERT_EQ(font_load(&second, "Arial", FONT_TEST_HEIGHT, 700), 0);
    GLuint after = red_list();

    std::vector<std::string> texts;
    std::string all;
    for (int b = 1; b < 256; b++) {
        texts.push_back(std::string(1, (char)b));
        all += (char)b;
    }
    texts.push_back(all);
    for (const char *s : {"\xC3", "\xE2\x82", "\xF4\x90\x80\x80", "\xED\xBF\xBF", "\xC1\x81"})
        texts.push_back(s);

    glListBase(7);
    glClear(GL_COLOR_BUFFER_BIT);
    for (const std::string &t : texts) {
        font_test_print(&font, 5, 40, t.c_str());
        font_test_print(&second, 5, 200, t.c_str());
    }
    GLint base = -1;
    glGetIntegerv(GL_LIST_BASE, &base);
    EXPECT_EQ(base, 7);
    glListBase(0);
    font_test_picture p = font_test_read();
    int red = 0;
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++)
            red += p.red(x, y);
    EXPECT_EQ(red, 0);
    EXPECT_GT(p.lit_in_columns(0, p.width), 0);   // the texts did draw

    // The red lists do draw when called, so a call would have shown.
    glCallList(before);
    EXPECT_TRUE(font_test_read().red(font_test_width / 2, font_test_height / 2));
    font_unload(&second);
    glDeleteLists(before, 1);
    glDeleteLists(after, 1);
}

static const unsigned char *font_test_no_face(int, size_t *size)
{
    *size = 0;
    return nullptr;
}

static const unsigned char *font_test_broken_face(int, size_t *size)
{
    static const unsigned char garbage[64] = {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'};
    *size = sizeof garbage;
    return garbage;
}

TEST_F(BitmapFont, AFailedLoadDrawsAndMeasuresNothing)
{
    enum { NONE, NO_FACE, BROKEN_FACE, NO_LISTS };
    struct { const char *what; int height; int failure; } cases[] = {
        {"height 0", 0, NONE},
        {"negative height", -12, NONE},
        {"no typeface", 16, NO_FACE},
        {"not a typeface", 16, BROKEN_FACE},
        {"no display lists to be had", 16, NO_LISTS},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        font_face_source = c.failure == NO_FACE ? font_test_no_face
                         : c.failure == BROKEN_FACE ? font_test_broken_face : original_face_source;
        bitmap_font failed;
        memset(&failed, 0x5A, sizeof failed);
        int result;
        if (c.failure == NO_LISTS) {
            glBegin(GL_POINTS);   // lists cannot be made between begin and end
            result = font_load(&failed, "Tahoma", c.height, 400);
            glEnd();
            glGetError();
        } else {
            result = font_load(&failed, "Tahoma", c.height, 400);
        }
        font_face_source = original_face_source;
        EXPECT_EQ(result, 1);
        EXPECT_EQ(failed.list_base, 0u);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_FLOAT_EQ(font_test_print(&failed, 20, 100, "Hello W\xC3\xB6rld"), 0.0f);
        EXPECT_EQ(font_test_read().lit_in_columns(0, font_test_width), 0);
        EXPECT_FLOAT_EQ(font_get_string_width(&failed, "Hello"), 0.0f);
        EXPECT_FLOAT_EQ(font_get_string_width(&failed, ""), -1.0f);
        font_unload(&failed);   // harmless on a font that never loaded
    }
}

TEST_F(BitmapFont, UnloadFreesTheLists)
{
    GLuint base = font.list_base;
    EXPECT_TRUE(glIsList(base));
    EXPECT_TRUE(glIsList(base + FONT_CHARACTERS - 1));
    font_unload(&font);
    EXPECT_EQ(font.list_base, 0u);
    EXPECT_FALSE(glIsList(base));
    EXPECT_FALSE(glIsList(base + FONT_CHARACTERS - 1));
}

// Glyphs are made at the device pixel ratio: at ratio r the letters are r times as tall in
// device pixels and the raster moves r times as far, while the measured widths (logical
// pixels) stay those of ratio 1.
TEST_F(BitmapFont, GlyphsFollowTheDevicePixelRatio)
{
    struct { double ratio; } cases[] = {{1.0}, {2.0}, {3.0}};
    const char *text = "Hxg";
    int one_height = 0;
    float one_width = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ratio);
        gl_pixel_ratio = c.ratio;
        bitmap_font scaled{};
        ASSERT_EQ(font_load(&scaled, "Tahoma", 20, 400), 0);
        glClear(GL_COLOR_BUFFER_BIT);
        float moved = font_test_print(&scaled, 10, 150, text);
        font_test_picture p = font_test_read();
        int h_right = 10 + (int)(scaled.pixels['H'] * c.ratio) - 1;
        int h_height = p.top_in_columns(10, h_right) - p.bottom_in_columns(10, h_right) + 1;
        EXPECT_EQ(p.bottom_in_columns(10, h_right), 150);   // H stands on the baseline
        float width = font_get_pixel_width(&scaled, text);
        EXPECT_NEAR(moved, width * c.ratio, 1e-3);
        if (c.ratio == 1.0) {
            one_height = h_height;
            one_width = width;
            EXPECT_GT(one_height, 8);
        } else {
            EXPECT_NEAR(h_height, one_height * c.ratio, c.ratio);
            EXPECT_FLOAT_EQ(width, one_width);
        }
        font_unload(&scaled);
    }
}

TEST_F(BitmapFont, BoldIsHeavierThanNormal)
{
    bitmap_font bold{};
    ASSERT_EQ(font_load(&bold, "Tahoma", FONT_TEST_HEIGHT, 700), 0);
    glClear(GL_COLOR_BUFFER_BIT);
    font_test_print(&font, 10, 100, "Wellington");
    int normal_ink = font_test_read().lit_in_columns(0, font_test_width);
    glClear(GL_COLOR_BUFFER_BIT);
    font_test_print(&bold, 10, 100, "Wellington");
    int bold_ink = font_test_read().lit_in_columns(0, font_test_width);
    EXPECT_GT(bold_ink, normal_ink * 5 / 4);
    EXPECT_GT(font_get_pixel_width(&bold, "Wellington"), font_get_pixel_width(&font, "Wellington"));
    font_unload(&bold);
}

// Loading sets the unpack state it needs and gives the caller's back: glyphs made under an
// odd caller state still draw the same, and that state is still in force afterwards.
TEST_F(BitmapFont, LoadingLeavesThePixelStoreAsItWas)
{
    glClear(GL_COLOR_BUFFER_BIT);
    font_test_print(&font, 20, 100, "Lg");
    font_test_picture expected = font_test_read();

    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_TRUE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 3);
    bitmap_font odd{};
    ASSERT_EQ(font_load(&odd, "Tahoma", FONT_TEST_HEIGHT, 400), 0);
    GLint alignment = 0, lsb_first = 0, row_length = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_UNPACK_LSB_FIRST, &lsb_first);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &row_length);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    EXPECT_EQ(alignment, 8);
    EXPECT_EQ(lsb_first, GL_TRUE);
    EXPECT_EQ(row_length, 3);

    glClear(GL_COLOR_BUFFER_BIT);
    font_test_print(&odd, 20, 100, "Lg");
    EXPECT_TRUE(font_test_read().rgb == expected.rgb);
    font_unload(&odd);
}
