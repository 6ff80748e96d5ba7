// Folding text for forgiving comparison, through libunistring's case folding and
// normalisation tables (the full Unicode data, independent of the locale).
#include "support/text_fold.h"

#include <cstdlib>
#include <unicase.h>
#include <unictype.h>
#include <uninorm.h>

#include "support/utf8.h"

// Letters with a stroke or bar that Unicode does not decompose, folded to the letter a
// reader sees in them. Lower case only: case folding comes first.
static const char32_t text_fold_strokes[][2] = {
    {U'\u00f8', U'o'}, {U'\u0142', U'l'}, {U'\u0111', U'd'},
    {U'\u0127', U'h'}, {U'\u0167', U't'}, {U'\u0180', U'b'},
};
static const int text_fold_strokes_total = sizeof text_fold_strokes / sizeof text_fold_strokes[0];

static char32_t text_fold_stroke(char32_t c)
{
    for (int i = 0; i < text_fold_strokes_total; i++)
        if (text_fold_strokes[i][0] == c)
            return text_fold_strokes[i][1];
    return c;
}

void text_fold(const char *s, size_t n, std::u32string *out)
{
    std::u32string decoded;
    decoded.reserve(n);
    for (size_t i = 0; i < n;) {
        int32_t cp;
        int taken = utf8_decode(s + i, n - i, &cp);
        i += (size_t)taken;
        if (cp != UTF8_INVALID)
            decoded.push_back((char32_t)cp);
    }
    if (decoded.empty())
        return;
    size_t folded_length = 0;
    uint32_t *folded = u32_casefold((const uint32_t *)decoded.data(), decoded.size(), nullptr,
                                    UNINORM_NFKD, nullptr, &folded_length);
    if (!folded) { // out of memory: compare the text as it is
        out->append(decoded);
        return;
    }
    out->reserve(out->size() + folded_length);
    for (size_t i = 0; i < folded_length; i++) {
        char32_t c = (char32_t)folded[i];
        if (uc_is_general_category((ucs4_t)c, UC_CATEGORY_M))
            continue;
        out->push_back(text_fold_stroke(c));
    }
    free(folded);
}

bool text_fold_is_word_char(char32_t c)
{
    return uc_is_alnum((ucs4_t)c) || uc_is_general_category((ucs4_t)c, UC_CATEGORY_M);
}

bool text_fold_is_upper(char32_t c)
{
    return uc_is_upper((ucs4_t)c);
}
