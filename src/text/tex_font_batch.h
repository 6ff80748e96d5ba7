// Many texts in texture fonts drawn at once: the state is set once and each atlas page is
// drawn with one call, so a full page of names costs little more than one text. Each text
// looks exactly as tex_font_printf draws it, in the colour given (lit as its material).
#pragma once
#include "text/tex_font.h"
#include <cstddef>

// Width, in pixels before truncation, of length bytes of UTF-8 text.
float tex_font_text_width(const tex_font *font, const char *text, size_t length);
void tex_font_batch_begin();
// Adds text with its baseline at window position (x, y), logical pixels from the top-left.
void tex_font_batch_text(const tex_font *font, float x, float y, const float colour[4], const char *text);
// Draws what was added in a window of the given logical size and leaves the state as
// tex_font_printf does.
void tex_font_batch_end(int window_width, int window_height);
