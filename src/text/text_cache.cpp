// The text cache (see text_cache.h): an open-addressing table of texts, rows ("shelves") of
// texels in one texture, and the upload of each text composed by its font.
#include "text/text_cache.h"
#include "gl/vorn_gl.h"
#include <GL/gl.h>
#include <cstring>
#include <vector>

// A lookup hashes the owner and text and probes the slot table; on a miss the text is measured,
// given a place on a shelf, composed in memory and uploaded. Entries and places are only added,
// never freed singly, so room comes back only when everything is forgotten at once. A text that
// finds no room sets a flag, and the next batch start acts on it. Entry pointers therefore go
// stale at a forget, a release, a batch start that empties the cache, or a lookup after a context
// change.
constexpr int TEXT_CACHE_ENTRIES = 1024;
// Twice the entries, so the table is at most half full and a probe for an empty slot always ends.
constexpr int TEXT_CACHE_SLOTS = 2 * TEXT_CACHE_ENTRIES;
constexpr int TEXT_CACHE_SHELVES = 256;

// used is the first free column; texts fill a shelf from left to right.
struct text_cache_shelf { int y, height, used; };

static text_cache_entry text_cache_entries[TEXT_CACHE_ENTRIES];
static int text_cache_total;
static int16_t text_cache_slot[TEXT_CACHE_SLOTS];   // entry + 1, 0 empty
static text_cache_shelf text_cache_shelves[TEXT_CACHE_SHELVES];
static int text_cache_shelves_total;
static unsigned int text_cache_name;
// The context generation the texture was made in; the name means nothing in another.
static uint32_t text_cache_context;
static int text_cache_overflowed;
static std::vector<unsigned char> text_cache_texels;     // one text being composed
static std::vector<unsigned char> text_cache_bordered;   // the same with its clear border

// Keeps the texture and its texels: later texts overwrite them, each with its own border.
void text_cache_forget()
{
    text_cache_total = 0;
    text_cache_shelves_total = 0;
    text_cache_overflowed = 0;
    memset(text_cache_slot, 0, sizeof text_cache_slot);
}

void text_cache_release()
{
    // A texture of a context that is gone is forgotten: its name may be another's now.
    if (text_cache_name && text_cache_context == gl_context_generation)
        glDeleteTextures(1, &text_cache_name);
    text_cache_name = 0;
    text_cache_forget();
}

static int text_cache_ready()
{
    if (text_cache_name && text_cache_context != gl_context_generation)
        text_cache_release();
    if (text_cache_name)
        return 1;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGenTextures(1, &text_cache_name);
    glBindTexture(GL_TEXTURE_2D, text_cache_name);
    // Left undefined: every text is uploaded with a clear border of one texel, all that
    // drawing it can sample besides the text itself.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, TEXT_CACHE_WIDTH, TEXT_CACHE_HEIGHT, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glBindTexture(GL_TEXTURE_2D, (GLuint)bound);
    text_cache_context = gl_context_generation;
    text_cache_forget();
    return text_cache_name != 0;
}

static uint32_t text_cache_hash(const void *owner, const char *text, size_t length)
{
    // 64-bit FNV-1a, started from the owner so that one text in two fonts gets different starts.
    // The high half is folded in because the slot index uses just the low bits.
    uint64_t h = 0xcbf29ce484222325ull ^ (uint64_t)(uintptr_t)owner;
    for (size_t i = 0; i < length; i++)
        h = (h ^ (unsigned char)text[i]) * 0x100000001b3ull;
    return (uint32_t)(h ^ (h >> 32));
}

static text_cache_entry *text_cache_find(const void *owner, const char *text, size_t length, uint32_t hash)
{
    for (int probe = 0; probe < TEXT_CACHE_SLOTS; probe++) {
        int e = text_cache_slot[(hash + (uint32_t)probe) % TEXT_CACHE_SLOTS];
        // Entries are never removed singly, so an empty slot proves the text is absent.
        if (e == 0)
            return nullptr;
        text_cache_entry *c = &text_cache_entries[e - 1];
        if (c->hash == hash && c->owner == owner && strlen(c->text) == length && memcmp(c->text, text, length) == 0)
            return c;
    }
    return nullptr;
}

