// The find's matching and order: each rank from the best (the name's start) to the weakest
// (one typo), case, accents and other scripts folded away, and ties broken by use, then by
// nearness to the page centre.
#include "find/find_match.h"
#include "support/text_fold.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>

static int test_rank(const char *query, const char *text, bool is_name = true)
{
    find_query q;
    find_text t;
    find_query_prepare(query, strlen(query), &q);
    find_text_prepare(text, strlen(text), &t);
    return find_match_rank(q, t, is_name);
}

struct find_case {
    const char *query;
    const char *text;
    int rank;
};

TEST(FindMatch, RanksEachKindOfMatch)
{
    static const find_case cases[] = {
        {"gi", "Gimp", FIND_RANK_NAME_PREFIX},
        {"GIMP", "gimp", FIND_RANK_NAME_PREFIX},
        {"image", "GNU Image Manipulation Program", FIND_RANK_WORD_PREFIX},
        {"image man", "GNU Image Manipulation Program", FIND_RANK_WORD_PREFIX},
        {"gim", "GNU Image Manipulation Program", FIND_RANK_INITIALS},
        {"imp", "GNU Image Manipulation Program", FIND_RANK_INITIALS},
        {"lo", "LibreOffice Writer", FIND_RANK_INITIALS},
        {"low", "LibreOffice Writer", FIND_RANK_INITIALS},
        {"ffx", "Firefox", FIND_RANK_GAPS},
        {"trml", "Terminal", FIND_RANK_GAPS},
        {"nautlius", "Nautilus", FIND_RANK_TYPO}, // two letters swapped
        {"firefix", "Firefox", FIND_RANK_TYPO},   // one changed
        {"firfox", "Firefox", FIND_RANK_GAPS},    // one missing: still the letters in order
        {"fierfox", "Firefox", FIND_RANK_TYPO},   // swapped in the middle
        {"fireefox", "Firefox", FIND_RANK_TYPO},  // one extra
        {"calculetor", "Calculator", FIND_RANK_TYPO},
        {"calcul", "Kalkulator Calculator", FIND_RANK_WORD_PREFIX},
        {"kalkulatar", "Calculator Kalkulator", FIND_RANK_TYPO}, // in any word
        {"tirm", "Term", FIND_RANK_NONE}, // a typo in a short word is not forgiven
        {"fxx", "Firefox", FIND_RANK_NONE},
        {"xf", "Firefox", FIND_RANK_NONE},        // gaps start at a word's first letter
        {"nautilsx", "Nautilus", FIND_RANK_NONE}, // two edits
        {"", "Anything", FIND_RANK_NONE},
        {"  ", "Anything", FIND_RANK_NONE},
        {"a", "", FIND_RANK_NONE},
    };
    for (const find_case &c : cases)
        EXPECT_EQ(test_rank(c.query, c.text), c.rank) << c.query << " in " << c.text;
}

TEST(FindMatch, FoldsCaseAccentsAndCompatibilityFormsInEveryScript)
{
    static const find_case cases[] = {
        {"emile", "Émile Zola", FIND_RANK_NAME_PREFIX},
        {"ÉMILE", "emile zola", FIND_RANK_NAME_PREFIX},
        {"strasse", "Straße", FIND_RANK_NAME_PREFIX},   // full case folding
        {"lodz", "Łódź", FIND_RANK_NAME_PREFIX},        // a stroke without decomposition
        {"ﬁle", "File Manager", FIND_RANK_NAME_PREFIX}, // a ligature
        {"игр", "Игры и развлечения", FIND_RANK_NAME_PREFIX},
        {"РАЗВ", "Игры и развлечения", FIND_RANK_WORD_PREFIX},
        {"ελλ", "Ελληνικά", FIND_RANK_NAME_PREFIX},
        {"ΣΟΦΙΑ", "σοφια", FIND_RANK_NAME_PREFIX}, // final sigma folds as sigma
        {"文本", "文本编辑器", FIND_RANK_NAME_PREFIX},
        {"编辑", "文本 编辑器", FIND_RANK_WORD_PREFIX},
        {"متصفح", "متصفح الويب", FIND_RANK_NAME_PREFIX},
        {"הדפ", "דפדפן הדפסה", FIND_RANK_WORD_PREFIX},
    };
    for (const find_case &c : cases)
        EXPECT_EQ(test_rank(c.query, c.text), c.rank) << c.query << " in " << c.text;
}

TEST(FindMatch, OnlyTheNameRanksAsTheNamesStart)
{
    EXPECT_EQ(test_rank("web", "Web browser", true), FIND_RANK_NAME_PREFIX);
    EXPECT_EQ(test_rank("web", "Web browser", false), FIND_RANK_WORD_PREFIX);

    const char *texts[] = {"Files", "Browse the file system", "nautilus"};
    find_text prepared[3];
    for (int i = 0; i < 3; i++)
        find_text_prepare(texts[i], strlen(texts[i]), &prepared[i]);
    find_query q;
    find_query_prepare("nautilus", 8, &q);
    EXPECT_EQ(find_match_best(q, prepared, 3), FIND_RANK_WORD_PREFIX);
    find_query_prepare("fil", 3, &q);
    EXPECT_EQ(find_match_best(q, prepared, 3), FIND_RANK_NAME_PREFIX);
    find_query_prepare("bro", 3, &q);
    EXPECT_EQ(find_match_best(q, prepared, 1), FIND_RANK_NONE); // the description is not searched
    EXPECT_EQ(find_match_best(q, prepared, 2), FIND_RANK_WORD_PREFIX);
}

TEST(FindMatch, WordsSplitAtPunctuationAndCaseChanges)
{
    find_text t;
    const char *text = "org.gnome.TextEditor (new-window)";
    find_text_prepare(text, strlen(text), &t);
    std::u32string expected = U"org gnome text editor new window";
    EXPECT_EQ(t.folded, expected);
    ASSERT_EQ(t.word_starts.size(), 6u);
    EXPECT_EQ(t.word_starts[3], 15u);
    // Malformed bytes are skipped, never read past.
    const char bad[] = "ab\xff\xfe"
                       "cd\xe2\x82";
    find_text_prepare(bad, sizeof bad - 1, &t);
    EXPECT_EQ(t.folded, U"ab cd");
}

TEST(FindMatch, TiesGoToTheMostUsedThenTheNearest)
{
    find_candidate c[] = {
        {FIND_RANK_GAPS, 9.0, 1.0f, 0},         {FIND_RANK_WORD_PREFIX, 0.0, 5.0f, 1},
        {FIND_RANK_WORD_PREFIX, 2.5, 9.0f, 2},  {FIND_RANK_WORD_PREFIX, 0.0, 2.0f, 3},
        {FIND_RANK_NAME_PREFIX, 0.0, 50.0f, 4}, {FIND_RANK_WORD_PREFIX, 0.0, 2.0f, 5},
    };
    find_sort(c, 6);
    const int order[] = {4, 2, 3, 5, 1, 0};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(c[i].index, order[i]) << i;
}
