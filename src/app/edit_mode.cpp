// Leaving page edit mode, with or without saving the page. (Entering it, and the editing
// commands, live with the menus.)
#include "app/pelmora.h"
#include "scene/scene.h"
#include "storage/xml.h"

void page_edit_end()
{
    scene_invalidate_floor();
    app_mode = 0;
    app_align_mode = 0;
    if (scene_changed == 1) {
        xml_save_page(scene_page_file_name);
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
