// The typefaces the bitmap fonts are made from, built into the program: the build names
// the four TrueType files (regular and bold, narrow and small) and the assembler includes them byte for byte,
// so the program never depends on which fonts the machine has installed.
#include "text/text_resources.h"

#if !defined(PELMORA_TEXT_FACE_REGULAR) || !defined(PELMORA_TEXT_FACE_BOLD) || \
    !defined(PELMORA_TEXT_FACE_SMALL_REGULAR) || !defined(PELMORA_TEXT_FACE_SMALL_BOLD)
#error "the build passes the four PELMORA_TEXT_FACE_* typeface paths"
#endif

// Each face between a start and an end label in read-only data; the labels are hidden so
// they never clash with another library's symbols.
#define TEXT_FACE_EMBED(label, path)                                                          \
    ".global " label "_start\n.hidden " label "_start\n"                                     \
    ".global " label "_end\n.hidden " label "_end\n"                                         \
    ".balign 16\n" label "_start:\n.incbin \"" path "\"\n" label "_end:\n"

__asm__(".section .rodata.pelmora_text_faces,\"a\",%progbits\n"
        TEXT_FACE_EMBED("pelmora_text_face_regular", PELMORA_TEXT_FACE_REGULAR)
        TEXT_FACE_EMBED("pelmora_text_face_bold", PELMORA_TEXT_FACE_BOLD)
        TEXT_FACE_EMBED("pelmora_text_face_small_regular", PELMORA_TEXT_FACE_SMALL_REGULAR)
        TEXT_FACE_EMBED("pelmora_text_face_small_bold", PELMORA_TEXT_FACE_SMALL_BOLD)
        ".previous\n");

extern "C" {
extern const unsigned char pelmora_text_face_regular_start[];
extern const unsigned char pelmora_text_face_regular_end[];
extern const unsigned char pelmora_text_face_bold_start[];
extern const unsigned char pelmora_text_face_bold_end[];
extern const unsigned char pelmora_text_face_small_regular_start[];
extern const unsigned char pelmora_text_face_small_regular_end[];
extern const unsigned char pelmora_text_face_small_bold_start[];
extern const unsigned char pelmora_text_face_small_bold_end[];
}

const unsigned char *text_face_data(int face, size_t *size)
{
    static const unsigned char *const starts[TEXT_FACES] = {
        pelmora_text_face_regular_start, pelmora_text_face_bold_start, pelmora_text_face_small_regular_start,
        pelmora_text_face_small_bold_start};
    static const unsigned char *const ends[TEXT_FACES] = {
        pelmora_text_face_regular_end, pelmora_text_face_bold_end, pelmora_text_face_small_regular_end,
        pelmora_text_face_small_bold_end};
    if (face < 0 || face >= TEXT_FACES) {
        *size = 0;
        return nullptr;
    }
    *size = (size_t)(ends[face] - starts[face]);
    return starts[face];
}
