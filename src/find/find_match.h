// Matching typed text against an object's texts for the find: forgiving and ranked (the
// name's prefix, a word's prefix, the words' initials, the letters in order with gaps, one
// typo in a longer word), case- and accent-insensitive in every script, and the order of
// the matches (rank, then use, then nearness to the page centre).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Ranks, best last; FIND_RANK_NONE is no match.
enum {
    FIND_RANK_NONE = 0,
    FIND_RANK_TYPO = 1,        // one letter wrong, missing, extra or swapped (5 letters or more)
    FIND_RANK_GAPS = 2,        // the letters in order, with others between them
    FIND_RANK_INITIALS = 3,    // "gi" for "GNU Image Manipulation", "lo" for "LibreOffice"
    FIND_RANK_WORD_PREFIX = 4, // the start of a word of the text
    FIND_RANK_NAME_PREFIX = 5, // the start of the name
};

// A text prepared once for many queries: folded (text_fold), its words separated by one
// space, with the index of each word's first letter. A word ends at anything that is not a
// letter or digit, and also where a lower-case letter is followed by an upper-case one.
struct find_text {
    std::u32string folded;
    std::vector<uint32_t> word_starts;
};
void find_text_prepare(const char *utf8, size_t length, find_text *out);

// What was typed, prepared: folded as texts are, and its letters without the spaces.
struct find_query {
    std::u32string folded;
    std::u32string letters;
};
void find_query_prepare(const char *utf8, size_t length, find_query *out);

// The rank of text for query. is_name: the text is the object's name, the only text whose
// own start ranks FIND_RANK_NAME_PREFIX (the start of any other text ranks as a word's).
// An empty query matches nothing.
int find_match_rank(const find_query &query, const find_text &text, bool is_name);

// The best rank over an object's texts: texts[0] is its name, the rest (description,
// generic name, keywords, program file name) count as other texts.
int find_match_best(const find_query &query, const find_text *texts, int texts_total);

// One match to order: its rank, its use score (higher first) and its distance from the
// page centre (nearer first); index is the caller's, and the last tie-breaker.
struct find_candidate {
    int rank;
    double use;
    float distance;
    int index;
};
// Orders the matches best first: rank, then use, then distance, then index.
void find_sort(find_candidate *candidates, int total);
