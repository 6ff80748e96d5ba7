// node_align_node under a real projection: the mouse's point on the floor decides between
// row and column, and a node standing in the way of one move leaves the other; the click
// that lines a node up holds the floor, not the node.
#include "gl_harness.h"
#include "app/input.h"
#include "app/pelmora.h"
#include "page/node.h"
#include "scene/scene.h"
#include "support/mouse.h"
#include <gtest/gtest.h>

namespace {

struct align_mouse_case {
    const char *what;
    float from_dx, from_dy;   // the nodes' places relative to the mouse's floor point
    float to_dx, to_dy;
    int blocker;              // 1: a node between from and the target's row
    int same_node, no_target;
    int expected;
};

TEST(AlignUnderMouse, RowOrColumnByTheMouse)
{
    const align_mouse_case cases[] = {
        {"mouse straight right of the target: its row", -40, -30, -20, 0, 0, 0, 0, 2},
        {"mouse straight above the target: its column", -30, -40, 0, -20, 0, 0, 0, 1},
        {"the row move blocked: the column instead", -40, -30, -20, 0, 1, 0, 0, 1},
        {"a node with itself", -40, -30, -20, 0, 0, 1, 0, 0},
        {"no target", -40, -30, -20, 0, 0, 0, 1, 0},
    };
    for (const align_mouse_case &c : cases) {
        gl_test_reset_scene(0.07f, 0.13f, 0.19f);
        scene_floor.x = 15;   // the floor dragged aside: page and view coordinates differ
        scene_floor.y = -10;
        mouse.x = 460;
        mouse.y = 200;
        gl_test_draw();
        float mx = 0, my = 0;
        scene_mouse_floor_point(mouse.x, mouse.y, &mx, &my);
        const float px = mx + scene_floor.x, py = my + scene_floor.y;
        int from = gl_test_add_object(px + c.from_dx, py + c.from_dy, 0);
        int to = gl_test_add_object(px + c.to_dx, py + c.to_dy, 0);
        if (c.blocker)
            gl_test_add_object(px + c.from_dx, py + (c.from_dy + c.to_dy) / 2, 0);
        EXPECT_EQ(node_align_node(from, c.same_node ? from : c.no_target ? -1 : to), c.expected) << c.what;
    }
}

TEST(AlignUnderMouse, TheClickThatAlignsHoldsTheFloor)
{
    gl_test_reset_scene(0.07f, 0.13f, 0.19f);
    mouse = {};
    mouse.x = 460;
    mouse.y = 200;
    gl_test_draw();
    float mx = 0, my = 0;
    scene_mouse_floor_point(mouse.x, mouse.y, &mx, &my);
    const int from = gl_test_add_object(mx - 40, my - 30, 0);
    const int to = gl_test_add_object(mx - 20, my, 0);   // the mouse straight right of it: its row
    app_interaction.mode = 1;
    app_interaction.align_mode = 1;
    app_interaction.align_from_node = from;
    app_interaction.align_to_node = to;
    app_left_button_down(mouse.x, mouse.y);
    EXPECT_EQ(app_interaction.align_mode, 0);
    EXPECT_EQ(node[from].y, node[to].y) << "lined up in the target's row";
    EXPECT_EQ(scene_floor.grabbed, 1);
    EXPECT_EQ(node[from].mouse_state, 0) << "the aligned node is not grabbed";
    app_left_button_up();
    EXPECT_EQ(scene_floor.grabbed, 0);
    app_interaction.mode = 0;
    node_total = 0;
}

}  // namespace
