// Back and Home: return through the page stack and show the page reached. Leaving an
// edited page (asking about unsaved edits) is the application's: it asks first.
#include "scene/scene_draw.h"

static void scene_show_reached_page()
{
    scene_floor.depth = 0;
    scene_page_in_transition(1);
    scene_invalidate_floor();
    scene_request_redraw();
    scene_draw();
}

void scene_page_back()
{
    if (scene_stack_depth <= 0)
        return;
    scene_page_out_transition(1);
    scene_stack_pop();
    scene_show_reached_page();
}

void scene_page_back_home()
{
    if (scene_stack_depth <= 0)
        return;
    scene_page_out_transition(1);
    scene_stack_jump(1);
    scene_stack_pop();
    scene_floor.x = scene_floor.home_x;
    scene_floor.y = scene_floor.home_y;
    scene_show_reached_page();
}
