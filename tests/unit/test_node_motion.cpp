// Node motion: the bounce tables, the overlap test, the shove rule and the movement pass
// (checked on hand-worked layouts and against a plain walk of the table on random pages).
#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include <vector>
#include "page/node.h"
#include "page/node_motion.h"

namespace {

// ---- bounce tables --------------------------------------------------------------------

// The hover tables as the effect was designed: key values 1.0, 1.16, 1.08 and back.
const float hover_swell[NODE_EFFECT_FRAMES] = {1.0f, 1.007923f, 1.030121f, 1.062198f, 1.097802f,
                                               1.129879f, 1.152078f, 1.16f, 1.156039f, 1.14494f,
                                               1.128901f, 1.111099f, 1.09506f, 1.083961f, 1.08f};
// Each entry mirrors hover_swell around 1.04: the two add up to 2.08, give or take the rounding
// (1.0 + 1.08, 1.16 + 0.92). So this table starts where the swell ends, dips to 0.92 and finishes
// at full size.
const float hover_settle[NODE_EFFECT_FRAMES] = {1.08f, 1.072078f, 1.049879f, 1.017802f, 0.982198f,
                                                0.950121f, 0.927922f, 0.92f, 0.923961f, 0.93506f,
                                                0.951099f, 0.968901f, 0.98494f, 0.996039f, 1.0f};

// The expected values are rounded to six decimals, so the comparison allows 2e-6 instead of asking
// for equality.
TEST(NodeEffects, HoverTablesFollowTheirEase)
{
    struct { const char *what; const float *table, *expected; } cases[] = {
        {"swell", node_effect_bounce1, hover_swell},
        {"settle", node_effect_bounce2, hover_settle},
    };
    for (auto &c : cases)
        for (int k = 0; k < NODE_EFFECT_FRAMES; k++)
            EXPECT_NEAR(c.table[k], c.expected[k], 2e-6) << c.what << " entry " << k;
}

TEST(NodeEffects, GrowAndShrinkShapes)
{
    // Growing starts from nothing, overshoots to its peak half-way and settles at full size.
    EXPECT_EQ(node_effect_bounce3[0], 0.0f);
    // Index 7 is the middle of the fifteen entries, so the climb and the fall around the peak each
    // take seven steps.
    EXPECT_FLOAT_EQ(node_effect_bounce3[7], 1.4f);
    EXPECT_EQ(node_effect_bounce3[NODE_EFFECT_FRAMES - 1], 1.0f);
    for (int k = 1; k <= 7; k++)
        EXPECT_GT(node_effect_bounce3[k], node_effect_bounce3[k - 1]) << k;
    for (int k = 8; k < NODE_EFFECT_FRAMES; k++)
        EXPECT_LT(node_effect_bounce3[k], node_effect_bounce3[k - 1]) << k;
    // Shrinking goes down all the way, faster towards the end.
    EXPECT_EQ(node_effect_bounce4[NODE_EFFECT_FRAMES - 1], 0.0f);
    for (int k = 1; k < NODE_EFFECT_FRAMES; k++) {
        EXPECT_LT(node_effect_bounce4[k], node_effect_bounce4[k - 1]) << k;
        // The drop into entry k is compared with the drop before it, which needs two earlier
        // entries, hence k >= 2. Values 1.0, 0.9, 0.7 would pass, since the drops are 0.1 and then
        // 0.2.
        if (k >= 2) {
            EXPECT_GT(node_effect_bounce4[k - 1] - node_effect_bounce4[k],
                      node_effect_bounce4[k - 2] - node_effect_bounce4[k - 1]) << k;
        }
    }
}

// The tables are writable globals. Their contents are saved first, then overwritten with a value
// no entry should have, so an entry that node_init_effects() fails to write still holds -7 and is
// reported.
TEST(NodeEffects, InitRestoresTheTables)
{
    float *tables[] = {node_effect_bounce1, node_effect_bounce2, node_effect_bounce3, node_effect_bounce4};
    std::vector<float> before;
    for (float *t : tables)
        before.insert(before.end(), t, t + NODE_EFFECT_FRAMES);
    for (float *t : tables)
        for (int k = 0; k < NODE_EFFECT_FRAMES; k++)
            t[k] = -7.0f;
    node_init_effects();
    // n runs on across all four tables, so this loop must visit them in the same order in which
    // they were saved.
    size_t n = 0;
    for (float *t : tables)
        for (int k = 0; k < NODE_EFFECT_FRAMES; k++)
            EXPECT_EQ(t[k], before[n++]);
}

// ---- a small page of boxes --------------------------------------------------------------

struct box_node {
    // The cases fill this struct by position, so the field order is part of every table below: {0,
    // 0, 1, 1, 3, 0, 25} means position, half sizes, move_dx, move_dy and move_steps. A field
    // inserted in the middle would shift the values after it.
    float x = 0, y = 0;
    float half_w = 1, half_h = 1;
    float move_dx = 0, move_dy = 0;
    int move_steps = 0;
    int inertia_frames = 0;
    float inertia_dx = 0, inertia_dy = 0;
    int type = NODE_OBJECT;
};

// Rebuilds the global node table from a list, so a box's place in the list is its node id.
// node_init_node() has to run before the fields are set, and the tests count on it to clear what
// is not set here, such as a pushed_by left from an earlier case.
void place(const std::vector<box_node> &nodes)
{
    node_total = 0;
    for (const box_node &b : nodes) {
        int i = node_total++;
        node_init_node(i);
        node_record *n = &node[i];
        n->type = b.type;
        n->x = b.x;
        n->y = b.y;
        // The bounds are relative to the node's position: a box at x = 2 with half_w = 1 spans 1
        // to 3.
        n->min_x = -b.half_w;
        n->max_x = b.half_w;
        n->min_y = -b.half_h;
        n->max_y = b.half_h;
        n->move_dx = b.move_dx;
        n->move_dy = b.move_dy;
        n->move_steps = b.move_steps;
        n->inertia_frames = b.inertia_frames;
        n->inertia_dx = b.inertia_dx;
        n->inertia_dy = b.inertia_dy;
    }
}

// The node table is global, so the count is emptied before and after each test to keep boxes from
// leaking into another one.
class NodeMotion : public ::testing::Test {
protected:
    void SetUp() override { node_total = 0; }
    void TearDown() override { node_total = 0; }
};

// ---- overlap --------------------------------------------------------------------------

struct collision_case {
    const char *what;
    std::vector<box_node> nodes;
    int pushed_node;   // this node is marked as shoved (-1: none)
    int id;
    int expected;
};

// Node 0 spans -1 to 1 in most cases. A neighbour at x = 1.5 spans 0.5 to 2.5 and overlaps, while
// one at x = 2 starts at 1 and shares only the edge. Where several nodes overlap, the lowest id is
// returned, passing over those whose pushed_by is set.
TEST_F(NodeMotion, CollisionIsStrictAndFindsTheLowestFreeNode)
{
    const collision_case cases[] = {
        {"overlapping on the right", {{0, 0, 1, 1}, {1.5f, 0.5f, 1, 1}}, -1, 0, 1},
        {"edges touching do not count", {{0, 0, 1, 1}, {2, 0, 1, 1}}, -1, 0, -1},
        {"corners touching do not count", {{0, 0, 1, 1}, {2, 2, 1, 1}}, -1, 0, -1},
        {"apart in y only", {{0, 0, 1, 1}, {0.5f, 2.5f, 1, 1}}, -1, 0, -1},
        {"one box inside another", {{0, 0, 5, 5}, {1, 1, 1, 1}}, -1, 1, 0},
        {"the lowest id wins", {{0, 0, 1, 1}, {9, 9, 1, 1}, {0.5f, 0, 1, 1}, {-0.5f, 0, 1, 1}}, -1, 0, 2},
        {"a shoved node is skipped", {{0, 0, 1, 1}, {0.5f, 0, 1, 1}, {-0.5f, 0, 1, 1}}, 1, 0, 2},
        {"labels count", {{0, 0, 1, 1}, {0.5f, 0, 1, 1, 0, 0, 0, 0, 0, 0, NODE_LABEL}}, -1, 0, 1},
        {"a node never hits itself", {{0, 0, 1, 1}}, -1, 0, -1},
        {"an id beyond the table", {{0, 0, 1, 1}, {0, 0, 1, 1}}, -1, 5, -1},
    };
    for (const collision_case &c : cases) {
        place(c.nodes);
        if (c.pushed_node >= 0)
            node[c.pushed_node].pushed_by = 0;
        EXPECT_EQ(node_check_collision(c.id), c.expected) << c.what;
    }
}

// The mouse_state set here has no bearing on the overlap test: node 1 spans -0.5 to 1.5 and is
// still found.
TEST_F(NodeMotion, HiddenNodesCollide)
{
    place({{0, 0, 1, 1}, {0.5f, 0, 1, 1}});
    node[1].mouse_state = 4;
    EXPECT_EQ(node_check_collision(0), 1);
}

// ---- the shove rule -----------------------------------------------------------------------

struct shove_expect {
    float move_dx, move_dy;
    int move_steps;
    int inertia_frames;
    float inertia_dx, inertia_dy;
};

struct shove_case {
    const char *what;
    // hit becomes node 0 and mover node 1, matching the argument order of node_collision_handle():
    // the node that is hit first, the mover second.
    box_node hit, mover;
    shove_expect hit_after;
    float mover_inertia_dx, mover_inertia_dy;   // the mover's inertia afterwards
};

// The smaller overlap picks the axis, and a tie goes to vertical. In the first case hit spans 1 to
// 3 and mover -0.5 to 1.5, so they share 0.5 in x but 2 in y, and the shove is sideways. hit takes
// the mover's velocity on that axis and 0 on the other. It gets one sub-step from a plain mover,
// but the mover's steps and inertia from a thrown one, which then keeps a quarter on that axis:
// 2.4 becomes 0.6, while its y inertia of 0.8 is untouched.
TEST_F(NodeMotion, ShoveRule)
{
    // hit starts with move_dx = move_dy = 9 so that a shove's zeroing shows.
    const shove_case cases[] = {
        {"mover from the left moving right: sideways, one sub-step",
         {2, 0, 1, 1, 9, 9}, {0.5f, 0, 1, 1, 3, 0.5f, 25}, {3, 0, 1, 0, 0, 0}, 0, 0},
        {"mover on the right moving away: nothing",
         {0, 0, 1, 1, 9, 9}, {1.5f, 0, 1, 1, 3, 0, 25}, {9, 9, 0, 0, 0, 0}, 0, 0},
        {"mover on the right standing still in x: shoves with 0",
         {0, 0, 1, 1, 9, 9}, {1.5f, 0.2f, 1, 1, 0, 0.5f, 25}, {0, 0, 1, 0, 0, 0}, 0, 0},
        {"mover from below moving up: upwards",
         {0, 2, 1, 1, 9, 9}, {0.5f, 0.5f, 1, 1, 0.1f, 2, 25}, {0, 2, 1, 0, 0, 0}, 0, 0},
        {"mover above moving up: nothing",
         {0, 0, 1, 1, 9, 9}, {0.2f, 1.5f, 1, 1, 0, 2, 25}, {9, 9, 0, 0, 0, 0}, 0, 0},
        {"equal overlaps shove vertically",
         {0, 0, 1, 1, 9, 9}, {1.5f, 1.5f, 1, 1, -1, -1, 25}, {0, -1, 1, 0, 0, 0}, 0, 0},
        {"equal overlaps, same height: no shove",
         {0, 0, 1, 1, 9, 9}, {0, 0, 1, 1, -1, -1, 25}, {9, 9, 0, 0, 0, 0}, 0, 0},
        {"thrown mover hands over its inertia and keeps a quarter",
         {2, 0, 1, 1, 9, 9}, {0.5f, 0, 1, 1, 3, 0, 25, 12, 2.4f, 0.8f}, {3, 0, 25, 12, 2.4f, 0}, 0.6f, 0.8f},
        {"thrown upwards: the y inertia goes over",
         {0, 2, 1, 1, 9, 9}, {0.3f, 0.5f, 1, 1, 0, 1, 25, 7, 0.4f, 2}, {0, 1, 25, 7, 0, 2}, 0.4f, 0.5f},
        {"a mover spanning the hit node across: its width is the overlap",
         {0, 0, 1, 5, 9, 9}, {0.2f, -2, 1.5f, 2, -1, 0.5f, 25}, {-1, 0, 1, 0, 0, 0}, 0, 0},
    };
    for (const shove_case &c : cases) {
        place({c.hit, c.mover});
        node_collision_handle(0, 1);
        const node_record *a = &node[0], *b = &node[1];
        EXPECT_FLOAT_EQ(a->move_dx, c.hit_after.move_dx) << c.what;
        EXPECT_FLOAT_EQ(a->move_dy, c.hit_after.move_dy) << c.what;
        EXPECT_EQ(a->move_steps, c.hit_after.move_steps) << c.what;
        EXPECT_EQ(a->inertia_frames, c.hit_after.inertia_frames) << c.what;
        EXPECT_FLOAT_EQ(a->inertia_dx, c.hit_after.inertia_dx) << c.what;
        EXPECT_FLOAT_EQ(a->inertia_dy, c.hit_after.inertia_dy) << c.what;
        EXPECT_FLOAT_EQ(b->inertia_dx, c.mover_inertia_dx) << c.what;
        EXPECT_FLOAT_EQ(b->inertia_dy, c.mover_inertia_dy) << c.what;
        EXPECT_EQ(a->x, c.hit.x) << c.what << ": the rule itself moves nothing";
    }
}

// ---- the movement pass ------------------------------------------------------------------

struct move_case {
    const char *what;
    std::vector<box_node> nodes;
    std::vector<float> x_after, y_after;
};

// A node's move is spread over 25 sub-steps, so 2.5 means 0.1 each. In the shove case the resting
// node's left edge is at 1.05 and the mover's right edge reaches 1.1 on the first sub-step. The
// shove takes the left edge to 1.25, which the mover passes again on the third, at 1.3. Sub-steps
// 1, 3, ... 25 make 13 shoves.
TEST_F(NodeMotion, MovementPass)
{
    const move_case cases[] = {
        {"a lone node travels its whole distance", {{0, 0, 1, 1, 2.5f, -5, 25}}, {2.5f}, {-5}},
        // The mover's right edge meets the resting node on every other sub-step; each time
        // the resting node takes one sub-step of 0.1 at twice the pace, 13 times in all.
        {"a mover shoves a resting node ahead of it", {{0, 0, 1, 1, 2.5f, 0, 25}, {2.05f, 0, 1, 1}},
         {2.5f, 2.05f + 13 * 0.2f}, {0, 0}},
        {"the same with the resting node first in the table", {{2.05f, 0, 1, 1}, {0, 0, 1, 1, 2.5f, 0, 25}},
         {2.05f + 13 * 0.2f, 2.5f}, {0, 0}},
        {"moving away from an overlapping node leaves it", {{0, 0, 1, 1, -2.5f, 0, 25}, {1.5f, 0, 1, 1}},
         {-2.5f, 1.5f}, {0, 0}},
        {"overlapping nodes without velocity stay", {{0, 0, 1, 1, 0, 0, 25}, {0.5f, 0.5f, 1, 1}},
         {0, 0.5f}, {0, 0.5f}},
        {"a shove passes along a row", {{0, 0, 1, 1, 1, 0, 25}, {1.99f, 0, 1, 1}, {3.98f, 0, 1, 1}},
         {1, 1.99f + 13 * 0.08f, 3.98f + 13 * 0.08f}, {0, 0, 0}},
    };
    for (const move_case &c : cases) {
        place(c.nodes);
        node_move_nodes();
        for (int i = 0; i < node_total; i++) {
            // Positions are sums of many float sub-steps, so they are compared with a tolerance,
            // whereas the state reset at the end of the pass must be exact.
            EXPECT_NEAR(node[i].x, c.x_after[i], 1e-4) << c.what << " node " << i;
            EXPECT_NEAR(node[i].y, c.y_after[i], 1e-4) << c.what << " node " << i;
            EXPECT_EQ(node[i].move_steps, 0) << c.what;
            EXPECT_EQ(node[i].move_dx, 0.0f) << c.what;
            EXPECT_EQ(node[i].move_dy, 0.0f) << c.what;
            EXPECT_EQ(node[i].pushed_by, -1) << c.what;
        }
    }
}

TEST_F(NodeMotion, ThrownNodeHandsOnItsThrow)
{
    // Sub-steps of 0.12; the resting node is hit on the first and then keeps its distance.
    place({{0, 0, 1, 1, 3, 0, 25, 10, 3, 0}, {2.05f, 0, 1, 1}});
    node_move_nodes();
    EXPECT_EQ(node[1].inertia_frames, 10);
    EXPECT_FLOAT_EQ(node[1].inertia_dx, 3.0f);
    // A quarter of 3 shows that exactly one hand-over took place; a second hit would have left
    // 0.1875.
    EXPECT_FLOAT_EQ(node[0].inertia_dx, 0.75f);
    EXPECT_NEAR(node[0].x, 3.0f, 1e-4);
    EXPECT_NEAR(node[1].x, 2.05f + 26 * 0.12f, 1e-4);   // 25 sub-steps, the first at double pace
}

// The pass written as plainly as the rule reads: every node of the table in every sweep.
void plain_move_nodes()
{
    // Sweeps go on until one passes in which no node had a step left. A node shoved by a higher id
    // moves only in the next sweep, so the pass can outlast the mover's own 25 steps by one.
    for (int moved = 1; moved;) {
        moved = 0;
        for (int i = 0; i < node_total; i++) {
            node_record *n = &node[i];
            if (n->move_steps > 0) {
                float dx = n->move_dx / 25.0f, dy = n->move_dy / 25.0f;
                n->move_steps--;
                moved = 1;
                // A shoved node moves at double pace for the sub-step it takes while marked, which
                // gets it clear of its mover.
                float f = n->pushed_by == -1 ? 1.0f : 2.0f;
                n->x += f * dx;
                n->y += f * dy;
                for (int c; (c = node_check_collision(i)) != -1;) {
                    // Keeps a shoved node from shoving back the node that pushed it, which it may
                    // still overlap after its own step.
                    if (node[c].pushed_by == i || n->pushed_by == c)
                        break;
                    // The mark makes node_check_collision() pass over this node next time, so the
                    // loop goes on to the next overlapping node and comes to an end.
                    node[c].pushed_by = i;
                    if (n->move_dx == 0 && n->move_dy == 0 && node[c].move_dx == 0 && node[c].move_dy == 0)
                        break;
                    node_collision_handle(c, i);
                }
            }
            if (n->move_steps <= 0)
                n->move_dx = n->move_dy = 0;
            // The mark lasts until the node's own turn is over. A node shoved by a lower id loses
            // it in the same sweep, one shoved by a higher id in the next.
            n->pushed_by = -1;
        }
    }
}

// Results are compared for exact equality, so node_move_nodes() must do the same float arithmetic
// in the same order as the plain walk; a reordered sum can fail here. The fixed seed makes a
// failing page repeatable.
TEST_F(NodeMotion, RandomPagesMoveAsThePlainWalkDoes)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-30, 30), half(0.5f, 4), speed(-6, 6), unit(0, 1);
    for (int page = 0; page < 300; page++) {
        const int count = 2 + (int)(unit(rng) * 70);
        std::vector<box_node> nodes;
        for (int i = 0; i < count; i++) {
            box_node b{pos(rng), pos(rng), half(rng), half(rng)};
            if (unit(rng) < 0.3f) {
                b.move_dx = speed(rng);
                b.move_dy = unit(rng) < 0.5f ? 0 : speed(rng);
                b.move_steps = 25;
                if (unit(rng) < 0.5f) {
                    b.inertia_frames = 1 + (int)(unit(rng) * 29);
                    b.inertia_dx = b.move_dx;
                    b.inertia_dy = b.move_dy;
                }
            }
            nodes.push_back(b);
        }
        place(nodes);
        plain_move_nodes();
        // Both passes work on the same global table, so the first result is copied out before
        // place() rebuilds the starting layout for the second.
        std::vector<node_record> expected(node, node + node_total);
        place(nodes);
        node_move_nodes();
        for (int i = 0; i < node_total; i++) {
            ASSERT_EQ(node[i].x, expected[i].x) << "page " << page << " node " << i;
            ASSERT_EQ(node[i].y, expected[i].y) << "page " << page << " node " << i;
            ASSERT_EQ(node[i].inertia_dx, expected[i].inertia_dx) << "page " << page << " node " << i;
            ASSERT_EQ(node[i].inertia_dy, expected[i].inertia_dy) << "page " << page << " node " << i;
            ASSERT_EQ(node[i].inertia_frames, expected[i].inertia_frames) << "page " << page << " node " << i;
            ASSERT_EQ(node[i].pushed_by, -1);
            ASSERT_EQ(node[i].move_steps, 0);
        }
    }
}

}  // namespace
