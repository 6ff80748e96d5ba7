// UTF-8, the text encoding of page files, options and the command line: decoding one code
// point at a time for the fonts, and cutting text to a field's size on a character boundary.
#pragma once
#include <cstddef>
#include <cstdint>

// What utf8_decode gives for a malformed sequence.
constexpr int32_t UTF8_INVALID = -1;

// Decodes the sequence that starts at s, with n bytes available (n >= 1). Sets *code_point
// and returns the bytes taken (1 to 4). A malformed sequence (a stray continuation byte, a
// lead byte without its continuations, an overlong form, a surrogate, beyond U+10FFFF) gives
// UTF8_INVALID and takes its maximal invalid part: the lead byte and the continuation bytes
// that were valid for it, so the next call starts where a new sequence may begin.
int utf8_decode(const char *s, size_t n, int32_t *code_point);
// The length of the longest start of s[0 .. length) that is at most max bytes and does not
// end inside a sequence (a malformed part counts as whole).
size_t utf8_cut_length(const char *s, size_t length, size_t max);
// Copies the NUL-terminated src into dst of capacity cap (including the terminator), cut
// with utf8_cut_length when it is longer. cap 0 writes nothing.
void utf8_copy(char *dst, const char *src, size_t cap);
