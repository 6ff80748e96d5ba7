// Texture font arithmetic from the built-in glyph table: widths of texts with spaces,
// unregistered characters, Latin-1 letters and malformed UTF-8, and the close font.
#include "text/tex_font.h"
#include "text/tex_font_batch.h"
#include <gtest/gtest.h>
#include <cstring>

class TexFont : public ::testing::Test {
protected:
    void SetUp() override { tex_font_register_fonts(); }
};

// The width rule, spelled out over the font's own glyph records.
static int expected_width(const tex_font *f, const std::initializer_list<int> &code_points)
{
    float w = 0;
    for (int c : code_points) {
        const tex_font_glyph &g = f->glyphs[c >= 0 && c < 256 ? c : 0];
        float a = (c > 32 && c < 256 && g.code != 0) ? g.width : f->glyphs['i'].width;
        w += a + f->spacing - f->margin;
    }
    return (int)(w + f->margin);
}

TEST_F(TexFont, EveryFontRegistersAsciiAndLatin1ButNotSpaceOrGrave)
{
    for (int f = 0; f < TEX_FONT_TOTAL; f++) {
        const tex_font *font = tex_font_records[f];
        EXPECT_EQ(font->texture, TEX_FONT_TABLE[f].texture) << f;
        EXPECT_EQ(font->glyphs[' '].code, 0) << f;
        EXPECT_EQ(font->glyphs['`'].code, 0) << f;
        EXPECT_EQ(font->glyphs[0x7F].code, 0) << f;
        EXPECT_EQ(font->glyphs[0xA0].code, 0) << f;   // the no-break space draws nothing
        for (int c : {(int)'!', (int)'A', (int)'g', (int)'~', 0xA3, 0xE9, 0xFC, 0xFF}) {
            const tex_font_glyph &g = font->glyphs[c];
            EXPECT_EQ(g.code, c) << f << " " << c;
            EXPECT_GT(g.width, font->margin) << f << " " << c;
            EXPECT_FLOAT_EQ(g.width, (float)(g.x2 - g.x1));
            EXPECT_FLOAT_EQ(g.s1, g.x1 / 512.0f);
            EXPECT_FLOAT_EQ(g.t2, g.y2 / 256.0f);
        }
    }
}

static const char *c_empty = "";

TEST_F(TexFont, WidthsFollowTheGlyphTable)
{
    const tex_font *f = &tahoma_9_normal;
    const struct { const char *text; std::initializer_list<int> code_points; } cases[] = {
        {"A", {'A'}},
        {"AA", {'A', 'A'}},
        {"A A", {'A', ' ', 'A'}},
        {"a`b", {'a', ' ', 'b'}},            // grave accent: advances like a space
        {"a\tb", {'a', ' ', 'b'}},           // tab
        {"a\xC2\xA0" "b", {'a', ' ', 'b'}},  // no-break space: advances like a space
        {"Caf\xC3\xA9", {'C', 'a', 'f', 0xE9}},
        {"\xC2\xA3" "5", {0xA3, '5'}},
        {"x\xC3(", {'x', ' ', '('}},          // malformed sequence: one space
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tex_font_get_string_width(f, "%s", c.text), expected_width(f, c.code_points)) << c.text;
    EXPECT_EQ(tex_font_get_string_width(f, "%s", c_empty), 6);   // an empty text measures the margin
    EXPECT_EQ(tex_font_get_string_width(f, nullptr), 0);
    // Beyond Latin-1 a character takes its own advance, not a space's: the euro sign about
    // as wide as a "C", a CJK ideograph (a system font's) wider than any Latin letter.
    const int space = tex_font_get_string_width(f, " ");
    EXPECT_NEAR(tex_font_get_string_width(f, "\xE2\x82\xAC"), tex_font_get_string_width(f, "C"), 2);
    EXPECT_GT(tex_font_get_string_width(f, "\xE2\x82\xAC"), space);
    EXPECT_GT(tex_font_get_string_width(f, "\xE4\xB8\xAD"), tex_font_get_string_width(f, "W"));
    // A space advances like an "i".
    EXPECT_EQ(tex_font_get_string_width(f, " ") - tex_font_get_string_width(f, "%s", c_empty),
              (int)(f->glyphs['i'].width + f->spacing - f->margin));
}

TEST_F(TexFont, CloseFontSharesGlyphsAndIsHalfAPixelNarrowerPerCharacter)
{
    for (int c = 0; c < TEX_FONT_GLYPHS; c++) {
        EXPECT_EQ(tahoma_9_close.glyphs[c].code, tahoma_9_normal.glyphs[c].code);
        EXPECT_EQ(tahoma_9_close.glyphs[c].x1, tahoma_9_normal.glyphs[c].x1);
    }
    const char *text = "Documents and Settings";
    float normal = tex_font_text_width(&tahoma_9_normal, text, strlen(text));
    float close = tex_font_text_width(&tahoma_9_close, text, strlen(text));
    EXPECT_FLOAT_EQ(normal - close, 0.5f * (float)strlen(text));
}

TEST_F(TexFont, LongTextsAreCutOnACharacterBoundary)
{
    // 133 two-byte letters: the 267-byte limit falls inside the last one, which is left out.
    std::string text;
    for (int i = 0; i < 140; i++)
        text += "\xC3\xA9";
    const tex_font *f = &tahoma_9_normal;
    float e = f->glyphs[0xE9].width + f->spacing - f->margin;
    EXPECT_EQ(tex_font_get_string_width(f, "%s", text.c_str()), (int)(133 * e + f->margin));
}
