// The run-time glyph source (see glyph_source.h): the built-in faces opened once with
// FreeType, and each glyph rendered and haloed by the code the atlas generator uses.
#include "text/glyph_source.h"
#include "text/glyph_render.h"
#include "text/text_resources.h"
#include <cmath>
#include <cstddef>

// Turns a character or a shaped glyph into a tile of stroke and halo values, opening FreeType and
// each built-in face on first use and keeping them in file-level state until release. Both entry
// points render ink, then share one helper that pads it, adds the halo and flips the placement to
// y down. A failed character lookup returns 1, while a failed shaped glyph becomes a box.
const unsigned char *(*text_glyph_source_faces)(int face, size_t *size) = text_face_data;

static FT_Library text_glyph_library;
static FT_Face text_glyph_faces[TEXT_FACES];

void text_glyph_source_release()
{
    // Faces go before the library that owns them; the nulls let a later request reopen both.
    for (FT_Face &face : text_glyph_faces)
        if (face) {
            FT_Done_Face(face);
            face = nullptr;
        }
    if (text_glyph_library)
        FT_Done_FreeType(text_glyph_library);
    text_glyph_library = nullptr;
}

static FT_Face text_glyph_face(int face)
{
    if (face < 0 || face >= TEXT_FACES)
        return nullptr;
    if (!text_glyph_library && text_glyph_library_open(&text_glyph_library) != 0) {
        text_glyph_library = nullptr;
        return nullptr;
    }
    if (!text_glyph_faces[face]) {
        size_t size = 0;
        const unsigned char *data = text_glyph_source_faces ? text_glyph_source_faces(face, &size) : nullptr;
        // FreeType reads the bytes in place, so data must outlive the face. A failure leaves null,
        // so the next request tries again.
        if (!data || size == 0 || FT_New_Memory_Face(text_glyph_library, data, (FT_Long)size, 0, &text_glyph_faces[face]))
            text_glyph_faces[face] = nullptr;
    }
    return text_glyph_faces[face];
}

// The ink with room for its halo on every side, haloed as asked.
static void text_glyph_source_tile(const text_glyph_request *request, const text_glyph_ink &ink, text_glyph_tile *tile)
{
    // Radius 2.5 gives 3 + 1 = 4 pixels a side, so 10 by 12 ink makes an 18 by 20 tile.
    int reach = (int)std::ceil(request->halo_radius) + 1;
    text_gray_image image;
    image.make(ink.ink.width + 2 * reach, ink.ink.height + 2 * reach);
    // This origin cancels the ink's own offsets, putting its top-left pixel at (reach, reach).
    text_glyph_place_ink(image, ink, reach - ink.left, reach + ink.top);
    text_glyph_add_halo(image, request->halo_radius, request->soft ? TEXT_HALO_PEAK_SOFT : TEXT_HALO_PEAK_CRISP);
    tile->left = ink.left - reach;
    tile->top = -ink.top - reach;
    tile->width = image.width;
    tile->height = image.height;
    tile->threshold = request->soft ? TEXT_STROKE_SOFT : TEXT_STROKE_CRISP;
    tile->advance = ink.advance;
    tile->value = std::move(image.value);
}

int text_glyph_source_get(const text_glyph_request *request, int32_t code_point, text_glyph_tile *tile)
{
    *tile = text_glyph_tile{};
    FT_Face face = text_glyph_face(request->face);
    // Index 0 is the face's missing-glyph shape, which must not pass as a real character.
    if (!face || code_point <= 0 || FT_Get_Char_Index(face, (FT_ULong)code_point) == 0)
        return 1;
    text_glyph_ink ink;
    if (text_glyph_render(face, request->face, request->pixels, (int)code_point, request->soft, &ink) != 0)
        return 1;
    text_glyph_source_tile(request, ink, tile);
    return 0;
}

int text_glyph_source_shaped(const text_glyph_request *request, FT_Face face, unsigned int glyph,
                             text_glyph_tile *tile)
{
    *tile = text_glyph_tile{};
    text_glyph_ink ink;
    // A request face of -1 matches neither narrow cut, so crisp glyphs are not forced through the
    // auto-hinter.
    if (!face || text_glyph_render_index(face, request->face, request->pixels, glyph, request->soft, &ink) != 0)
        text_glyph_box(request->pixels, &ink);
    text_glyph_source_tile(request, ink, tile);
    return 0;
}
