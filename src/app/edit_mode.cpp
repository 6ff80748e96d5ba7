// Leaving page edit mode, with or without saving the page, and Back and Home, which leave
// an edited page first. (Entering it, and the editing commands, live with the menus.)
#include "app/pelmora.h"
#include "platform/sys.h"
#include "scene/scene.h"

void page_edit_end()
{
    scene_invalidate_floor();
    app_mode = 0;
    app_align_mode = 0;
    if (scene_changed == 1) {
        scene_save_page(scene_page_file_name);
        scene_changed = 0;
    }
}

void page_edit_cancel()
{
    scene_invalidate_floor();
    app_mode = 0;
    app_align_mode = 0;
    scene_changed = 0;
}

// 1 when leaving the page may go on; asks about unsaved edits while the page is edited.
static int page_edit_leave()
{
    if (app_mode != 1)
        return 1;
    if (scene_changed == 1) {
        int answer = sys_message_box("Save changes?", "Question", SYS_MB_YESNOCANCEL | SYS_MB_ICONQUESTION);
        if (answer == SYS_IDCANCEL)
            return 0;
        if (answer == SYS_IDYES)
            scene_save_page(scene_page_file_name);
    }
    scene_invalidate_floor();
    app_mode = 0;
    return 1;
}

void app_page_back()
{
    if (scene_stack_depth > 0 && page_edit_leave())
        scene_page_back();
}

void app_page_back_home()
{
    if (scene_stack_depth > 0 && page_edit_leave())
        scene_page_back_home();
}
