// The run-time glyph source: any code point of a typeface at any pixel size, rendered with
// FreeType from the built-in faces and given the atlases' halo, for text at pixel ratios the
// pre-rendered atlases were not made for. Faces stay open between calls.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include <ft2build.h>
#include FT_FREETYPE_H

// One glyph tile: stroke and halo values as an atlas channel holds them (0 empty; values at
// or above threshold are stroke), rows top first, one value a device pixel.
struct text_glyph_tile {
    int left = 0, top = 0;       // the tile's top-left corner from the pen origin on the
                                 // baseline, device pixels, y down
    int width = 0, height = 0;
    int threshold = 255;
    int advance = 0;             // hinted advance at this size, whole device pixels
    std::vector<uint8_t> value;
};

// What a glyph is asked for with: the face (TEXT_FACE_*), the em height in device pixels,
// soft (anti-aliased strokes, for large text) or crisp, and the halo's radius in pixels.
struct text_glyph_request {
    int face;
    double pixels;
    bool soft;
    double halo_radius;
};

// Renders code_point as asked into tile. 0 done; 1 when the face has no glyph of its own
// for the code point (the tile is left empty) or FreeType fails.
int text_glyph_source_get(const text_glyph_request *request, int32_t code_point, text_glyph_tile *tile);
// Renders a shaped glyph, glyph index `glyph` of face (request->face is the built-in face it
// is, for its hinting, or -1), into tile; a null face, or a glyph FreeType cannot render,
// gives the placeholder box. 0 done.
int text_glyph_source_shaped(const text_glyph_request *request, FT_Face face, unsigned int glyph,
                             text_glyph_tile *tile);
// Closes the faces and FreeType (they are opened again when next asked).
void text_glyph_source_release();

// Where the faces come from (text_face_data unless a test swaps it).
extern const unsigned char *(*text_glyph_source_faces)(int face, size_t *size);