// A place of width x height texels (a text with its border); 1 when there is none.
static int text_cache_place(int width, int height, int *x, int *y)
{
    // Rounded up to a multiple of 4 so that texts of nearly equal height share shelves: 13 to 16
    // all give 16, while 17 gives 20.
    int rounded = (height + 3) & ~3;
    for (int i = 0; i < text_cache_shelves_total; i++) {
        text_cache_shelf *s = &text_cache_shelves[i];
        if (s->height == rounded && s->used + width <= TEXT_CACHE_WIDTH) {
            *x = s->used;
            *y = s->y;
            s->used += width;
            return 0;
        }
    }
    const text_cache_shelf *last = text_cache_shelves_total ? &text_cache_shelves[text_cache_shelves_total - 1] : nullptr;
    int top = last ? last->y + last->height : 0;
    // Checked before anything is written, so a failure leaves the shelves unchanged.
    if (text_cache_shelves_total == TEXT_CACHE_SHELVES || top + rounded > TEXT_CACHE_HEIGHT || width > TEXT_CACHE_WIDTH)
        return 1;
    text_cache_shelves[text_cache_shelves_total++] = {top, rounded, width};
    *x = 0;
    *y = top;
    return 0;
}

static void text_cache_upload(const text_cache_entry *e)
{
    GLint bound = 0, alignment = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // Rows of 4-byte texels are already multiples of 4 bytes, so this alignment adds no padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, text_cache_name);
    // The text inside a clear border of one texel.
    int w = e->box[2], h = e->box[3];
    // A 10 x 5 text takes 12 x 7 texels, 336 bytes, and its first row starts at byte (12 + 1) * 4
    // = 52.
    text_cache_bordered.assign((size_t)(w + 2) * (size_t)(h + 2) * 4, 0);
    for (int row = 0; row < h; row++)
        memcpy(&text_cache_bordered[((size_t)(row + 1) * (size_t)(w + 2) + 1) * 4], &text_cache_texels[(size_t)row * w * 4],
               (size_t)w * 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, e->x - 1, e->y - 1, w + 2, h + 2, GL_RGBA, GL_UNSIGNED_BYTE,
                    text_cache_bordered.data());
    glBindTexture(GL_TEXTURE_2D, (GLuint)bound);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

const text_cache_entry *text_cache_get(const void *owner, const char *text, size_t length,
                                       text_cache_measure measure, text_cache_compose compose)
{
    // The length limit leaves room for the terminating zero in the entry.
    if (length == 0 || length > (size_t)TEXT_CACHE_TEXT_MAX || !text_cache_ready())
        return nullptr;
    uint32_t hash = text_cache_hash(owner, text, length);
    if (const text_cache_entry *found = text_cache_find(owner, text, length, hash))
        return found;
    int box[4];
    if (measure(owner, text, length, box) != 0 || box[2] <= 0 || box[3] <= 0)
        return nullptr;
    int x, y;
    // The entry count is tested first, so a full table takes no shelf space.
    if (text_cache_total == TEXT_CACHE_ENTRIES || text_cache_place(box[2] + 2, box[3] + 2, &x, &y)) {
        text_cache_overflowed = 1;
        return nullptr;
    }
    text_cache_entry *e = &text_cache_entries[text_cache_total];
    e->owner = owner;
    e->hash = hash;
    memcpy(e->box, box, sizeof box);
    e->x = x + 1;   // inside its border
    e->y = y + 1;
    memcpy(e->text, text, length);
    e->text[length] = 0;
    // Same probe order as text_cache_find, which has just found no match, so no duplicate arises.
    for (int probe = 0;; probe++) {
        int16_t *slot = &text_cache_slot[(hash + (uint32_t)probe) % TEXT_CACHE_SLOTS];
        if (*slot == 0) {
            *slot = (int16_t)(text_cache_total + 1);
            break;
        }
    }
    text_cache_total++;
    text_cache_texels.assign((size_t)box[2] * (size_t)box[3] * 4, 0);
    compose(owner, text, length, box, text_cache_texels.data());
    text_cache_upload(e);
    return e;
}

void text_cache_batch_start()
{
    // Emptying waits until here because a new upload in mid-batch could overwrite texels that
    // entries already handed out still refer to.
    if (text_cache_overflowed)
        text_cache_forget();
}

unsigned int text_cache_texture()
{
    return text_cache_name;
}

void text_cache_bind()
{
    glBindTexture(GL_TEXTURE_2D, text_cache_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The texture has no mipmaps, so GL's default minifying filter would leave it incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}
