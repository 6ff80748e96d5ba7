// Icons: the small picture of a program, document or folder as plain pixels for the
// menus. Which icon name fits a command is decided by the portable menu code; the
// platform only turns a name or a file into pixels.
// src/platform/qt looks them up in the icon theme; src/platform/null records the requests.
#pragma once
#include <cstdint>

constexpr int PLATFORM_ICON_SIZE = 16;   // logical pixels, square

struct platform_icon {
    // 0xAARRGGBB, not premultiplied, rows top to bottom.
    uint32_t pixels[PLATFORM_ICON_SIZE * PLATFORM_ICON_SIZE];
};

// Fills out with the icon for theme_name (a freedesktop icon name such as "firefox", or
// an absolute path of a picture) when it is not null or empty and the theme or the file
// has it; else with the icon of the file at file_path by its MIME type; else with the
// desktop's generic icon for that file or folder. 0 filled, 1 no icon.
int platform_icon_lookup(const char *theme_name, const char *file_path, platform_icon *out);
