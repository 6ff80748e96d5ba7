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
