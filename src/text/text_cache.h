// The text cache: whole texts composed once into one texture and drawn as one quad each, so
// a page full of names costs a few hundred quads instead of thousands of glyphs. Both font
// kinds compose into it; texels are premultiplied RGBA, drawn with GL_ONE,
// GL_ONE_MINUS_SRC_ALPHA, which gives the pixels of drawing the glyphs one by one.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int TEXT_CACHE_WIDTH = 2048, TEXT_CACHE_HEIGHT = 2048;   // texels
constexpr int TEXT_CACHE_TEXT_MAX = 267;                            // bytes of one text

struct text_cache_entry {
    const void *owner;   // the font
    uint32_t hash;
    int box[4];          // left, top, width, height in texels, relative to the pen start
    int x, y;            // the texels' place in the texture
    char text[TEXT_CACHE_TEXT_MAX + 1];
};

// Fills box (texels, relative to the pen start) with what the text covers; 1 when it draws
// nothing at all.
typedef int (*text_cache_measure)(const void *owner, const char *text, size_t length, int box[4]);
// Composes the text into rgba (box width x height texels, rows top first, all zero before).
typedef void (*text_cache_compose)(const void *owner, const char *text, size_t length, const int box[4],
                                   unsigned char *rgba);

// The entry of (owner, text), composed and uploaded on first use (the current context's
// texture is made when first needed). Null when it draws nothing or finds no room: the
// caller draws it another way, and the next text_cache_batch_start empties the cache.
const text_cache_entry *text_cache_get(const void *owner, const char *text, size_t length,
                                       text_cache_measure measure, text_cache_compose compose);
// Called before a batch of texts: empties the cache when a text found no room last time.
void text_cache_batch_start();
// Forgets every text (a font was made again or unloaded).
void text_cache_forget();
// The texture, 0 before the first text; binds it with the parameters the quads need.
unsigned int text_cache_texture();
void text_cache_bind();
// Deletes the texture (made in the current context) and forgets every text.
void text_cache_release();
