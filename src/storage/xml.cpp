// Page files: the line scanner that keeps a file's element lines in one buffer and lists
// their tags in an index, the two forward searches that every reader (pages and options)
// walks it with, the page reader xml_read_page, and the writers that store, create and
// delete page files.
//
// Sections: scanner, tag index, searches, numbers, names, page reader, page writer, page
// files, messages.
#include "storage/xml.h"
#include "models/model.h"
#include "page/node.h"
#include "storage/options.h"
#include "support/paths.h"
#include "support/read_file.h"
#include "support/safe_file.h"
#include "support/utf8.h"
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <sys/stat.h>

char *xml;
int xml_length;
int xml_pointer;

static_assert(READ_FILE_PAGE_CAP < INT_MAX - 2, "positions in the kept text are ints");

static void xml_search_reset();
static void xml_index_start(int file_size);
static void xml_index_line(const char *text, int start, int end);

// ---------------------------------------------------------------------------------------
// Scanner

// Where the next carriage return and the next NUL of the raw file lie, at or after the
// piece being kept. Each is found by one memchr that runs only when the piece passes the
// last one found, so every byte of the file is looked at once for each.
struct xml_scan_state {
    int got;        // bytes read
    int next_cr;    // position of the next '\r', or got when there is none
    int next_nul;   // the same for NUL
};

static int xml_next_byte(const char *buf, int from, char c, int got, int *at)
{
    if (*at < from) {
        const void *hit = memchr(buf + from, c, (size_t)(got - from));
        *at = hit ? (int)(static_cast<const char *>(hit) - buf) : got;
    }
    return *at;
}

// Copies buf[from, to) to buf + out leaving out carriage returns and NULs, as whole runs
// between them; out never passes from, so the copy compacts in place. Returns the new out.
static int xml_copy_run(char *buf, int out, int from, int to, xml_scan_state *s)
{
    while (from < to) {
        int cr = xml_next_byte(buf, from, '\r', s->got, &s->next_cr);
        int nul = xml_next_byte(buf, from, '\0', s->got, &s->next_nul);
        int stop = cr < nul ? cr : nul;
        if (stop > to)
            stop = to;
        memmove(buf + out, buf + from, (size_t)(stop - from));
        out += stop - from;
        from = stop + 1;
    }
    return out;
}

// Keeps one line (ending at its line end if it has one) when it starts with an element: leading blanks skipped, declarations ("<?") and
// comments ("<!") dropped, line ends left out, trailing blanks of the buffer removed.
// NUL bytes count as absent, so binary junk can never hide the text behind it.
// Writes at out (never beyond the piece's own start, so the buffer is compacted in place)
// and returns the new end of the kept text.
static int xml_keep_piece(char *buf, int out, int start, int end, xml_scan_state *s)
{
    int k = start;
    while (k < end && (buf[k] == ' ' || buf[k] == '\t' || buf[k] == '\0'))
        k++;
    if (k >= end || buf[k] != '<')
        return out;
    int after = k + 1;
    while (after < end && buf[after] == '\0')
        after++;
    if (after < end && (buf[after] == '?' || buf[after] == '!'))
        return out;
    // A line holds its line end only as its last character. Trailing blanks are cut from
    // the source, where the carriage returns and NULs among them are still present: they
    // are dropped anyway, so this is what trimming the copy would leave. The "<" at k stops it.
    int body_end = buf[end - 1] == '\n' ? end - 1 : end;
    while (buf[body_end - 1] == ' ' || buf[body_end - 1] == '\t' || buf[body_end - 1] == '\r' ||
           buf[body_end - 1] == '\0')
        body_end--;
    return xml_copy_run(buf, out, k, body_end, s);
}

// 0 loaded into xml with xml_pointer 0; 1 the file is no regular file of at most
// READ_FILE_PAGE_CAP bytes (a FIFO, device, socket or folder is refused without waiting),
// or it cannot be allocated or read. The text is read into one block of the file's size
// and compacted there, so reading takes about the file's size in memory, plus the tag
// index (never more than that again, and near it only for files dense with tags). Each
// kept line is listed in the tag index right after it is copied, while still in cache.
// Lines are kept whole whatever their length, so no text (a long command above all) is
// ever cut where a line would have been split.
int xml_load_file(const char *path)
{
    xml_unload_file();
    char *buf = nullptr;
    int64_t read_bytes = 0;
    if (read_file_whole(path, READ_FILE_PAGE_CAP, &buf, &read_bytes) != 0)
        return 1;
    int got = (int)read_bytes;

    xml_index_start(got);
    xml_scan_state state = {got, -1, -1};
    int out = 0;
    int start = 0;
    while (start < got) {
        const char *line_end = static_cast<const char *>(memchr(buf + start, '\n', (size_t)(got - start)));
        int end = line_end ? (int)(line_end - buf) + 1 : got;
        int kept_from = out;
        out = xml_keep_piece(buf, out, start, end, &state);
        if (out > kept_from)
            xml_index_line(buf, kept_from, out);
        start = end;
    }
    buf[out] = 0;
    xml = buf;
    xml_length = out + 1;
    xml_pointer = 0;
    return 0;
}

void xml_unload_file()
{
    free(xml);
    xml = nullptr;
    xml_length = 0;
    xml_pointer = 0;
    xml_search_reset();
}

// ---------------------------------------------------------------------------------------
// Tag index
//
// Every tag the readers ask for has the form "<...>" with no "<" or ">" inside. Such a
// tag occurs at p exactly when the kept text holds "<" at p, the first ">" after p ends
// the tag and no "<" comes between: one token of the text. The scanner lists each token
// as its line is kept, chained to the previous token of the same text, so a search for
// a tag walks that tag's own chain instead of the text, and reading a page stays one
// pass over its lines whatever number of tags the reader asks for.
//
// The index holds at most one token per ten bytes of the file (ten bytes each, so never
// more than the file's size) and XML_TAG_DISTINCT_MAX different tags; a file beyond
// either (junk dense with tags) is searched by the fallback below, with the same answers.

