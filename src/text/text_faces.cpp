// The typefaces the bitmap fonts are made from, built into the program: the build names
// the two TrueType files (regular and bold) and the assembler includes them byte for byte,
// so the program never depends on which fonts the machine has installed.
#include "text/text_resources.h"

#if !defined(PELMORA_TEXT_FACE_REGULAR) || !defined(PELMORA_TEXT_FACE_BOLD)
#error "the build passes PELMORA_TEXT_FACE_REGULAR and PELMORA_TEXT_FACE_BOLD (typeface paths)"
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
        ".previous\n");

extern "C" {
extern const unsigned char pelmora_text_face_regular_start[];
extern const unsigned char pelmora_text_face_regular_end[];
extern const unsigned char pelmora_text_face_bold_start[];
extern const unsigned char pelmora_text_face_bold_end[];
}

const unsigned char *text_face_data(int bold, size_t *size)
{
    const unsigned char *start = bold ? pelmora_text_face_bold_start : pelmora_text_face_regular_start;
    const unsigned char *end = bold ? pelmora_text_face_bold_end : pelmora_text_face_regular_end;
    *size = (size_t)(end - start);
    return start;
}
