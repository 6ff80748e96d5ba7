// UTF-8 decoding and cuts: every malformed form gives one invalid step of the right length,
// and no cut leaves half a character.
#include "support/utf8.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

struct decode_case {
    const char *text;
    std::vector<int32_t> code_points;
};

static std::vector<int32_t> utf8_all(const std::string &s)
{
    std::vector<int32_t> out;
    for (size_t at = 0; at < s.size();) {
        int32_t cp;
        at += (size_t)utf8_decode(s.data() + at, s.size() - at, &cp);
        out.push_back(cp);
    }
    return out;
}

TEST(Utf8, DecodesWholeAndMalformedSequences)
{
    const int32_t X = UTF8_INVALID;
    const decode_case cases[] = {
        {"Caf\xC3\xA9", {'C', 'a', 'f', 0xE9}},
        {"\xC2\xA3" "5", {0xA3, '5'}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x99\x82", {0x1F642}},
        {"\x80" "a", {X, 'a'}},                   // stray continuation byte
        {"\xC3" "a", {X, 'a'}},                   // lead byte without its continuation
        {"\xC0\xAF", {X, X}},                     // overlong slash
        {"\xE0\x80\xAF", {X, X, X}},              // overlong three-byte form
        {"\xED\xA0\x80", {X, X, X}},              // surrogate
        {"\xF4\x90\x80\x80", {X, X, X, X}},       // beyond U+10FFFF
        {"\xE2\x82" "a", {X, 'a'}},               // cut three-byte sequence: one step
        {"\xFF", {X}},
    };
    for (const decode_case &c : cases)
        EXPECT_EQ(utf8_all(c.text), c.code_points) << c.text;
}

TEST(Utf8, TruncatedInputNeverReadsPastItsEnd)
{
    const char text[] = "\xF0\x9F\x99\x82";
    for (size_t n = 1; n < 4; n++) {
        int32_t cp;
        EXPECT_EQ(utf8_decode(text, n, &cp), (int)n);
        EXPECT_EQ(cp, UTF8_INVALID);
    }
}

TEST(Utf8, CutsKeepWholeCharacters)
{
    const struct { const char *text; size_t max; size_t kept; } cases[] = {
        {"abc", 5, 3},
        {"ab\xC3\xA9", 3, 2},          // would split é
        {"ab\xC3\xA9", 4, 4},
        {"\xE2\x82\xAC\xE2\x82\xAC", 5, 3},
        {"a\x80\x80", 2, 2},           // malformed bytes count as whole
        {"\xF0\x9F\x99\x82x", 3, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(utf8_cut_length(c.text, strlen(c.text), c.max), c.kept) << c.text << " " << c.max;
    char out[4];
    utf8_copy(out, "ab\xC3\xA9", sizeof out);
    EXPECT_STREQ(out, "ab");
    utf8_copy(out, "x\xC3\xA9", sizeof out);
    EXPECT_STREQ(out, "x\xC3\xA9");
}

// Thirty copies of one character, for the field limits.
static std::string utf8_repeat(const char *character, int times)
{
    std::string s;
    for (int i = 0; i < times; i++)
        s += character;
    return s;
}

TEST(Utf8, FieldCutsCountCharactersAndKeepClustersWhole)
{
    const std::string cjk30 = utf8_repeat("\xe6\xbc\xa2", 30);           // 90 bytes
    const std::string emoji30 = utf8_repeat("\xf0\x9f\x98\x80", 30);     // 120 bytes
    const std::string e_acute = "e\xcc\x81";                             // e + combining acute
    const struct {
        std::string text;
        int max_chars;
        std::string kept;
    } cases[] = {
        {cjk30, 30, cjk30},                                   // 30 CJK characters kept whole
        {cjk30 + "\xe6\xbc\xa2", 30, cjk30},                  // the 31st is cut, whole
        {emoji30, 30, emoji30},                               // 4-byte characters
        {emoji30 + "x", 30, emoji30},
        {"abc" + std::string("\xe2\x80\x94") + "d", 4, "abc\xe2\x80\x94"},
        {"ab" + e_acute, 3, "ab"},                            // the cut would part e from its accent
        {"ab" + e_acute, 4, "ab" + e_acute},
        {"ab" + e_acute + "c", 4, "ab" + e_acute},
        {"a" + std::string("e\xcc\x81\xcc\xa3"), 3, "a"},      // a base with two marks goes whole
        {"\xe0\xa4\xb9\xe0\xa4\xbf\xe0\xa4\x82", 2, ""},       // Devanagari syllable: letter, vowel sign, mark
        {"\xcc\x81\xcc\x81" "a", 1, ""},                       // marks with no base before them
        {"\xd9\x84\xd9\x90\xd8\xb9", 1, ""},              // an Arabic letter with its kasra
        {"\xd9\x84\xd9\x90\xd8\xb9", 2, "\xd9\x84\xd9\x90"},
        {"x\xff\xfe", 2, "x\xff"},                             // malformed bytes count one each
        {"\xe6\xbc", 1, "\xe6\xbc"},                           // a lone partial sequence is one step
        {"", 30, ""},
    };
    for (const auto &c : cases) {
        size_t kept = utf8_cut(c.text.data(), c.text.size(), (size_t)c.max_chars, SIZE_MAX);
        EXPECT_EQ(c.text.substr(0, kept), c.kept) << c.text << " " << c.max_chars;
        std::vector<char> field(utf8_field_size(c.max_chars));
        utf8_copy_field(field.data(), field.size(), c.text.c_str(), c.max_chars);
        EXPECT_EQ(std::string(field.data()), c.kept) << c.text;
    }
}

TEST(Utf8, ByteCutsNeverPartACharacterFromItsMarks)
{
    // "née" with a combining acute: n, e, U+0301, e.
    const char text[] = "ne\xcc\x81" "e";
    const struct { size_t max; size_t kept; } cases[] = {
        {1, 1}, {2, 1}, {3, 1}, {4, 4}, {5, 5},
    };
    for (const auto &c : cases)
        EXPECT_EQ(utf8_cut_length(text, strlen(text), c.max), c.kept) << c.max;
}

TEST(Utf8, CountsCharactersNotBytes)
{
    const struct { const char *text; size_t chars; } cases[] = {
        {"", 0}, {"abc", 3}, {"\xd0\x98\xd0\xb3\xd1\x80\xd1\x8b", 4}, {"\xf0\x9f\x98\x80!", 2},
        {"e\xcc\x81", 2}, {"\xff\xc3", 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(utf8_count(c.text, strlen(c.text)), c.chars) << c.text;
}

TEST(Utf8, ClassesOfCodePoints)
{
    const struct { int32_t cp; int mark; int letter; } cases[] = {
        {'a', 0, 1}, {'7', 0, 1}, {'_', 0, 0}, {' ', 0, 0}, {0xE9, 0, 1},
        {0x0301, 1, 0}, {0x0418, 0, 1}, {0x6F22, 0, 1}, {0x0627, 0, 1}, {0x0650, 1, 0},
        {0x05D0, 0, 1}, {0x093F, 1, 0}, {0x0663, 0, 1}, {0xFF11, 0, 1}, {0x2014, 0, 0},
        {0x1F600, 0, 0}, {0xFE0F, 1, 0}, {0x20DD, 1, 0}, {UTF8_INVALID, 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(utf8_is_combining_mark(c.cp), c.mark) << std::hex << c.cp;
        EXPECT_EQ(utf8_is_letter_or_digit(c.cp), c.letter) << std::hex << c.cp;
    }
}

TEST(Utf8, InsertionsPastALimitKeepWhatFits)
{
    // text after the insertion, the cursor behind it, the limit, what stays.
    const struct { std::string text; size_t cursor; size_t max; std::string kept; } cases[] = {
        {"abc", 3, 5, "abc"},                                      // within the limit
        {"abcdef", 6, 4, "abcd"},                                  // typed at the end
        {"abXYZcd", 5, 5, "abXcd"},                                // pasted in the middle
        {"\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2", 9, 2, "\xe6\xbc\xa2\xe6\xbc\xa2"},   // whole characters
        {"\xf0\x9f\x98\x80\xf0\x9f\x98\x80", 8, 1, "\xf0\x9f\x98\x80"},
        {"abe\xcc\x81", 5, 3, "ab"},                               // the accent takes its letter along
        {"ae\xcc\x81\xcc\xa3" "b", 7, 3, "a"},
        {"XYZabc", 3, 2, "abc"},                                   // the text behind the cursor is kept
    };
    for (const auto &c : cases) {
        size_t from = 99;
        int over = utf8_overflow_before(c.text.data(), c.text.size(), c.cursor, c.max, &from);
        std::string kept = over ? c.text.substr(0, from) + c.text.substr(c.cursor) : c.text;
        EXPECT_EQ(kept, c.kept) << c.text;
        EXPECT_EQ(over, c.kept != c.text) << c.text;
    }
}