struct xml_token {
    int position;
    int next;   // the next token of the same text, or -1
};

struct xml_tag_entry {
    uint32_t hash;
    int length;        // 0: the slot is free
    int first, last;   // the chain of tokens with this text
    int cursor;        // the token of the last answer, or -1 when there was none
    int cursor_from;   // where the last search started
    int cursor_at;     // the answer's position (INT_MAX for none) and item end, kept here
    int cursor_item_end;   // so that a repeated answer reads no far-off token
    char text[32];     // the tag itself when it fits, so a lookup reads no far-off text
};
static_assert(sizeof(xml_tag_entry) == 64, "one cache line per tag");

static constexpr int XML_TAG_SLOTS = 1024;   // a power of two
static constexpr int XML_TAG_DISTINCT_MAX = XML_TAG_SLOTS / 2;
static xml_tag_entry xml_tag_table[XML_TAG_SLOTS];
static int xml_tag_distinct;
static xml_token *xml_tokens;
// For each token, how far its item's end (the next "<" after it, or the end of the text)
// lies behind its position; XML_SPAN_FAR for an item too long for the field, whose end is
// looked for in the text when it is asked for.
static uint16_t *xml_token_spans;
static constexpr uint16_t XML_SPAN_FAR = UINT16_MAX;
static int xml_token_total;
static int xml_token_cap;
static int xml_index_complete;   // 1 while every token of the kept text is listed

// Fixed-size loads; tags are short, so the hash and the comparison below read them a word
// at a time (overlapping at the end) rather than calling out for a few bytes.
static uint64_t xml_load8(const char *p)
{
    uint64_t w;
    memcpy(&w, p, 8);
    return w;
}

static uint64_t xml_load4(const char *p)
{
    uint32_t w;
    memcpy(&w, p, 4);
    return w;
}

// The bytes of p[0, length) as words: the last word of a text longer than eight bytes
// overlaps the one before, texts shorter than that are packed into one.
static uint64_t xml_tail_word(const char *p, int length)
{
    if (length >= 8)
        return xml_load8(p + length - 8);
    if (length >= 4)
        return xml_load4(p) | xml_load4(p + length - 4) << 32;
    uint64_t w = 0;
    for (int i = 0; i < length; i++)
        w = w << 8 | (unsigned char)p[i];
    return w;
}

