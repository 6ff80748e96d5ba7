// The geometric hit tests under a real projection, at the mouse's own floor point: a label
// counts as under the mouse up to and including its edges, an object's box only strictly
// inside them.
#include "gl_harness.h"
#include "page/node.h"
#include "scene/scene.h"
#include "scene/scene_text.h"
#include <cmath>
#include <gtest/gtest.h>

namespace {

struct edge_case {
    const char *what;
    int step_x, step_y;                    // the node one float step right (+1) or left (-1) of the point
    float min_x, max_x, min_y, max_y;
    int label_hit, box_inside;
};

float stepped(float v, int step)
{
    return step == 0 ? v : std::nextafter(v, step > 0 ? INFINITY : -INFINITY);
}

TEST(HitTests, LabelsIncludeTheirEdgesBoxesDoNot)
{
    const edge_case cases[] = {
        {"well inside", 0, 0, -5, 5, -5, 5, 1, 1},
        {"on the left edge", 0, 0, 0, 10, -5, 5, 1, 0},
        {"on the right edge", 0, 0, -10, 0, -5, 5, 1, 0},
        {"on the bottom edge", 0, 0, -5, 5, 0, 10, 1, 0},
        {"on the top edge", 0, 0, -5, 5, -10, 0, 1, 0},
        {"on a corner", 0, 0, 0, 10, 0, 10, 1, 0},
        {"just past the left edge", 1, 0, 0, 10, -5, 5, 0, 0},
        {"just inside the left edge", -1, 0, 0, 10, -5, 5, 1, 1},
        {"just past the right edge", -1, 0, -10, 0, -5, 5, 0, 0},
        {"just inside the right edge", 1, 0, -10, 0, -5, 5, 1, 1},
        {"just past the bottom edge", 0, 1, -5, 5, 0, 10, 0, 0},
        {"just inside the bottom edge", 0, -1, -5, 5, 0, 10, 1, 1},
        {"just past the top edge", 0, -1, -5, 5, -10, 0, 0, 0},
        {"just inside the top edge", 0, 1, -5, 5, -10, 0, 1, 1},
    };
    const int mouse_x = 400, mouse_y = 300;
    for (int type : {NODE_LABEL, NODE_OBJECT}) {
        for (const edge_case &c : cases) {
            gl_test_reset_scene(0.07f, 0.13f, 0.19f);
            gl_test_draw();   // the projection the tests read the floor point with
            float px = 0, py = 0;
            scene_mouse_floor_point(mouse_x, mouse_y, &px, &py);
            ASSERT_TRUE(std::isfinite(px) && std::isfinite(py));
            // Placed after the frame: drawing sets a label's extents from its text.
            node_total = 1;
            node_init_node(0);
            node_record *n = &node[0];
            n->type = type;
            n->x = stepped(px, c.step_x);
            n->y = stepped(py, c.step_y);
            n->min_x = c.min_x;
            n->max_x = c.max_x;
            n->min_y = c.min_y;
            n->max_y = c.max_y;
            const char *kind = type == NODE_LABEL ? "label, " : "object, ";
            EXPECT_EQ(scene_mouse_over_label(mouse_x, mouse_y), type == NODE_LABEL && c.label_hit ? 0 : -1)
                << kind << c.what;
            EXPECT_EQ(scene_mouse_within_node_box(0, px, py), c.box_inside ? 0 : 1) << kind << c.what;
            EXPECT_EQ(scene_mouse_within_node_box2(mouse_x, mouse_y), c.box_inside ? 0 : -1) << kind << c.what;
        }
    }
    node_total = 0;
}

}   // namespace
