// The text module's built-in pictures: the glyph atlases and the navigation buttons made by
// tools/gen_text_atlas at build time, embedded into the program with the assembler's
// .incbin from the folder the build writes them to, and looked up by number and scale.
#include "text/text_resources.h"

// The generator lists every picture it made as TEXT_PICTURE(number, scale, width, height,
// file); PELMORA_TEXT_GENERATED is the folder holding the files.
#define TEXT_PICTURE(number, scale, width, height, file)                                      \
    asm(".pushsection .rodata\n"                                                            \
        ".balign 16\n"                                                                       \
        ".globl text_picture_" #number "_" #scale "\n"                                       \
        ".hidden text_picture_" #number "_" #scale "\n"                                      \
        ".type text_picture_" #number "_" #scale ", @object\n"                               \
        "text_picture_" #number "_" #scale ":\n"                                             \
        ".incbin \"" PELMORA_TEXT_GENERATED "/" file "\"\n"                                  \
        ".size text_picture_" #number "_" #scale ", " #width " * " #height " * 3\n"          \
        ".popsection\n");
#include "text_pictures.inc"
#undef TEXT_PICTURE

#define TEXT_PICTURE(number, scale, width, height, file) extern "C" const unsigned char text_picture_##number##_##scale[];
#include "text_pictures.inc"
#undef TEXT_PICTURE

namespace {

struct text_picture {
    int number, scale;
    text_bitmap bitmap;
};

#define TEXT_PICTURE(number, scale, width, height, file) {number, scale, {width, height, text_picture_##number##_##scale}},
const text_picture text_pictures[] = {
#include "text_pictures.inc"
};
#undef TEXT_PICTURE
constexpr int text_pictures_total = int(sizeof text_pictures / sizeof text_pictures[0]);

} // namespace

const text_bitmap *text_resource_bitmap(int number, int scale)
{
    for (int i = 0; i < text_pictures_total; i++)
        if (text_pictures[i].number == number && text_pictures[i].scale == scale)
            return &text_pictures[i].bitmap;
    return nullptr;
}