static uint32_t xml_tag_hash(const char *p, int length)
{
    uint64_t h = (uint64_t)length * 0x9E3779B97F4A7C15ull;
    for (int i = 0; i + 8 < length; i += 8) {
        h = (h ^ xml_load8(p + i)) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    h = (h ^ xml_tail_word(p, length)) * 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 29;
    return (uint32_t)h;
}

// Copies n bytes a word at a time: items are mostly a few dozen bytes, where a general
// block copy spends more on starting up than on copying.
static void xml_copy_item(char *dst, const char *src, int n)
{
    if (n >= 8) {
        for (int i = 0; i + 8 < n; i += 8) {
            uint64_t w = xml_load8(src + i);
            memcpy(dst + i, &w, 8);
        }
        uint64_t w = xml_load8(src + n - 8);
        memcpy(dst + n - 8, &w, 8);
        return;
    }
    for (int i = 0; i < n; i++)
        dst[i] = src[i];
}

static int xml_same_text(const char *a, const char *b, int length)
{
    for (int i = 0; i + 8 < length; i += 8)
        if (xml_load8(a + i) != xml_load8(b + i))
            return 0;
    return xml_tail_word(a, length) == xml_tail_word(b, length);
}

// The entry for the tag at p of the given length in text, or, with insert, a new empty
// one; nullptr when there is none (or no room for a new one).
static xml_tag_entry *xml_tag_lookup(const char *text, const char *p, int length, uint32_t hash, int insert)
{
    for (unsigned i = hash & (XML_TAG_SLOTS - 1);; i = (i + 1) & (XML_TAG_SLOTS - 1)) {
        xml_tag_entry *e = &xml_tag_table[i];
        if (e->length == 0) {
            if (!insert || xml_tag_distinct >= XML_TAG_DISTINCT_MAX)
                return nullptr;
            xml_tag_distinct++;
            e->hash = hash;
            e->length = length;
            e->first = e->last = e->cursor = -1;
            e->cursor_from = 0;
            e->cursor_at = INT_MAX;
            e->cursor_item_end = -1;
            if (length <= (int)sizeof e->text)
                memcpy(e->text, p, (size_t)length);
            return e;
        }
        if (e->hash == hash && e->length == length &&
            xml_same_text(length <= (int)sizeof e->text ? e->text : text + xml_tokens[e->first].position, p,
                          length))
            return e;
    }
}

static void xml_index_free()
{
    free(xml_tokens);
    xml_tokens = nullptr;
    xml_token_spans = nullptr;
    xml_token_total = xml_token_cap = 0;
    xml_index_complete = 0;
    if (xml_tag_distinct > 0)
        memset(xml_tag_table, 0, sizeof xml_tag_table);
    xml_tag_distinct = 0;
}

// Room for the tokens of a file of file_size bytes; without it the fallback searches.
static void xml_index_start(int file_size)
{
    xml_index_free();
    xml_token_cap = file_size / 10 + 16;
    size_t bytes = (size_t)xml_token_cap * (sizeof(xml_token) + sizeof(uint16_t));
    xml_tokens = static_cast<xml_token *>(malloc(bytes));
    xml_token_spans = reinterpret_cast<uint16_t *>(xml_tokens + xml_token_cap);
    xml_index_complete = xml_tokens != nullptr;
}

static void xml_index_add(const char *text, int position, int length, int item_end)
{
    if (xml_token_total >= xml_token_cap) {
        xml_index_complete = 0;
        return;
    }
    const char *p = text + position;
    uint32_t hash = xml_tag_hash(p, length);
    int t = xml_token_total;
    xml_tokens[t].position = position;   // in place before the lookup compares against it
    xml_tokens[t].next = -1;
    xml_token_spans[t] = item_end - position < XML_SPAN_FAR ? (uint16_t)(item_end - position) : XML_SPAN_FAR;
    xml_tag_entry *e = xml_tag_lookup(text, p, length, hash, 1);
    if (!e) {
        xml_index_complete = 0;
        return;
    }
    if (e->first < 0) {
        e->first = e->cursor = t;
        e->cursor_at = position;
        e->cursor_item_end = item_end;
    } else {
        xml_tokens[e->last].next = t;
    }
    e->last = t;
    xml_token_total++;
}

// Lists the tokens of one kept line, text[start, end), which starts with "<". Tokens never
// span two kept lines, since the next one starts with "<" again. Tag names are short, so
// the end of each is looked for directly; the text between tags is skipped with memchr.
static void xml_index_line(const char *text, int start, int end)
{
    static constexpr int XML_TAG_LOOK = 48;   // bytes looked at directly before memchr takes over
    int p = start;
    while (xml_index_complete) {
        // text[p] is "<": the token ends at the first ">" unless a "<" comes first.
        int q = p + 1;
        int look_end = end - q > XML_TAG_LOOK ? q + XML_TAG_LOOK : end;
        while (q < look_end && text[q] != '>' && text[q] != '<')
            q++;
        if (q == look_end && q < end) {
            const char *next = static_cast<const char *>(memchr(text + q, '<', (size_t)(end - q)));
            int stop = next ? (int)(next - text) : end;
            const char *close = static_cast<const char *>(memchr(text + q, '>', (size_t)(stop - q)));
            q = close ? (int)(close - text) : stop;
        }
        if (q >= end)
            return;
        if (text[q] == '<') {
            p = q;
            continue;
        }
        // The next kept line starts with "<", so an item without one on its line ends with it.
        const char *next = static_cast<const char *>(memchr(text + q + 1, '<', (size_t)(end - q - 1)));
        xml_index_add(text, p, q + 1 - p, next ? (int)(next - text) : end);
        if (!next)
            return;
        p = (int)(next - text);
    }
}

// Where the item behind token t ends: the next "<" after the tag, or the end of the text.
static int xml_token_item_end(int t)
{
    const int position = xml_tokens[t].position;
    if (xml_token_spans[t] != XML_SPAN_FAR)
        return position + xml_token_spans[t];
    const int text_end = xml_length - 1;
    const void *next = memchr(xml + position + 1, '<', (size_t)(text_end - position - 1));
    return next ? (int)(static_cast<const char *>(next) - xml) : text_end;
}

// The length of tag; *token is 1 when tag has the form the index lists.
static size_t xml_tag_length(const char *tag, int *token)
{
    size_t length = 0;
    int inner = 0;   // "<" or ">" seen after the first character
    for (; tag[length]; length++)
        if (length > 0 && (tag[length] == '<' || tag[length] == '>'))
            inner++;
    // The closing ">" counts as one inner bracket.
    *token = length >= 2 && tag[0] == '<' && tag[length - 1] == '>' && inner == 1;
    return length;
}

// The first occurrence of a token-form tag at or after from, or -1; *item_end is where
// its item ends. The cursor of each tag moves on with the pointer, so a reader walking
// forwards steps over each token once.
static int xml_index_find(const char *tag, size_t length, int from, int *item_end)
{
    xml_tag_entry *e = xml_tag_lookup(xml, tag, (int)length, xml_tag_hash(tag, (int)length), 0);
    if (!e)
        return -1;
    if (from < e->cursor_from || e->cursor_at < from) {
        int t = from < e->cursor_from ? e->first : e->cursor;
        while (t >= 0 && xml_tokens[t].position < from)
            t = xml_tokens[t].next;
        e->cursor = t;
        e->cursor_at = t < 0 ? INT_MAX : xml_tokens[t].position;
        e->cursor_item_end = t < 0 ? -1 : xml_token_item_end(t);
        // The tag's next token is wanted when the reader has passed this one; the index
        // has long left the cache by then, so it is fetched ahead.
        if (t >= 0 && xml_tokens[t].next >= 0) {
            __builtin_prefetch(&xml_tokens[xml_tokens[t].next]);
            __builtin_prefetch(&xml_token_spans[xml_tokens[t].next]);
        }
    }
    e->cursor_from = from;
    if (e->cursor < 0)
        return -1;
    *item_end = e->cursor_item_end;
    return e->cursor_at;
}

// ---------------------------------------------------------------------------------------
// Searches
//
// Tags of token form are found in the tag index. Any other tag, and every tag of a file
// the index could not hold, is searched in the text: readers ask for the same few tags
// again and again, each time from a pointer that only moves forwards, and remembering
// where a tag was first found at or after some start keeps that answer valid for every
// later pointer up to the found place, so each tag's text is scanned about once per file.
// The answer is exactly what a fresh search from the pointer would give: an entry is used
// only while its search start lies at or before the pointer and its found place at or
// after it.

struct xml_search_entry {
    char tag[40];
    size_t length;
    int from;    // where the search started
    int found;   // first occurrence at or after from, or -1 when there is none
};

static constexpr int XML_SEARCH_CACHE_MAX = 64;
static xml_search_entry xml_search_cache[XML_SEARCH_CACHE_MAX];
static int xml_search_cache_total;
static int xml_search_cache_next;   // entry replaced when the cache is full

static void xml_search_reset()
{
    xml_search_cache_total = 0;
    xml_search_cache_next = 0;
    xml_index_free();
}

// Index of the first occurrence of tag at or after from in the kept text, or -1.
static int xml_search_text(const char *tag, size_t tag_length, int from)
{
    size_t text_length = (size_t)(xml_length - 1);
    if ((size_t)from > text_length)
        return -1;
    const void *hit = memmem(xml + from, text_length - (size_t)from, tag, tag_length);
    return hit ? (int)(static_cast<const char *>(hit) - xml) : -1;
}

// The first occurrence of tag (token says whether it has token form) at or after
// xml_pointer, or -1. *item_end is where the item behind it ends when the index knows,
// else left alone.
static int xml_find(const char *tag, size_t tag_length, int token, int *item_end)
{
    int from = xml_pointer;
    if (xml_index_complete && token)
        return xml_index_find(tag, tag_length, from, item_end);
    if (tag_length >= sizeof xml_search_cache[0].tag)
        return xml_search_text(tag, tag_length, from);
    xml_search_entry *e = nullptr;
    for (int i = 0; i < xml_search_cache_total; i++) {
        const xml_search_entry &c = xml_search_cache[i];
        if (c.length == tag_length && c.tag[0] == tag[0] && strcmp(c.tag, tag) == 0) {
            e = &xml_search_cache[i];
            break;
        }
    }
    if (e && e->from <= from && (e->found < 0 || e->found >= from))
        return e->found;
    if (!e) {
        if (xml_search_cache_total < XML_SEARCH_CACHE_MAX) {
            e = &xml_search_cache[xml_search_cache_total++];
        } else {
            e = &xml_search_cache[xml_search_cache_next];
            xml_search_cache_next = (xml_search_cache_next + 1) % XML_SEARCH_CACHE_MAX;
        }
        memcpy(e->tag, tag, tag_length + 1);
        e->length = tag_length;
    }
    e->from = from;
    e->found = xml_search_text(tag, tag_length, from);
    return e->found;
}

// Found only when both tags occur after the pointer and the open tag comes first: the
// close tag is a fence. 0 found, xml_pointer just behind the open tag and *item_end where
// its item ends (-1 when that is still to be looked for); 1 not found.
static int xml_find_element(const char *open_tag, const char *close_tag, int *item_end)
{
    if (!xml || xml_pointer < 0 || xml_pointer >= xml_length)
        return 1;
    int open_token, close_token, close_item_end;
    size_t open_length = xml_tag_length(open_tag, &open_token);
    *item_end = -1;
    int open_at = xml_find(open_tag, open_length, open_token, item_end);
    if (open_at < 0)
        return 1;
    size_t close_length = xml_tag_length(close_tag, &close_token);
    int close_at = xml_find(close_tag, close_length, close_token, &close_item_end);
    if (close_at < 0 || open_at >= close_at)
        return 1;
    xml_pointer = open_at + (int)open_length;
    return 0;
}

int xml_get_element(const char *open_tag, const char *close_tag)
{
    int item_end;
    return xml_find_element(open_tag, close_tag, &item_end);
}

// Finds the element and its item: *from where the item starts, *end where it ends (the
// next "<" or the end of the text; the kept text holds no NUL). xml_pointer is left on
// the end. 1 when the element is not found (nothing moves).
static int xml_find_item(const char *open_tag, const char *close_tag, int *from, int *end)
{
    if (xml_find_element(open_tag, close_tag, end) != 0)
        return 1;
    *from = xml_pointer;
    if (*end < 0) {
        int text_end = xml_length - 1;
        const void *next = memchr(xml + *from, '<', (size_t)(text_end - *from));
        *end = next ? (int)(static_cast<const char *>(next) - xml) : text_end;
    }
    xml_pointer = *end;
    return 0;
}

// Like xml_get_item, but out holds cap bytes including the terminator (at most
// XML_ITEM_SIZE) and at most max_chars characters; the item is copied in one piece.
static int xml_take_item(const char *open_tag, const char *close_tag, char *out, int cap, size_t max_chars)
{
    int from, end;
    if (xml_find_item(open_tag, close_tag, &from, &end) != 0)
        return 1;
    if (cap <= 0)
        return 0;
    if (cap > XML_ITEM_SIZE)
        cap = XML_ITEM_SIZE;
    int n = (int)utf8_cut(xml + from, (size_t)(end - from), max_chars, (size_t)(cap - 1));
    xml_copy_item(out, xml + from, n);
    out[n] = 0;
    return 0;
}

// The element's text up to the next "<", verbatim; xml_pointer is left on that "<".
// out receives at most XML_ITEM_SIZE - 1 characters. 1 when the element is not found
// (out and xml_pointer unchanged).
int xml_get_item(const char *open_tag, const char *close_tag, char *out)
{
    return xml_take_item(open_tag, close_tag, out, XML_ITEM_SIZE, SIZE_MAX);
}

// ---------------------------------------------------------------------------------------
// Numbers

// Page files always use "." as the decimal point, also when the desktop's locale does not.
static locale_t xml_c_locale()
{
    static locale_t c_locale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return c_locale;
}

int xml_atoi(const char *text)
{
    const char *p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        p++;
    int negative = 0;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        value = value * 10 + (*p - '0');
        if (value > (long long)INT_MAX + 1)
            value = (long long)INT_MAX + 1;   // above every int; saturated below
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return (int)value;
}

float xml_atof(const char *text)
{
    locale_t c = xml_c_locale();
    double value = c ? strtod_l(text, nullptr, c) : strtod(text, nullptr);
    if (std::isnan(value))
        return 0.0f;
    if (value > FLT_MAX)
        return FLT_MAX;
    if (value < -FLT_MAX)
        return -FLT_MAX;
    return (float)value;
}

// ---------------------------------------------------------------------------------------
// Names

void xml_resolve_page_name(const char *name, char *out, int cap)
{
    if (cap <= 0)
        return;
    if (strchr(name, '/')) {
        str_copy(out, name, cap);
        return;
    }
    snprintf(out, (size_t)cap, "%s%s", page_dir_location, name);
}

int xml_rename_to_pelm(char *text, int cap)
{
    char *at = strstr(text, ".xml");
    if (!at || (at - text) + 6 > cap)
        return 1;
    memcpy(at, ".pelm", 6);
    return 0;
}

// ---------------------------------------------------------------------------------------
// Page reader

// Reads one element of the current node into a field of max_chars characters (dst holds
// utf8_field_size(max_chars) bytes), cut on a whole character.
static int xml_read_text(const char *open_tag, const char *close_tag, char *dst, int max_chars)
{
    return xml_take_item(open_tag, close_tag, dst, (int)utf8_field_size(max_chars), (size_t)max_chars);
}

// Reads one element whole, whatever its length: commands and paths, which a cut would
// turn into other ones. dst is left alone when the element is missing.
static int xml_read_whole(const char *open_tag, const char *close_tag, std::string *dst)
{
    int from, end;
    if (xml_find_item(open_tag, close_tag, &from, &end) != 0)
        return 1;
    dst->assign(xml + from, (size_t)(end - from));
    return 0;
}

static int xml_read_float(const char *open_tag, const char *close_tag, float *dst)
{
    char item[XML_ITEM_SIZE];
    if (xml_get_item(open_tag, close_tag, item) != 0)
        return 1;
    *dst = xml_atof(item);
    return 0;
}

static void xml_clear_action(action_record *a)
{
    a->type = ACTION_COMMAND;
    a->owner = 0;
    a->name[0] = 0;
    a->command.clear();
    a->icon.clear();
    a->tree_id = 0;
}

// Sets the page colour to the options' default page colour.
static void xml_default_colour(page_properties *p)
{
    const page_colour_option &def = pelmora_options.default_page_colour;
    p->colour_default = 1;
    p->colour[0] = def.red;
    p->colour[1] = def.green;
    p->colour[2] = def.blue;
    p->colour[3] = PAGE_COLOUR_ALPHA;
}

// Page centre and colour. Versions 0 and 1 have none: the page opens at (0, 0) in the
// default colour. Later versions keep the previous page's values for what is missing.
static void xml_read_properties(int version, page_properties *p)
{
    if (version < 2) {
        xml_default_colour(p);
        p->home_x = p->home_y = 0.0f;
        p->x = p->y = 0.0f;
        return;
    }
    if (xml_get_element("<properties>", "</page>") != 0)
        return;
    float value;
    if (xml_read_float("<x_position>", "</properties>", &value) == 0)
        p->home_x = p->x = value;
    if (xml_read_float("<y_position>", "</properties>", &value) == 0)
        p->home_y = p->y = value;
    if (xml_get_element("<colour>", "</properties>") != 0)
        return;
    xml_read_float("<red>", "</colour>", &p->colour[0]);
    xml_read_float("<green>", "</colour>", &p->colour[1]);
    xml_read_float("<blue>", "</colour>", &p->colour[2]);
    if (p->colour[0] == -1.0f) {
        xml_default_colour(p);
    } else {
        p->colour_default = 0;
    }
    for (int i = 0; i < 3; i++) {
        if (p->colour[i] < 0.0f)
            p->colour[i] = 0.0f;
        if (p->colour[i] > 1.0f)
            p->colour[i] = 1.0f;
    }
    p->colour[3] = PAGE_COLOUR_ALPHA;
}

// The fields objects and page objects share, each required and in this order.
static int xml_read_model_node(int id)
{
    node_record *n = &node[id];
    char item[XML_ITEM_SIZE];
    if (xml_read_text("<name>", "</node>", n->name, NODE_NAME_MAX) != 0)
        return 1;
    if (xml_read_text("<description>", "</node>", n->description, NODE_DESCRIPTION_MAX) != 0)
        return 1;
    if (xml_read_float("<x_position>", "</node>", &n->x) != 0)
        return 1;
    n->last_x = n->x;
    if (xml_read_float("<y_position>", "</node>", &n->y) != 0)
        return 1;
    n->last_y = n->y;
    if (xml_get_item("<model>", "</node>", item) != 0)
        return 1;
    n->model_id = model_return_model_id(item);
    utf8_copy(n->model_file, item, sizeof n->model_file);
    node_set_model_dimensions(id);
    return 0;
}

// Version 4: a list of <action> blocks, at most 50; a missing field stays empty, and a
// block without a known type still takes its slot as an empty command.
static void xml_read_action_list(node_record *n)
{
    int count = 0;
    while (count < MAX_ACTIONS && xml_get_element("<action>", "</node>") == 0) {
        action_allocate_action(&n->actions[count]);
        action_record *a = n->actions[count];
        xml_clear_action(a);
        char type[XML_ITEM_SIZE];
        char item[XML_ITEM_SIZE];
        if (xml_get_item("<type>", "</action>", type) == 0) {
            if (strcmp(type, "command") == 0) {
                a->type = ACTION_COMMAND;
                if (xml_get_item("<owner>", "</action>", item) == 0)
                    a->owner = xml_atoi(item);
                xml_read_text("<name>", "</action>", a->name, ACTION_NAME_MAX);
                xml_read_whole("<command>", "</action>", &a->command);
                // The icon is fenced by its own close tag, as the files were always read.
                xml_read_whole("<icon>", "</icon>", &a->icon);
            } else if (strcmp(type, "separator") == 0) {
                a->type = ACTION_SEPARATOR;
                if (xml_get_item("<owner>", "</action>", item) == 0)
                    a->owner = xml_atoi(item);
            } else if (strcmp(type, "submenu") == 0) {
                a->type = ACTION_SUBMENU;
                xml_read_text("<name>", "</action>", a->name, ACTION_NAME_MAX);
            }
        }
        count++;
    }
    n->action_total = count;
}

// Versions 0 to 3: three fixed name/command pairs, all six elements required. A pair
// with an empty command is dropped; the others become top-level commands in order.
static int xml_read_action_pairs(node_record *n)
{
    static const char *const pair_tags[3][2] = {
        {"<action_1_name>", "<action_1>"},
        {"<action_2_name>", "<action_2>"},
        {"<action_3_name>", "<action_3>"},
    };
    int count = 0;
    for (int p = 0; p < 3; p++) {
        char name[ACTION_NAME_SIZE];
        std::string command;
        if (xml_read_text(pair_tags[p][0], "</node>", name, ACTION_NAME_MAX) != 0)
            return 1;
        if (name[0]) {
            action_allocate_action(&n->actions[count]);
            str_copy(n->actions[count]->name, name, sizeof n->actions[count]->name);
        }
        if (xml_read_whole(pair_tags[p][1], "</node>", &command) != 0)
            return 1;
        if (!command.empty()) {
            action_allocate_action(&n->actions[count]);
            action_record *a = n->actions[count];
            xml_clear_action(a);
            str_copy(a->name, name, sizeof a->name);
            a->command = std::move(command);
            count++;
        }
    }
    n->action_total = count;
    return 0;
}

static int xml_read_object(int version)
{
    if (node_total >= MAX_NODES)
        return PAGE_READ_TOO_MANY;
    int id = node_total;
    node_init_node(id);
    node[id].type = NODE_OBJECT;
    if (xml_read_model_node(id) != 0)
        return PAGE_READ_SYNTAX;
    if (version >= 4)
        xml_read_action_list(&node[id]);
    else if (xml_read_action_pairs(&node[id]) != 0)
        return PAGE_READ_SYNTAX;
    node_total++;
    return PAGE_READ_OK;
}

// A page object keeps its target file as the command of its single action.
static int xml_read_page_object(int version)
{
    if (node_total >= MAX_NODES)
        return PAGE_READ_TOO_MANY;
    int id = node_total;
    node_record *n = &node[id];
    node_init_node(id);
    n->type = NODE_PAGE;
    if (xml_read_model_node(id) != 0)
        return PAGE_READ_SYNTAX;
    std::string target;
    if (xml_read_whole(version >= 4 ? "<page_file>" : "<action>", "</node>", &target) != 0)
        return PAGE_READ_SYNTAX;
    action_allocate_action(&n->actions[0]);
    xml_clear_action(n->actions[0]);
    n->actions[0]->command = std::move(target);
    n->action_total = 1;
    node_total++;
    return PAGE_READ_OK;
}

// Labels get generated names that only keep them apart; the text is their description.
static int xml_read_label()
{
    if (node_total >= MAX_NODES)
        return PAGE_READ_TOO_MANY;
    int id = node_total;
    node_record *n = &node[id];
    node_init_node(id);
    n->type = NODE_LABEL;
    n->model_id = 0;
    n->model_file[0] = 0;
    snprintf(n->name, sizeof n->name, "_lbl%dlbl_", (int)node_label_total);
    node_label_total++;
    if (xml_read_text("<text>", "</node>", n->description, NODE_DESCRIPTION_MAX) != 0)
        return PAGE_READ_SYNTAX;
    if (xml_read_float("<x_position>", "</node>", &n->x) != 0)
        return PAGE_READ_SYNTAX;
    n->last_x = n->x;
    if (xml_read_float("<y_position>", "</node>", &n->y) != 0)
        return PAGE_READ_SYNTAX;
    n->last_y = n->y;
    node_total++;
    return PAGE_READ_OK;
}

// Oldest link form: the ends are named. A refused link is ignored.
static int xml_read_line()
{
    char from[XML_ITEM_SIZE];
    char to[XML_ITEM_SIZE];
    if (xml_get_item("<from>", "</node>", from) != 0)
        return PAGE_READ_SYNTAX;
    if (xml_get_item("<to>", "</node>", to) != 0)
        return PAGE_READ_SYNTAX;
    line_create(from, to);
    return PAGE_READ_OK;
}

// Link ends are node indices in file order. A refused link (duplicate, full) is ignored.
static int xml_read_link()
{
    char from[XML_ITEM_SIZE];
    char to[XML_ITEM_SIZE];
    if (xml_get_item("<from_id>", "</node>", from) != 0)
        return PAGE_READ_SYNTAX;
    if (xml_get_item("<to_id>", "</node>", to) != 0)
        return PAGE_READ_SYNTAX;
    line_create_from_ids(xml_atoi(from), xml_atoi(to));
    return PAGE_READ_OK;
}

// One <node> block, dispatched once on its type word; unknown or missing types are skipped.
static int xml_read_node(int version)
{
    char type[XML_ITEM_SIZE];
    if (xml_get_item("<type>", "</node>", type) != 0)
        return PAGE_READ_OK;
    if (strcmp(type, version <= 0 ? "host" : "object") == 0)
        return xml_read_object(version);
    if (strcmp(type, "page") == 0)
        return xml_read_page_object(version);
    if (strcmp(type, "label") == 0)
        return xml_read_label();
    if (strcmp(type, "line") == 0)
        return xml_read_line();
    if (strcmp(type, "link") == 0)
        return xml_read_link();
    return PAGE_READ_OK;
}

// A link may name ends that no node of the page has (an index past the last node, or a
// negative one); everything that follows links reads node[from_id], so such links are
// dropped once all nodes are known.
static void xml_drop_dangling_links()
{
    int i = 0;
    while (i < line_total) {
        const line_record &l = line[i];
        if (l.from_id < 0 || l.from_id >= node_total || l.to_id < 0 || l.to_id >= node_total)
            line_delete_line(i);
        else
            i++;
    }
}

int xml_read_page(const char *name, page_properties *props, int *renamed)
{
    char path[XML_PATH_SIZE];
    xml_resolve_page_name(name, path, sizeof path);
    node_total = 0;
    node_label_total = 0;
    line_init();
    *renamed = 0;

    if (xml_load_file(path) != 0) {
        if (xml_rename_to_pelm(path, sizeof path) != 0 || xml_load_file(path) != 0)
            return PAGE_READ_UNREADABLE;
        *renamed = 1;
    }

    char item[XML_ITEM_SIZE];
    if (xml_get_element("<page>", "</page>") != 0 || xml_get_item("<pffv>", "</page>", item) != 0) {
        xml_unload_file();
        return PAGE_READ_NOT_A_PAGE;
    }
    int version = xml_atoi(item);
    if (version > 4) {
        xml_unload_file();
        return PAGE_READ_NEWER;
    }
    xml_read_properties(version, props);

    while (xml_get_element("<node>", "</page>") == 0) {
        int result = xml_read_node(version);
        if (result == PAGE_READ_TOO_MANY) {
            xml_unload_file();
            xml_drop_dangling_links();
            return PAGE_READ_TOO_MANY;
        }
        if (result == PAGE_READ_SYNTAX) {
            xml_unload_file();
            node_total = 0;
            node_label_total = 0;
            line_init();
            return PAGE_READ_SYNTAX;
        }
    }

    xml_unload_file();
    xml_drop_dangling_links();
    return PAGE_READ_OK;
}

// ---------------------------------------------------------------------------------------
// Page writer

// Formats numbers with "." whatever the process locale, for as long as it lives.
struct xml_c_numbers {
    locale_t previous = (locale_t)0;
    xml_c_numbers()
    {
        if (xml_c_locale())
            previous = uselocale(xml_c_locale());
    }
    ~xml_c_numbers()
    {
        if (previous)
            uselocale(previous);
    }
};

// Appends a field's text, never reading past the field even when it lacks a terminator.
static void xml_put_field(std::string &s, const char *before, const char *field, size_t cap,
                          const char *after)
{
    s += before;
    s.append(field, strnlen(field, cap));
    s += after;
}

static void xml_put_text(std::string &s, const char *before, const std::string &text, const char *after)
{
    s += before;
    s += text;
    s += after;
}

static void xml_put_float(std::string &s, const char *before, float value, const char *after)
{
    char number[64];
    snprintf(number, sizeof number, "%0.2f", value);
    s += before;
    s += number;
    s += after;
}

static void xml_put_int(std::string &s, const char *before, int value, const char *after)
{
    char number[16];
    snprintf(number, sizeof number, "%d", value);
    s += before;
    s += number;
    s += after;
}

static void xml_put_action(std::string &s, const action_record *a)
{
    s += "\t\t<action>\n";
    if (a->type == ACTION_COMMAND) {
        s += "\t\t\t<type>command</type>\n";
        xml_put_int(s, "\t\t\t<owner>", a->owner, "</owner>\n");
        xml_put_field(s, "\t\t\t<name>", a->name, sizeof a->name, "</name>\n");
        xml_put_text(s, "\t\t\t<command>", a->command, "</command>\n");
        xml_put_text(s, "\t\t\t<icon>", a->icon, "</icon>\n");
    } else if (a->type == ACTION_SEPARATOR) {
        s += "\t\t\t<type>separator</type>\n";
        xml_put_int(s, "\t\t\t<owner>", a->owner, "</owner>\n");
    } else if (a->type == ACTION_SUBMENU) {
        // Submenus always belong to the top-level menu, so no owner is stored.
        s += "\t\t\t<type>submenu</type>\n";
        xml_put_field(s, "\t\t\t<name>", a->name, sizeof a->name, "</name>\n");
    }
    s += "\t\t</action>\n";
}

// The model a node names: the loaded model's file, or, while the node shows the default
// object in place of a file that could not be loaded, the file the page asked for.
static const char *xml_node_model_file(const node_record *n, size_t *cap)
{
    int m = n->model_id;
    if ((m <= 0 || m >= MAX_MODELS) && n->model_file[0]) {
        *cap = sizeof n->model_file;
        return n->model_file;
    }
    if (m < 0 || m >= MAX_MODELS)
        m = 0;
    *cap = sizeof models[m].file_name;
    return models[m].file_name;
}

static void xml_put_node(std::string &s, int i)
{
    const node_record *n = &node[i];
    s += "\t<node>\n";
    if (n->type == NODE_OBJECT || n->type == NODE_PAGE) {
        s += n->type == NODE_OBJECT ? "\t\t<type>object</type>\n" : "\t\t<type>page</type>\n";
        xml_put_int(s, "\t\t<!-- object_id ", i, " -->\n");
        xml_put_field(s, "\t\t<name>", n->name, sizeof n->name, "</name>\n");
        xml_put_field(s, "\t\t<description>", n->description, sizeof n->description,
                      "</description>\n");
    } else if (n->type == NODE_LABEL) {
        s += "\t\t<type>label</type>\n";
        xml_put_int(s, "\t\t<!-- object_id ", i, " -->\n");
        xml_put_field(s, "\t\t<text>", n->description, sizeof n->description, "</text>\n");
    }
    xml_put_float(s, "\t\t<x_position>", n->x, "</x_position>\n");
    xml_put_float(s, "\t\t<y_position>", n->y, "</y_position>\n");
    if (n->type == NODE_OBJECT || n->type == NODE_PAGE) {
        size_t cap;
        const char *model_file = xml_node_model_file(n, &cap);
        xml_put_field(s, "\t\t<model>", model_file, cap, "</model>\n");
    }
    int total = n->action_total < 0 ? 0 : n->action_total > MAX_ACTIONS ? MAX_ACTIONS : n->action_total;
    if (n->type == NODE_OBJECT) {
        for (int j = 0; j < total; j++)
            if (n->actions[j])
                xml_put_action(s, n->actions[j]);
    } else if (n->type == NODE_PAGE) {
        const action_record *target = total > 0 ? n->actions[0] : nullptr;
        xml_put_text(s, "\t\t<page_file>", target ? target->command : std::string(), "</page_file>\n");
    }
    s += "\t</node>\n";
}

// The whole page as xml_save_page writes it, in the order the reader asks for it.
static void xml_format_page_text(std::string &s, const page_properties &f)
{
    xml_c_numbers c_numbers;
    s += "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n";
    s += "<page>\n";
    s += "\t<pffv>004</pffv>\n";
    s += "\t<properties>\n";
    xml_put_float(s, "\t\t<x_position>", f.home_x, "</x_position>\n");
    xml_put_float(s, "\t\t<y_position>", f.home_y, "</y_position>\n");
    s += "\t\t<colour>\n";
    if (f.colour_default == 1) {
        s += "\t\t\t<red>-1.00</red>\n";
        s += "\t\t\t<green>-1.00</green>\n";
        s += "\t\t\t<blue>-1.00</blue>\n";
    } else {
        xml_put_float(s, "\t\t\t<red>", f.colour[0], "</red>\n");
        xml_put_float(s, "\t\t\t<green>", f.colour[1], "</green>\n");
        xml_put_float(s, "\t\t\t<blue>", f.colour[2], "</blue>\n");
    }
    s += "\t\t</colour>\n";
    s += "\t</properties>\n";
    int nodes = node_total < 0 ? 0 : node_total > MAX_NODES ? MAX_NODES : node_total;
    for (int i = 0; i < nodes; i++)
        xml_put_node(s, i);
    int links = line_total < 0 ? 0 : line_total > MAX_LINKS ? MAX_LINKS : line_total;
    for (int i = 0; i < links; i++) {
        s += "\t<node>\n";
        s += "\t\t<type>link</type>\n";
        xml_put_int(s, "\t\t<from_id>", line[i].from_id, "</from_id>\n");
        xml_put_int(s, "\t\t<to_id>", line[i].to_id, "</to_id>\n");
        s += "\t</node>\n";
    }
    s += "</page>\n";
}

long xml_format_page(const page_properties *props, char *out, long cap)
{
    std::string s;
    xml_format_page_text(s, *props);
    if (!out || cap < 0 || (unsigned long)cap < s.size() + 1)
        return -1;
    memcpy(out, s.c_str(), s.size() + 1);
    return (long)s.size();
}

// Replaces the page file through a temporary file, so a failed write leaves the old one.
int xml_save_page(const char *name, const page_properties *props)
{
    char path[XML_PATH_SIZE];
    xml_resolve_page_name(name, path, sizeof path);
    std::string s;
    xml_format_page_text(s, *props);
    return safe_file_write(path, s.data(), s.size()) == 0 ? 0 : 1;
}

// ---------------------------------------------------------------------------------------
// Page files

static const char xml_empty_page[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
    "<page>\n"
    "\t<pffv>004</pffv>\n"
    "\t<properties>\t<x_position>0.00</x_position>\t<y_position>0.00</y_position>"
    "\t<colour>\t\t<red>-1.00</red>\t\t<green>-1.00</green>\t\t<blue>-1.00</blue>"
    "\t</colour>\t</properties></page>\n";

// Never overwrites: an existing file (even one that cannot be read) gives 1.
int xml_create_page(const char *name)
{
    char path[XML_PATH_SIZE];
    xml_resolve_page_name(name, path, sizeof path);
    FILE *f = fopen(path, "r");
    if (f) {
        fclose(f);
        return 1;
    }
    struct stat st;
    if (stat(path, &st) == 0)
        return 1;
    f = fopen(path, "wx");
    if (!f)
        return 2;
    size_t length = sizeof xml_empty_page - 1;
    int failed = fwrite(xml_empty_page, 1, length, f) != length;
    if (fclose(f) != 0)
        failed = 1;
    if (failed) {
        remove(path);
        return 2;
    }
    return 0;
}

int xml_delete_page(const char *name)
{
    char path[XML_PATH_SIZE];
    xml_resolve_page_name(name, path, sizeof path);
    FILE *f = fopen(path, "r");
    if (!f)
        return 0;
    fclose(f);
    return remove(path) == 0 ? 0 : 1;
}

int xml_is_page_writable(const char *name)
{
    char path[XML_PATH_SIZE];
    xml_resolve_page_name(name, path, sizeof path);
    // The writer's own test: a page it would refuse to save (read-only by its mode, also
    // for root, or no regular file) is not offered for editing; a missing one is created.
    return safe_file_check_writable(path);
}

// ---------------------------------------------------------------------------------------
// Messages

const char *xml_page_result_message(int result)
{
    switch (result) {
    case 1:
        return "Failed to open page file.";
    case 2:
        return "Failed to load page file.  It apears to be from a newer version of Pelmora.";
    case 3:
        return "Failed to load page file.  It does not apear to be a valid Pelmora file.";
    case 4:
        return "The page file contains syntax errors and will not be loaded.";
    case 5:
        return "The page file contains too many items and cannot be loaded.";
    default:
        return "Failed to load page file.";
    }
}
