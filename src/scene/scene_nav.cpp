// Back and Home: leave the page (asking about unsaved edits), return through the page
// stack, and show the page reached.
#include "scene/scene_draw.h"
#include "scene/interaction.h"
#include "platform/sys.h"
#include "storage/xml.h"

// 1 when leaving may go on; asks about unsaved edits while the page is edited.
static int scene_leave_edited_page()
{
    if (app_mode != 1)
        return 1;
    if (scene_changed == 1) {
        int answer = sys_message_box("Save changes?", "Question", SYS_MB_YESNOCANCEL | SYS_MB_ICONQUESTION);
        if (answer == SYS_IDCANCEL)
            return 0;
        if (answer == SYS_IDYES)
            xml_save_page(scene_page_file_name);
    }
    scene_invalidate_floor();
    app_mode = 0;
    return 1;
}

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
    if (scene_stack_depth <= 0 || !scene_leave_edited_page())
        return;
    scene_page_out_transition(1);
    scene_stack_pop();
    scene_show_reached_page();
}

void scene_page_back_home()
{
    if (scene_stack_depth <= 0 || !scene_leave_edited_page())
        return;
    scene_page_out_transition(1);
    scene_stack_jump(1);
    scene_stack_pop();
    scene_floor.x = scene_floor.home_x;
    scene_floor.y = scene_floor.home_y;
    scene_show_reached_page();
}

// The page turns, object fades and the per-step animations are not built yet: leaving
// and entering a page only redraws, and a scene step moves nothing.
void scene_page_out_transition(int backwards)
{
    scene_request_redraw();
}

void scene_page_in_transition(int backwards)
{
    scene_request_redraw();
}

void scene_process_frame()
{
}
