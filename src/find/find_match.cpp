// Forgiving, ranked matching of typed text against prepared texts. Everything compares
// folded code points, so case, accents and compatibility forms never matter.
#include "find/find_match.h"

#include <algorithm>

#include "support/text_fold.h"
#include "support/utf8.h"

// Typos are forgiven only in what was typed with at least this many letters: in shorter
// words one changed letter makes too many other words.
static const size_t FIND_TYPO_MIN_LETTERS = 5;

// Splits the UTF-8 text into words (by the original text's letters and case, before
// folding loses the case) and appends each word's folded letters to out.
void find_text_prepare(const char *utf8, size_t length, find_text *out)
{
    out->folded.clear();
    out->word_starts.clear();
    size_t word_begin = 0;
    bool in_word = false;
    bool last_lower = false;
    auto end_word = [&](size_t end) {
        if (!in_word)
            return;
        if (!out->folded.empty())
            out->folded.push_back(U' ');
        size_t start = out->folded.size();
        text_fold(utf8 + word_begin, end - word_begin, &out->folded);
        if (out->folded.size() > start)
            out->word_starts.push_back((uint32_t)start);
        else if (!out->folded.empty() && out->folded.back() == U' ')
            out->folded.pop_back();
        in_word = false;
    };
    for (size_t i = 0; i < length;) {
        int32_t cp;
        int taken = utf8_decode(utf8 + i, length - i, &cp);
        bool word_char = cp != UTF8_INVALID && text_fold_is_word_char((char32_t)cp);
        bool upper = word_char && text_fold_is_upper((char32_t)cp);
        if (!word_char) {
            end_word(i);
        } else {
            if (in_word && upper && last_lower)
                end_word(i);
            if (!in_word) {
                in_word = true;
                word_begin = i;
            }
        }
        last_lower = word_char && !upper;
        i += (size_t)taken;
    }
    end_word(length);
}

void find_query_prepare(const char *utf8, size_t length, find_query *out)
{
    find_text words;
    find_text_prepare(utf8, length, &words);
    out->folded = words.folded;
    out->letters.clear();
    for (char32_t c : words.folded)
        if (c != U' ')
            out->letters.push_back(c);
}

static bool find_starts_with(const std::u32string &text, size_t at, const std::u32string &part)
{
    return text.size() - at >= part.size() && text.compare(at, part.size(), part) == 0;
}

// Initials from any word on: the query's letters are the first letters of consecutive words.
static bool find_initials(const find_query &query, const find_text &text)
{
    size_t k = query.letters.size();
    if (k < 2 || text.word_starts.size() < k)
        return false;
    for (size_t first = 0; first + k <= text.word_starts.size(); first++) {
        size_t j = 0;
        while (j < k && text.folded[text.word_starts[first + j]] == query.letters[j])
            j++;
        if (j == k)
            return true;
    }
    return false;
}

// The query's letters in order within one text, the first of them at the start of a word,
// so "gimp" finds "GNU Image Manipulation Program" and "ffx" finds "Firefox".
static bool find_gaps(const find_query &query, const find_text &text)
{
    if (query.letters.size() < 2)
        return false;
    for (uint32_t start : text.word_starts) {
        if (text.folded[start] != query.letters[0])
            continue;
        size_t j = 1;
        for (size_t i = start + 1; i < text.folded.size() && j < query.letters.size(); i++)
            if (text.folded[i] == query.letters[j])
                j++;
        if (j == query.letters.size())
            return true;
    }
    return false;
}

// Whether a and b differ by at most one edit: a letter changed, missing, extra, or two
// neighbours swapped (the optimal string alignment distance is at most 1).
static bool find_within_one_edit(const char32_t *a, size_t an, const char32_t *b, size_t bn)
{
    if (an > bn + 1 || bn > an + 1)
        return false;
    size_t i = 0;
    while (i < an && i < bn && a[i] == b[i])
        i++;
    if (i == an && i == bn)
        return true;
    auto same_tail = [&](size_t from_a, size_t from_b) {
        return an - from_a == bn - from_b && std::equal(a + from_a, a + an, b + from_b);
    };
    if (an == bn) {
        if (same_tail(i + 1, i + 1))
            return true; // changed
        return i + 1 < an && a[i] == b[i + 1] && a[i + 1] == b[i] &&
               same_tail(i + 2, i + 2); // swapped
    }
    return an > bn ? same_tail(i + 1, i) : same_tail(i, i + 1); // extra or missing
}

// One typo between the typed word and the start of a word of the text: the start compared
// is as long as the query, or one letter longer or shorter.
static bool find_typo(const find_query &query, const find_text &text)
{
    size_t k = query.letters.size();
    if (k < FIND_TYPO_MIN_LETTERS || query.folded.size() != k)
        return false;
    for (size_t w = 0; w < text.word_starts.size(); w++) {
        size_t start = text.word_starts[w];
        size_t end =
            w + 1 < text.word_starts.size() ? text.word_starts[w + 1] - 1 : text.folded.size();
        size_t word_length = end - start;
        for (size_t n = k - 1; n <= k + 1; n++) {
            if (n > word_length)
                break;
            if (find_within_one_edit(query.letters.data(), k, text.folded.data() + start, n))
                return true;
        }
    }
    return false;
}

int find_match_rank(const find_query &query, const find_text &text, bool is_name)
{
    if (query.letters.empty() || text.folded.empty())
        return FIND_RANK_NONE;
    if (find_starts_with(text.folded, 0, query.folded))
        return is_name ? FIND_RANK_NAME_PREFIX : FIND_RANK_WORD_PREFIX;
    for (uint32_t start : text.word_starts)
        if (find_starts_with(text.folded, start, query.folded))
            return FIND_RANK_WORD_PREFIX;
    if (find_initials(query, text))
        return FIND_RANK_INITIALS;
    if (find_gaps(query, text))
        return FIND_RANK_GAPS;
    if (find_typo(query, text))
        return FIND_RANK_TYPO;
    return FIND_RANK_NONE;
}

int find_match_best(const find_query &query, const find_text *texts, int texts_total)
{
    int best = FIND_RANK_NONE;
    for (int i = 0; i < texts_total && best < FIND_RANK_NAME_PREFIX; i++)
        best = std::max(best, find_match_rank(query, texts[i], i == 0));
    return best;
}

void find_sort(find_candidate *candidates, int total)
{
    std::sort(candidates, candidates + total, [](const find_candidate &a, const find_candidate &b) {
        if (a.rank != b.rank)
            return a.rank > b.rank;
        if (a.use != b.use)
            return a.use > b.use;
        if (a.distance != b.distance)
            return a.distance < b.distance;
        return a.index < b.index;
    });
}
