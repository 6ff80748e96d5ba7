// The scene's text (names, descriptions, labels, page title), the fonts it is drawn with,
// and the navigation buttons placed after the title.
#pragma once
#include "scene/scene.h"
#include "text/font.h"

constexpr int SCENE_NAME_FONTS = 11;
constexpr int SCENE_DESC_FONTS = 9;
// The bitmap font label extents are measured with, whichever font kind draws them.
constexpr int SCENE_LABEL_MEASURE_FONT = 8;
// Rows of the zoom table: nine zoom steps and the row for any other camera height.
constexpr int SCENE_TEXT_STEPS = 10;

extern bitmap_font font_page_title;
extern bitmap_font font_node_name[SCENE_NAME_FONTS];
extern bitmap_font font_node_desc[SCENE_DESC_FONTS];
extern float font_label_selected[4];

// Makes the fonts in the current context: texture fonts when the graphics options allow
// (text_fonts_loaded 0 then), and the bitmap fonts always. Called again after the graphics
// options change.
void scene_fonts_init();
void scene_fonts_release();
// Makes the fonts and the buttons again when the window's pixel ratio (gl_pixel_ratio, just
// read) is not the one they were made for: the window went to a screen of another ratio.
void scene_text_follow_pixel_ratio();
// 1 when text is drawn in texture fonts.
int scene_texture_text();
// The row of the zoom table for camera height z.
int scene_text_step_for(float z);
// Gives a label node the extents its text covers on the floor.
void scene_set_label_extents(node_record *n);
void scene_draw_node_labels();
void scene_draw_labels();
// 1 when the page title is drawn: on every sub-page, and on the home page when the option
// asks for it.
int scene_page_title_shown();
void scene_draw_page_title();
// What is typed to find (scene_find_text) below the title, and the list of matches on
// other pages below it; nothing while the text is empty.
void scene_draw_find_text();
// The text passes of a frame and the buttons, in their order; leaves the state it found.
void scene_draw_text_and_buttons();
// The title's width in pixels as the buttons are placed after it.
int scene_page_title_width();

// ---- navigation buttons (scene_buttons.cpp) ------------------------------------------------
constexpr int SCENE_BUTTON_SIZE = 32;
void scene_load_navigation_button_texture(int resource, int slot);
void scene_release_navigation_buttons();
// Both buttons' textures made anew for the window's pixel ratio.
void scene_load_navigation_buttons();
// Which buttons the page on screen shows: bit 0 Back, bit 1 Home.
int scene_navigation_buttons_shown();
void scene_draw_navigation_buttons();
// The command (SCENE_PICK_BACK_BUTTON or SCENE_PICK_HOME_BUTTON) of the shown button under
// window point (x, y), edges included, or -1; requests a redraw when a hover state changed.
int scene_mouse_over_button(int x, int y);
// The label node under window point (x, y), or -1.
int scene_mouse_over_label(int x, int y);
