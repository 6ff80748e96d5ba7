// Running a node's actions and opening a page one level down.
#include "app/actions.h"
#include "app/pelmora.h"
#include "platform/sys.h"
#include "scene/scene.h"
#include "storage/xml.h"
#include <cstdio>

int load_page(const char *file_name, const char *title)
{
    scene_page_out_transition(0);
    if (scene_stack_push() != 0) {
        sys_message_box("The maximum number of page levels has been reached.", "Pelmora",
                        SYS_MB_OK | SYS_MB_ICONEXCLAMATION);
        reset_frame_timer();
        scene_page_in_transition(0);
        scene_request_redraw();
        scene_draw();
        return 1;
    }
    int result = scene_load_page(file_name, title);
    if (result != PAGE_READ_OK) {
        sys_message_box(xml_page_result_message(result), "Pelmora", SYS_MB_OK | SYS_MB_ICONEXCLAMATION);
        reset_frame_timer();
        scene_stack_pop();
    }
    scene_floor_init();
    scene_page_in_transition(0);
    scene_invalidate_floor();
    open_mode = 0;
    scene_request_redraw();
    scene_draw();
    return 0;
}

// Page objects open their page; starting an object's command is not available yet, so an
// object's action reports that nothing was started.
int run_action(int i, int action)
{
    if (i < 0 || i >= node_total)
        return 1;
    node_record *n = &node[i];
    if (action < 0 || action >= n->action_total || !n->actions[action])
        return 1;
    if (n->type == NODE_PAGE) {
        if (n->action_total < 1 || !n->actions[0])
            return 1;
        char file[261], title[NODE_NAME_MAX + 1];
        snprintf(file, sizeof file, "%s", n->actions[0]->command);
        snprintf(title, sizeof title, "%s", n->name);
        load_page(file, title);
        return 0;
    }
    return 1;
}
