// Re-creating the main window so a changed anti-aliasing option takes effect. Everything
// that lived in the old GL context (display lists, models) is made again, and the page on
// screen is read again at the same view.
#include "app/pelmora.h"
#include "gl/vorn_gl.h"
#include "models/model.h"
#include "platform/window.h"
#include "scene/scene.h"
#include "storage/xml.h"
#include "support/console.h"
#include "support/mouse.h"

void toggle_fsaa()
{
    gl_window_hide();
    int maximised = gl_window_is_maximised();
    if (maximised)
        gl_window_set_maximised(0);
    int zoom_level = scene_floor.zoom_level;
    float x = scene_floor.x, y = scene_floor.y, z = scene_floor.z;
    // The new window stands where the old one stood, not centred again.
    gl_window_rect place;
    const int placed = gl_window_normal_place(&place) == 0;

    scene_stop();
    console_stop();
    gl_destroy_window();
    gl_create_window(window_title, scene_floor.window_width, scene_floor.window_height, screen_size_x, screen_size_y);
    if (placed)
        gl_window_set_place(&place);
    app_interaction_new_window();

    console_start();
    mouse_init();
    model_init();
    scene_init();
    scene_floor.depth = 0;
    scene_invalidate_floor();
    if (maximised)
        gl_window_set_maximised(1);
    gl_window_show();
    gl_window_raise();

    scene_load_page(scene_page_file_name, scene_page_title);
    scene_floor.zoom_level = zoom_level;
    scene_floor.x = x;
    scene_floor.y = y;
    scene_floor.z = z;
    scene_resize(scene_floor.window_width, scene_floor.window_height);
    scene_invalidate_floor();
    scene_request_redraw();
}
