// Folding text for forgiving comparison: full Unicode case folding, compatibility
// decomposition, combining marks dropped, so "Émile", "EMILE" and "emile" fold alike, in
// every script. The find over names and descriptions compares folded texts.
#pragma once
#include <cstddef>
#include <string>

// Appends the folded code points of the UTF-8 text s[0 .. n) to *out. Malformed bytes are
// skipped. A handful of letters that have no decomposition but read as a base letter with
// a stroke (ø, ł, đ, ħ, ŧ) fold to that base letter.
void text_fold(const char *s, size_t n, std::u32string *out);

// Whether a code point counts as part of a word: a letter or a digit of any script.
bool text_fold_is_word_char(char32_t c);
// Whether a code point is an upper-case letter (where a word of "LibreOffice" begins).
bool text_fold_is_upper(char32_t c);
