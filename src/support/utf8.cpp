// UTF-8 decoding and character-boundary cuts (see utf8.h).
#include "support/utf8.h"
#include <cstdint>
#include <cstring>

static int utf8_continuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The sequence length a lead byte announces, and the range its second byte must lie in
// (which rules out overlong forms, surrogates and code points beyond U+10FFFF); 0 when the
// byte cannot begin a sequence.
static int utf8_lead(unsigned char c, unsigned char *low, unsigned char *high)
{
    *low = 0x80;
    *high = 0xBF;
    if (c < 0x80)
        return 1;
    if (c < 0xC2)
        return 0;
    if (c < 0xE0)
        return 2;
    if (c < 0xF0) {
        if (c == 0xE0)
            *low = 0xA0;
        else if (c == 0xED)
            *high = 0x9F;
        return 3;
    }
    if (c < 0xF5) {
        if (c == 0xF0)
            *low = 0x90;
        else if (c == 0xF4)
            *high = 0x8F;
        return 4;
    }
    return 0;
}

int utf8_decode(const char *s, size_t n, int32_t *code_point)
{
    const unsigned char *p = (const unsigned char *)s;
    unsigned char low, high;
    int length = utf8_lead(p[0], &low, &high);
    *code_point = UTF8_INVALID;
    if (length == 1) {
        *code_point = p[0];
        return 1;
    }
    if (length == 0)
        return 1;
    int32_t value = p[0] & (0x7F >> length);
    for (int k = 1; k < length; k++) {
        if ((size_t)k >= n)
            return k;
        unsigned char c = p[k];
        if (k == 1 ? (c < low || c > high) : !utf8_continuation(c))
            return k;
        value = (value << 6) | (c & 0x3F);
    }
    *code_point = value;
    return length;
}

size_t utf8_count(const char *s, size_t length)
{
    size_t chars = 0;
    for (size_t at = 0; at < length; chars++) {
        int32_t code_point;
        at += (size_t)utf8_decode(s + at, length - at, &code_point);
    }
    return chars;
}

size_t utf8_cut(const char *s, size_t length, size_t max_chars, size_t max_bytes)
{
    // Each character takes at least one byte, so a text no longer than both limits fits.
    if (length <= max_bytes && length <= max_chars)
        return length;
    size_t at = 0;
    size_t cluster = 0;   // where the character that the marks so far belong to begins
    size_t chars = 0;
    while (at < length) {
        int32_t code_point;
        size_t next = at + (size_t)utf8_decode(s + at, length - at, &code_point);
        int mark = code_point >= 0 && utf8_is_combining_mark(code_point);
        if (next > max_bytes || chars >= max_chars)
            return mark ? cluster : at;
        if (!mark)
            cluster = at;
        at = next;
        chars++;
    }
    return at;
}

size_t utf8_cut_length(const char *s, size_t length, size_t max)
{
    return utf8_cut(s, length, SIZE_MAX, max);
}

void utf8_copy(char *dst, const char *src, size_t cap)
{
    if (cap == 0)
        return;
    size_t length = strlen(src);
    size_t kept = utf8_cut_length(src, length, cap - 1);
    memmove(dst, src, kept);
    dst[kept] = 0;
}

void utf8_copy_field(char *dst, size_t cap, const char *src, int max_chars)
{
    if (cap == 0)
        return;
    size_t length = strlen(src);
    size_t kept = utf8_cut(src, length, max_chars < 0 ? 0 : (size_t)max_chars, cap - 1);
    memmove(dst, src, kept);
    dst[kept] = 0;
}

int utf8_overflow_before(const char *s, size_t length, size_t cursor, size_t max_chars, size_t *from)
{
    const size_t total = utf8_count(s, length);
    if (total <= max_chars)
        return 0;
    const size_t before = utf8_count(s, cursor);
    size_t keep = before > total - max_chars ? before - (total - max_chars) : 0;
    // Start of the first character removed; a combining mark there takes its letter along.
    for (;;) {
        size_t at = 0, chars = 0, last_start = 0;
        int32_t code_point = 0;
        while (at < cursor && chars <= keep) {
            last_start = at;
            at += (size_t)utf8_decode(s + at, length - at, &code_point);
            chars++;
        }
        if (chars <= keep) {   // keep reaches the cursor: nothing before it goes
            *from = cursor;
            return 1;
        }
        if (keep == 0 || code_point < 0 || !utf8_is_combining_mark(code_point)) {
            *from = last_start;
            return 1;
        }
        keep--;
    }
}
