// Undo and redo: 50 snapshots a stack with the oldest given up, the duplicate check and the
// fields it compares, undo of a creation fading the node out and redo fading it in, labels
// coming back without a fade, a drag's step kept only when it moved the node, the glide to
// a change outside the window, and the allocation failures at start-up.
#include "editing_fixture.h"
#include <cstdlib>

using namespace editing_test;

namespace {

class Undo : public EditingPage {};

TEST_F(Undo, FiftyOnePushesKeepTheNewestFifty)
{
    int id = add_node(NODE_OBJECT, 0, 0, "A");
    for (int k = 0; k < 51; k++) {
        node[id].x = (float)k;   // the page as it was before change k
        undo_push();
    }
    node[id].x = 51;
    EXPECT_EQ(undo_total, 50);
    for (int k = 0; k < 50; k++)
        undo_pop();
    EXPECT_EQ(node[0].x, 1.0f) << "the state before the second change";
    EXPECT_EQ(undo_available(), 1);
    EXPECT_EQ(redo_total, 50);
    undo_pop();
    EXPECT_EQ(node[0].x, 1.0f) << "a 51st undo does nothing";
    for (int k = 0; k < 50; k++)
        redo_pop();
    EXPECT_EQ(node[0].x, 51.0f);
    EXPECT_EQ(redo_available(), 1);
}

struct change_case {
    const char *what;
    void (*change)(node_record *n);
    int changed;
};

const change_case change_cases[] = {
    {"nothing", [](node_record *) {}, 0},
    {"x", [](node_record *n) { n->x += 0.001f; }, 1},
    {"y", [](node_record *n) { n->y -= 0.001f; }, 1},
    {"model", [](node_record *n) { n->model_id = 3; }, 1},
    {"name", [](node_record *n) { strcpy(n->name, "B"); }, 1},
    {"description", [](node_record *n) { strcpy(n->description, "new"); }, 1},
    {"action count", [](node_record *n) { n->action_total = 1; }, 1},
    {"action type", [](node_record *n) { n->actions[1]->type = ACTION_SEPARATOR; }, 1},
    {"action owner", [](node_record *n) { n->actions[1]->owner = 0; }, 1},
    {"action name", [](node_record *n) { strcpy(n->actions[0]->name, "Go"); }, 1},
    {"action command", [](node_record *n) { n->actions[1]->command = "other"; }, 1},
    {"action icon only", [](node_record *n) { n->actions[1]->icon = "x.png"; }, 0},
    {"height and scale only", [](node_record *n) { n->height = 50; n->scale = 2; }, 0},
};

TEST_F(Undo, DuplicateCheckComparesTheNodesFields)
{
    for (const change_case &c : change_cases) {
        SCOPED_TRACE(c.what);
        node_total = 0;
        undo_reset();
        int id = add_node(NODE_OBJECT, 4, 5, "A");
        add_action(id, "Run", "prog");
        add_action(id, "Edit", "editor");
        redo_push();   // a redo step from before
        undo_push();
        c.change(&node[id]);
        undo_duplicate_check(id);
        EXPECT_EQ(undo_total, c.changed ? 1 : 0);
        EXPECT_EQ(redo_total, c.changed ? 0 : 1);
    }
}

TEST_F(Undo, ANodeMissingFromTheSnapshotCountsAsChanged)
{
    add_node(NODE_OBJECT, 0, 0, "A");
    undo_push();
    int id = add_node(NODE_OBJECT, 20, 0, "B");
    undo_duplicate_check(id);
    EXPECT_EQ(undo_total, 1);
}

TEST_F(Undo, RejectAndResetAndEmptyStacks)
{
    add_node(NODE_OBJECT, 0, 0, "A");
    undo_reject();
    undo_pop();
    redo_pop();
    EXPECT_EQ(undo_total, 0);
    EXPECT_EQ(node_total, 1);
    undo_push();
    undo_push();
    undo_reject();
    EXPECT_EQ(undo_total, 1);
    redo_push();
    undo_reset();
    EXPECT_EQ(undo_available(), 1);
    EXPECT_EQ(redo_available(), 1);
}

// A creation undone and redone: the node fades out, then in again, the others stay put.
struct fade_case {
    const char *what;
    int object_transitions;
    int fades;
};

TEST_F(Undo, CreationUndoneFadesOutAndRedoneFadesIn)
{
    static const fade_case cases[] = {{"transitions on", 1, 1}, {"transitions off", 0, 0}};
    static int seen_out, seen_in;
    for (const fade_case &c : cases) {
        SCOPED_TRACE(c.what);
        node_total = 0;
        undo_reset();
        pelmora_options.object_transitions = c.object_transitions;
        add_node(NODE_OBJECT, 0, 0, "A");
        add_node(NODE_LABEL, 10, 0, "_lbl0lbl_");
        undo_push();
        int made = add_node(NODE_OBJECT, 20, 10, "New");
        seen_out = seen_in = 0;
        on_wait = [] {
            if (node_total == 3 && node[2].fade_state == SCENE_FADE_OUT && node[2].alpha < 1)
                seen_out++;
            if (node_total == 3 && node[2].fade_state == SCENE_FADE_IN && node[2].alpha > 0 && node[2].alpha < 1)
                seen_in++;
        };
        undo_pop();
        EXPECT_EQ(node_total, 2);
        EXPECT_EQ(node[0].x, 0.0f);
        EXPECT_EQ(node[1].x, 10.0f);
        EXPECT_EQ(seen_out > 0, c.fades == 1);
        EXPECT_EQ(seen_in, 0);
        redo_pop();
        on_wait = nullptr;
        ASSERT_EQ(node_total, 3);
        EXPECT_STREQ(node[made].name, "New");
        EXPECT_EQ(seen_in > 0, c.fades == 1);
        EXPECT_EQ(node[made].alpha, 1.0f);
        EXPECT_EQ(node[made].fade_state, 0);
        EXPECT_EQ(node[0].fade_state, 0);
        EXPECT_EQ(node[0].alpha, 1.0f);
    }
}

// A label has no fade: brought back by undo it is there at once, while an object that comes
// back with it fades in.
TEST_F(Undo, ALabelBroughtBackByUndoDoesNotFade)
{
    static int label_faded, object_faded;
    add_node(NODE_OBJECT, -20, 0, "Stays");
    add_node(NODE_LABEL, 10, 5, "_lbl0lbl_");
    add_node(NODE_OBJECT, 20, -5, "Goes");
    undo_push();
    node_total = 1;   // the label and the object deleted
    label_faded = object_faded = 0;
    on_wait = [] {
        for (int i = 0; i < node_total; i++) {
            const int fading = node[i].fade_state != 0 || node[i].alpha < 1;
            if (node[i].type == NODE_LABEL)
                label_faded += fading;
            else if (strcmp(node[i].name, "Goes") == 0)
                object_faded += fading;
        }
    };
    undo_pop();
    on_wait = nullptr;
    ASSERT_EQ(node_total, 3);
    EXPECT_GT(object_faded, 0) << "the fade ran";
    EXPECT_EQ(label_faded, 0);
    EXPECT_EQ(node[1].fade_state, 0);
    EXPECT_EQ(node[1].alpha, 1.0f);
    EXPECT_EQ(node[2].alpha, 1.0f);
}

struct drag_step_case {
    const char *what;
    int moves;       // mouse moves between press and release
    int steps;       // undo steps after the release
    int redo_kept;
};

// A press and release on a node that moved nothing leaves no undo step and keeps the redo
// steps; a drag that moved it leaves one, clears them, and undo puts the node back.
TEST_F(Undo, ADragLeavesAStepOnlyWhenItMovedTheNode)
{
    static const drag_step_case cases[] = {
        {"pressed and released", 0, 0, 1},
        {"dragged", 1, 1, 0},
        {"dragged twice", 2, 1, 0},
    };
    for (const drag_step_case &c : cases) {
        SCOPED_TRACE(c.what);
        node_total = 0;
        undo_reset();
        int id = add_node(NODE_OBJECT, 10, 10, "A");
        add_node(NODE_OBJECT, -40, 0, "B");
        redo_push();
        point_at(id);
        send_mouse(SYS_EV_BUTTON_DOWN, 100, 100);
        for (int k = 1; k <= c.moves; k++)
            send_mouse(SYS_EV_MOUSE_MOVE, 100 + 30 * k, 100);
        send_mouse(SYS_EV_BUTTON_UP, 100 + 30 * c.moves, 100);
        EXPECT_EQ(node[id].mouse_state, 1);
        EXPECT_EQ(undo_total, c.steps);
        EXPECT_EQ(redo_total, c.redo_kept);
        EXPECT_EQ(node[id].x != 10.0f, c.moves > 0);
        if (c.steps) {
            node[id].inertia_frames = 0;
            ctrl('Z');
            EXPECT_EQ(node[id].x, 10.0f);
            EXPECT_EQ(node[id].y, 10.0f);
        }
    }
}

struct glide_case {
    const char *what;
    float was_x, was_y;   // where the object stood before the drag
    int glides;
};

TEST_F(Undo, UndoOfAFarDragGlidesTheViewThereAndPauses)
{
    static const glide_case cases[] = {
        {"far right", 100, 0, 1},
        {"far down", 0, -90, 1},
        {"just inside the margin", 45, 35, 0},
        {"just outside the margin", 45.5f, 0, 1},
    };
    for (const glide_case &c : cases) {
        SCOPED_TRACE(c.what);
        node_total = 0;
        undo_reset();
        scene_floor.x = scene_floor.y = 0;
        int id = add_node(NODE_OBJECT, c.was_x, c.was_y, "A");
        add_node(NODE_OBJECT, -20, 0, "B");
        undo_push();
        node[id].x = 0;   // dragged into view
        node[id].y = 0;
        wait_lengths.clear();
        undo_pop();
        EXPECT_EQ(node[id].x, c.was_x);
        const int moved = scene_floor.x != 0 || scene_floor.y != 0;
        EXPECT_EQ(moved, c.glides);
        int paused = 0;
        for (int64_t w : wait_lengths)
            paused += w >= (int64_t)UNDO_GLIDE_PAUSE_MS - 5 && w <= (int64_t)UNDO_GLIDE_PAUSE_MS;
        EXPECT_EQ(paused, c.glides);
        if (c.glides) {
            // Towards the change: the floor's sign follows the change's.
            EXPECT_EQ(scene_floor.x > 0, c.was_x > 0);
            EXPECT_EQ(scene_floor.y < 0, c.was_y < 0);
        }
    }
}

TEST_F(Undo, UndoAndRedoLeaveColourCentreAndChangeFlagAlone)
{
    add_node(NODE_OBJECT, 0, 0, "A");
    undo_push();
    node[0].x = 3;
    scene_floor.colour[0] = 0.25f;
    scene_floor.home_x = 7;
    scene_changed = 1;
    undo_pop();
    EXPECT_EQ(node[0].x, 0.0f);
    EXPECT_EQ(scene_floor.colour[0], 0.25f);
    EXPECT_EQ(scene_floor.home_x, 7.0f);
    EXPECT_EQ(scene_changed, 1);
    scene_changed = 0;
    redo_pop();
    EXPECT_EQ(node[0].x, 3.0f);
    EXPECT_EQ(scene_changed, 0);
}

TEST_F(Undo, BroughtBackNodesLoseTheirInteractionStateAndLinksReturn)
{
    add_node(NODE_OBJECT, 0, 0, "A");
    add_node(NODE_OBJECT, 20, 0, "B");
    line_create_from_ids(0, 1);
    undo_push();
    node_remove_lines(0);
    node[0].mouse_state = 2;
    node[0].spin_x = 40;
    node[0].inertia_frames = 9;
    node[0].scale = 1.5f;
    undo_pop();
    EXPECT_EQ(line_total, 1);
    EXPECT_EQ(node[0].mouse_state, 0);
    EXPECT_EQ(node[0].spin_x, 0.0f);
    EXPECT_EQ(node[0].inertia_frames, 0);
    EXPECT_EQ(node[0].scale, 1.0f);
}

// ---- allocation failures ------------------------------------------------------------------

int alloc_calls, alloc_fail_at;
void *counting_alloc(size_t bytes)
{
    return ++alloc_calls == alloc_fail_at ? nullptr : calloc(1, bytes);
}

struct alloc_case {
    int fail_at;   // the allocation that fails: 1 undo table, then nodes and links per entry
    const char *message;
    int undo_entries, redo_entries;
};

TEST(UndoInit, AllocationFailuresAreReportedAndTheCompleteEntriesKept)
{
    static const alloc_case cases[] = {
        {1, "Failed to allocate undo memory (1)", 0, 50},
        {2, "Failed to allocate undo memory (2)", 0, 50},
        {3, "Failed to allocate undo memory (3)", 0, 50},
        {6, "Failed to allocate undo memory (2)", 2, 50},
        {102, "Failed to allocate undo memory (4)", 50, 0},
        {103, "Failed to allocate undo memory (5)", 50, 0},
        {106, "Failed to allocate undo memory (3)", 50, 1},
    };
    // The shared stacks step aside for this test and come back after it.
    undo_snapshot *kept_undo = undo_stack, *kept_redo = redo_stack;
    const int kept_undo_capacity = undo_capacity, kept_redo_capacity = redo_capacity;
    for (const alloc_case &c : cases) {
        SCOPED_TRACE(c.fail_at);
        sys_null_reset();
        undo_stack = redo_stack = nullptr;
        alloc_calls = 0;
        alloc_fail_at = c.fail_at;
        undo_allocate = counting_alloc;
        undo_init();
        ASSERT_EQ(sys_null_box_total, 1);
        EXPECT_STREQ(sys_null_boxes[0].text, c.message);
        EXPECT_STREQ(sys_null_boxes[0].caption, "Pelmora");
        EXPECT_EQ(sys_null_boxes[0].flags, SYS_MB_OK | SYS_MB_ICONEXCLAMATION);
        EXPECT_EQ(undo_capacity, c.undo_entries);
        EXPECT_EQ(redo_capacity, c.redo_entries);
        // Pushing never goes beyond the complete entries.
        node_total = 1;
        node_init_node(0);
        for (int k = 0; k < UNDO_MAX + 1; k++)
            undo_push();
        EXPECT_EQ(undo_total, c.undo_entries);
        undo_stop();
        node_total = 0;
    }
    undo_allocate = [](size_t bytes) { return calloc(1, bytes); };
    undo_stack = kept_undo;
    redo_stack = kept_redo;
    undo_capacity = kept_undo_capacity;
    redo_capacity = kept_redo_capacity;
    undo_total = redo_total = 0;
}

}   // namespace
