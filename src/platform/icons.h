// Icons: the picture of a program, document or folder as plain pixels, small for the
// menus and at any size for the icon tiles on the floor. Which icon name fits a command is decided by the portable menu code; the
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

// Whether the icon theme (or, for an absolute path, a picture file) has theme_name.
int platform_icon_exists(const char *theme_name);
// Fills pixels (size x size, 0xAARRGGBB not premultiplied, rows top to bottom) with the
// icon theme_name drawn for size pixels square: the theme's picture nearest that size,
// SVG drawn at it, a picture of another shape fitted and centred on clear pixels.
// 0 filled, 1 no such icon (pixels untouched).
int platform_icon_picture(const char *theme_name, int size, uint32_t *pixels);

// The MIME type of the file or folder at path, by its name and contents ("text/plain",
// "inode/directory"), into mime (mime_cap bytes), and the icon-theme name of that type
// into icon (icon_cap bytes; its own icon, else its generic one, "" when it names none).
// 0 known; 1 no type is known (both emptied).
int platform_file_type(const char *path, char *mime, int mime_cap, char *icon, int icon_cap);
