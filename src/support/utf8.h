// UTF-8, the text encoding of page files, options and the command line: decoding one code
// point at a time for the fonts, counting characters, and cutting text to a field's limit.
// A character is one code point (a malformed part counts as one). Field limits count
// characters, so a field of N characters holds up to 4 N bytes; every cut keeps whole
// characters and never parts a character from the combining marks that follow it.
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
// The bytes a field of chars characters needs, with its terminator.
constexpr size_t utf8_field_size(int chars)
{
    return 4 * (size_t)chars + 1;
}
// 1 when the code point is a combining mark (Unicode general category M): it belongs to the
// character before it, so no cut falls between them.
int utf8_is_combining_mark(int32_t code_point);
// 1 when the code point is a letter of any script or a decimal digit (categories L, Nd).
int utf8_is_letter_or_digit(int32_t code_point);
// The characters of s[0 .. length).
size_t utf8_count(const char *s, size_t length);
// The length of the longest start of s[0 .. length) that holds at most max_chars characters
// in at most max_bytes bytes, ends on no part of a sequence (a malformed part counts as
// whole) and is not followed by a combining mark: a cut that would part a character from
// its marks falls before the character.
size_t utf8_cut(const char *s, size_t length, size_t max_chars, size_t max_bytes);
// utf8_cut by bytes alone.
size_t utf8_cut_length(const char *s, size_t length, size_t max);
// Copies the NUL-terminated src into dst of capacity cap (including the terminator), cut
// with utf8_cut_length when it is longer. cap 0 writes nothing.
void utf8_copy(char *dst, const char *src, size_t cap);
// Copies src into dst of capacity cap, cut to at most max_chars characters (and cap - 1
// bytes) with utf8_cut. A field of N characters passes utf8_field_size(N) as cap.
void utf8_copy_field(char *dst, size_t cap, const char *src, int max_chars);
// An edit's text s[0 .. length) after an insertion that ends at byte cursor (a character
// boundary): when the text holds more than max_chars characters, *from is set so that
// removing [*from, cursor) leaves at most max_chars (as much of the insertion as fits, and
// never a letter without the marks that follow it) and the result is 1; 0 when the text
// is within the limit.
int utf8_overflow_before(const char *s, size_t length, size_t cursor, size_t max_chars, size_t *from);
