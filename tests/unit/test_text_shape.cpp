// Shaping of text beyond Latin-1: which source draws each character (the fonts' own Latin-1
// glyphs, a built-in face, a system font, the placeholder box), the visual order of
// right-to-left runs inside left-to-right text and the other way round, Arabic letters
// joined by HarfBuzz, and combining marks kept with their letter.
#include "text/text_resources.h"
#include "text/text_shape.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>

namespace {

const double PIXELS = 13.0;

// The glyphs' sources and ids as a readable string: "a" for a Latin-1 character, "F:x" for
// the built-in face's glyph of character x (nominal form), "S" for a system font's glyph,
// "B" for a box, "F?" for a built-in glyph that is no nominal form of the text's characters.
std::string describe(const char *text, const std::vector<text_shaped_glyph> &glyphs)
{
    FT_Face face = text_shape_face(TEXT_FACE_REGULAR);
    std::string out;
    for (const text_shaped_glyph &g : glyphs) {
        if (!out.empty())
            out += ' ';
        if (g.source == TEXT_SHAPE_ATLAS) {
            out += (char)g.id;
            continue;
        }
        if (g.source == TEXT_SHAPE_BOX) {
            out += 'B';
            continue;
        }
        if (text_shape_builtin(g.source) < 0) {
            out += 'S';
            continue;
        }
        // The character of the text whose nominal glyph this is.
        std::string found = "F?";
        for (size_t at = 0; text[at];) {
            size_t n = 1;
            while (((unsigned char)text[at + n] & 0xC0) == 0x80)
                n++;
            std::string ch(text + at, n);
            uint32_t cp = 0;
            if (n == 1)
                cp = (unsigned char)ch[0];
            else if (n == 2)
                cp = ((ch[0] & 0x1F) << 6) | (ch[1] & 0x3F);
            else if (n == 3)
                cp = ((ch[0] & 0x0F) << 12) | ((ch[1] & 0x3F) << 6) | (ch[2] & 0x3F);
            if (FT_Get_Char_Index(face, cp) == g.id)
                found = "F:" + ch;
            at += n;
        }
        out += found;
    }
    return out;
}

TEST(TextShape, LatinOneTextsNeedNoShaping)
{
    const struct { const char *text; int latin1; } cases[] = {
        {"Plain ASCII 123", 1},
        {"Caf\xC3\xA9 M\xC3\xBCller \xC2\xA3", 1},   // U+00E9, U+00FC, U+00A3
        {"\xC3\xBF", 1},                              // U+00FF, the last
        {"\xC4\x80", 0},                              // U+0100, the first beyond
        {"e\xCC\x81", 0},                             // e and a combining acute
        {"\xD0\x96", 0},                              // Cyrillic
        {"\xE4\xB8\xAD", 0},                          // CJK
        {"bad \xC3 byte", 1},                         // malformed: drawn as always
    };
    for (const auto &c : cases)
        EXPECT_EQ(text_shape_latin1_only(c.text, strlen(c.text)), c.latin1) << c.text;
}

TEST(TextShape, SourcesAndVisualOrder)
{
    const struct { const char *what, *text, *glyphs; } cases[] = {
        {"Cyrillic from the built-in face", "\xD0\x96\xD0\xB0", "F:\xD0\x96 F:\xD0\xB0"},
        {"Greek between Latin-1", "a\xCE\xA9z", "a F:\xCE\xA9 z"},
        // Hebrew alef, bet, gimel read right to left: gimel stands leftmost.
        {"a right-to-left word alone", "\xD7\x90\xD7\x91\xD7\x92", "F:\xD7\x92 F:\xD7\x91 F:\xD7\x90"},
        {"a right-to-left word inside left-to-right text", "ab \xD7\x90\xD7\x91 cd",
         "a b   F:\xD7\x91 F:\xD7\x90   c d"},
        // A right-to-left text keeps its Latin word and number left to right, placed to the
        // left of the Hebrew that comes before them.
        {"left-to-right words inside right-to-left text", "\xD7\x90\xD7\x91 ab 12",
         "a b   1 2   F:\xD7\x91 F:\xD7\x90"},
        {"two right-to-left words", "\xD7\x90\xD7\x91 \xD7\x92", "F:\xD7\x92   F:\xD7\x91 F:\xD7\x90"},
        {"a character no font has", "x\xF4\x8F\xBF\xBDy", "x B y"},
        {"CJK from a system font", "\xE4\xB8\xAD", "S"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(describe(c.text, text_shape(TEXT_FACE_REGULAR, PIXELS, c.text, strlen(c.text))), c.glyphs);
    }
}

TEST(TextShape, ArabicLettersJoinAndMarksStayWithTheirLetter)
{
    // beh, yeh, teh: joined, each takes its initial, medial or final form, none its nominal one.
    const char *arabic = "\xD8\xA8\xD9\x8A\xD8\xAA";
    const std::vector<text_shaped_glyph> &joined = text_shape(TEXT_FACE_REGULAR, PIXELS, arabic, strlen(arabic));
    ASSERT_EQ(joined.size(), 3u);
    EXPECT_EQ(describe(arabic, joined), "F? F? F?");
    for (const text_shaped_glyph &g : joined)
        EXPECT_EQ(g.spaced, 0) << "joined letters take no letter spacing";
    // q and a combining acute (no precomposed form): two glyphs of one cluster, the mark without an advance of
    // its own, and the letter spacing after the mark only.
    const char *marked = "q\xCC\x81";
    const std::vector<text_shaped_glyph> &e = text_shape(TEXT_FACE_REGULAR, PIXELS, marked, strlen(marked));
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(text_shape_builtin(e[0].source), TEXT_FACE_REGULAR);
    EXPECT_GT(e[0].advance, 0);
    EXPECT_EQ(e[1].advance, 0);
    EXPECT_EQ(e[0].spaced, 0);
    EXPECT_EQ(e[1].spaced, 1);
    EXPECT_LT(e[1].x_offset, 0);   // drawn back over its letter
}

TEST(TextShape, WithoutSystemFontsWhatTheBuiltInFacesLackIsABox)
{
    text_shape_release();
    text_shape_use_system_fonts = 0;
    const char *cjk = "\xE4\xB8\xAD\xE6\x96\x87";
    EXPECT_EQ(describe(cjk, text_shape(TEXT_FACE_BOLD, PIXELS, cjk, strlen(cjk))), "B B");
    text_shape_release();
    text_shape_use_system_fonts = 1;
    EXPECT_EQ(describe(cjk, text_shape(TEXT_FACE_BOLD, PIXELS, cjk, strlen(cjk))), "S S");
}

} // namespace
