// Node motion: the bounce tables, the movement pass with its shoves, the overlap test, and
// the alignment test between two nodes. Boxes are [x + min_x, x + max_x] by
// [y + min_y, y + max_y]; every overlap test here is strict on all four sides.
#include "page/node_motion.h"
#include "page/node.h"
#include <cmath>
#include <cstdint>

// ---- bounce tables ----------------------------------------------------------------------

float node_effect_bounce1[NODE_EFFECT_FRAMES];
float node_effect_bounce2[NODE_EFFECT_FRAMES];
float node_effect_bounce3[NODE_EFFECT_FRAMES];
float node_effect_bounce4[NODE_EFFECT_FRAMES];

// Growing in overshoots to 1.4 before it settles; shrinking away speeds up towards the end.
static constexpr float node_effect_grow[NODE_EFFECT_FRAMES] = {
    0.0f, 0.055301f, 0.213559f, 0.452893f, 0.740216f, 1.035804f, 1.298792f, 1.4f,
    1.380194f, 1.324698f, 1.244504f, 1.155496f, 1.075302f, 1.019806f, 1.0f,
};
static constexpr float node_effect_shrink[NODE_EFFECT_FRAMES] = {
    1.000078f, 0.974599f, 0.947231f, 0.917671f, 0.885538f, 0.85034f, 0.811431f, 0.767934f,
    0.718621f, 0.661693f, 0.594362f, 0.511956f, 0.405715f, 0.255978f, 0.0f,
};

// Two half-cosine eases of 7 steps each: from a to the turning value b, then on to c.
static void node_effect_ease(float *table, float a, float b, float c)
{
    const double pi = 3.14159265358979323846;
    for (int k = 0; k <= 7; k++)
        table[k] = (float)(a + (b - a) * (1.0 - cos(pi * k / 7.0)) / 2.0);
    for (int k = 1; k <= 7; k++)
        table[7 + k] = (float)(b + (c - b) * (1.0 - cos(pi * k / 7.0)) / 2.0);
}

void node_init_effects()
{
    node_effect_ease(node_effect_bounce1, 1.0f, 1.16f, 1.08f);
    node_effect_ease(node_effect_bounce2, 1.08f, 0.92f, 1.0f);
    for (int k = 0; k < NODE_EFFECT_FRAMES; k++) {
        node_effect_bounce3[k] = node_effect_grow[k];
        node_effect_bounce4[k] = node_effect_shrink[k];
    }
}

// The tables are in use from the first scene step on, whoever starts the program.
[[maybe_unused]] static const int node_effects_filled = (node_init_effects(), 1);

// ---- overlap and shove ------------------------------------------------------------------

struct node_box { float left, right, bottom, top; };

static node_box node_box_of(const node_record *n)
{
    return {n->x + n->min_x, n->x + n->max_x, n->y + n->min_y, n->y + n->max_y};
}

static int node_boxes_overlap(const node_box &a, const node_box &b)
{
    return b.left < a.right && a.left < b.right && b.bottom < a.top && a.bottom < b.top;
}

int node_check_collision(int id)
{
    if (id < 0 || id >= node_total)
        return -1;
    const node_box me = node_box_of(&node[id]);
    for (int j = 0; j < node_total; j++)
        if (j != id && node[j].pushed_by == -1 && node_boxes_overlap(me, node_box_of(&node[j])))
            return j;
    return -1;
}

// How far b reaches into a along one axis: from whichever of b's edges lies inside a,
// else (b spans a, or shares an edge) b's whole size.
static float node_overlap_along(float a_lo, float a_hi, float b_lo, float b_hi)
{
    if (a_lo < b_lo && b_lo < a_hi)
        return a_hi - b_lo;
    if (a_lo < b_hi && b_hi < a_hi)
        return b_hi - a_lo;
    return b_hi - b_lo;
}

// The shove along one axis: a takes b's velocity on it (b_move) and stops on the other;
// a thrown b hands over its inertia on the axis for a whole movement and keeps a quarter.
static void node_shove(node_record *a, node_record *b, float *a_move, float *a_move_other, float b_move,
                       float *a_inertia, float *b_inertia)
{
    *a_move_other = 0;
    *a_move = b_move;
    if (b->inertia_frames <= 0) {
        a->move_steps = 1;
        return;
    }
    a->inertia_frames = b->inertia_frames;
    *a_inertia = *b_inertia;
    a->move_steps = NODE_MOVE_STEPS;
    *b_inertia *= 0.25f;
}

void node_collision_handle(int hit, int mover)
{
    if (hit < 0 || hit >= node_total || mover < 0 || mover >= node_total || hit == mover)
        return;
    node_record *a = &node[hit], *b = &node[mover];
    const node_box A = node_box_of(a), B = node_box_of(b);
    float ox = node_overlap_along(A.left, A.right, B.left, B.right);
    float oy = node_overlap_along(A.bottom, A.top, B.bottom, B.top);
    if (oy <= ox) {
        // Only a mover coming towards a, or standing still on the axis, shoves it.
        if ((b->y > a->y && b->move_dy <= 0) || (b->y < a->y && b->move_dy >= 0))
            node_shove(a, b, &a->move_dy, &a->move_dx, b->move_dy, &a->inertia_dy, &b->inertia_dy);
    } else {
        if ((b->x > a->x && b->move_dx <= 0) || (b->x < a->x && b->move_dx >= 0))
            node_shove(a, b, &a->move_dx, &a->move_dy, b->move_dx, &a->inertia_dx, &b->inertia_dx);
    }
}

// ---- movement pass ----------------------------------------------------------------------
// During a pass the boxes and the may-be-shoved flags live in flat arrays, so testing a
// moving node against every other is a short run over a few cache lines, and nodes with
// nothing pending are skipped through a bit set. Both keep exactly the order and the
// results of a plain walk over the whole table in every sweep.

constexpr int NODE_MOVE_BLOCK = 16;
constexpr int NODE_MOVE_SLOTS = (MAX_NODES + NODE_MOVE_BLOCK - 1) / NODE_MOVE_BLOCK * NODE_MOVE_BLOCK;
constexpr int NODE_MOVE_WORDS = (NODE_MOVE_SLOTS + 63) / 64;
// A pass ends when nothing moves; shoves only pass velocities on and never add to them, so
// this bound (every node shoved into a whole movement a few times over) only guards the
// main thread against a page no one could build by hand.
constexpr int NODE_MOVE_SWEEPS_MAX = 4 * MAX_NODES * NODE_MOVE_STEPS;

// Four lanes at a time (GCC and Clang vector types; SSE on x86-64, plain code elsewhere).
typedef float node_v4f __attribute__((vector_size(16)));
typedef int32_t node_v4i __attribute__((vector_size(16)));
constexpr int NODE_MOVE_LANES = 4;

alignas(16) static float node_move_left[NODE_MOVE_SLOTS];
alignas(16) static float node_move_right[NODE_MOVE_SLOTS];
alignas(16) static float node_move_bottom[NODE_MOVE_SLOTS];
alignas(16) static float node_move_top[NODE_MOVE_SLOTS];
alignas(16) static int32_t node_move_free[NODE_MOVE_SLOTS];   // ~0 while pushed_by is -1, else 0
// Per block of NODE_MOVE_BLOCK nodes, a box around all of their boxes; during a pass it
// only grows, so a block whose box a mover misses holds nothing the mover can hit.
struct node_move_bounds { float left, right, bottom, top; };
static node_move_bounds node_move_block_bounds[NODE_MOVE_SLOTS / NODE_MOVE_BLOCK];
static uint64_t node_move_pending[NODE_MOVE_WORDS];

static float node_min(float a, float b)
{
    return a < b ? a : b;
}

static float node_max(float a, float b)
{
    return a > b ? a : b;
}

static void node_move_box_store(int i)
{
    const node_record *n = &node[i];
    node_move_left[i] = n->x + n->min_x;
    node_move_right[i] = n->x + n->max_x;
    node_move_bottom[i] = n->y + n->min_y;
    node_move_top[i] = n->y + n->max_y;
}

// After node i moved: its box, and its block's box grown to hold it.
static void node_move_box_update(int i)
{
    node_move_box_store(i);
    node_move_bounds *bb = &node_move_block_bounds[i / NODE_MOVE_BLOCK];
    bb->left = node_min(bb->left, node_move_left[i]);
    bb->right = node_max(bb->right, node_move_right[i]);
    bb->bottom = node_min(bb->bottom, node_move_bottom[i]);
    bb->top = node_max(bb->top, node_move_top[i]);
}

static void node_move_mark(int i)
{
    node_move_pending[i >> 6] |= 1ull << (i & 63);
}

// A node with nothing pending, standing still and unshoved: a sweep leaves it as it is.
static int node_move_idle(const node_record *n)
{
    return n->move_steps <= 0 && n->move_dx == 0 && n->move_dy == 0 && n->pushed_by == -1;
}

static void node_move_load()
{
    for (int w = 0; w < NODE_MOVE_WORDS; w++)
        node_move_pending[w] = 0;
    for (int i = 0; i < node_total; i++) {
        node_move_box_store(i);
        node_move_free[i] = node[i].pushed_by == -1 ? ~0 : 0;
        if (!node_move_idle(&node[i]))
            node_move_mark(i);
    }
    // Slots past the table are never reported and widen no block.
    for (int i = node_total; i < NODE_MOVE_SLOTS; i++) {
        node_move_free[i] = 0;
        node_move_left[i] = node_move_bottom[i] = INFINITY;
        node_move_right[i] = node_move_top[i] = -INFINITY;
    }
    for (int k = 0; k < NODE_MOVE_SLOTS / NODE_MOVE_BLOCK; k++) {
        node_move_bounds bb = {INFINITY, -INFINITY, INFINITY, -INFINITY};
        for (int i = k * NODE_MOVE_BLOCK; i < (k + 1) * NODE_MOVE_BLOCK; i++) {
            bb.left = node_min(bb.left, node_move_left[i]);
            bb.right = node_max(bb.right, node_move_right[i]);
            bb.bottom = node_min(bb.bottom, node_move_bottom[i]);
            bb.top = node_max(bb.top, node_move_top[i]);
        }
        node_move_block_bounds[k] = bb;
    }
}

// The lowest pending node at or after from, or -1.
static int node_move_next_pending(int from)
{
    for (int w = from >> 6; w < NODE_MOVE_WORDS; w++) {
        uint64_t bits = node_move_pending[w];
        if (w == from >> 6)
            bits &= ~0ull << (from & 63);
        if (bits) {
            int i = w * 64 + __builtin_ctzll(bits);
            return i < node_total ? i : -1;
        }
    }
    return -1;
}

static node_v4f node_v4_load(const float *p)
{
    return *(const node_v4f *)p;
}

static int node_v4_any(node_v4i v)
{
    return (v[0] | v[1] | v[2] | v[3]) != 0;
}

// node_check_collision over the flat arrays: a block of nodes is tested lane-wise, and only
// a block with a hit is looked through for its lowest one.
static int node_move_first_hit(int id)
{
    const node_v4f l = {node_move_left[id], node_move_left[id], node_move_left[id], node_move_left[id]};
    const node_v4f r = {node_move_right[id], node_move_right[id], node_move_right[id], node_move_right[id]};
    const node_v4f b = {node_move_bottom[id], node_move_bottom[id], node_move_bottom[id], node_move_bottom[id]};
    const node_v4f t = {node_move_top[id], node_move_top[id], node_move_top[id], node_move_top[id]};
    // A node never hits itself; nothing else is tested while it looks.
    const int32_t own = node_move_free[id];
    node_move_free[id] = 0;
    int found = -1;
    for (int base = 0; base < node_total && found < 0; base += NODE_MOVE_BLOCK) {
        const node_move_bounds &bb = node_move_block_bounds[base / NODE_MOVE_BLOCK];
        if (!(bb.left < r[0] && l[0] < bb.right && bb.bottom < t[0] && b[0] < bb.top))
            continue;
        node_v4i hits[NODE_MOVE_BLOCK / NODE_MOVE_LANES];
        node_v4i any = {0, 0, 0, 0};
        for (int q = 0; q < NODE_MOVE_BLOCK / NODE_MOVE_LANES; q++) {
            const int j = base + q * NODE_MOVE_LANES;
            const node_v4i free_lanes = *(const node_v4i *)&node_move_free[j];
            hits[q] = (node_v4_load(&node_move_left[j]) < r) & (l < node_v4_load(&node_move_right[j])) &
                      (node_v4_load(&node_move_bottom[j]) < t) & (b < node_v4_load(&node_move_top[j])) & free_lanes;
            any |= hits[q];
        }
        if (!node_v4_any(any))
            continue;
        for (int k = 0; k < NODE_MOVE_BLOCK && found < 0; k++)
            if (hits[k / NODE_MOVE_LANES][k % NODE_MOVE_LANES])
                found = base + k;
    }
    node_move_free[id] = own;
    return found;
}

// Node i's part of a sweep. Returns 1 when it took a sub-step.
static int node_move_step(int i)
{
    node_record *n = &node[i];
    int moved = 0;
    if (n->move_steps > 0) {
        float dx = n->move_dx / (float)NODE_MOVE_STEPS, dy = n->move_dy / (float)NODE_MOVE_STEPS;
        n->move_steps--;
        moved = 1;
        // Shoved in this sweep or the last: it clears the way at twice the pace.
        if (n->pushed_by != -1) {
            dx *= 2;
            dy *= 2;
        }
        n->x += dx;
        n->y += dy;
        node_move_box_update(i);
        for (int c; (c = node_move_first_hit(i)) != -1;) {
            node_record *h = &node[c];
            if (h->pushed_by == i || n->pushed_by == c)
                break;
            h->pushed_by = i;
            node_move_free[c] = 0;
            node_move_mark(c);
            if (n->move_dx == 0 && n->move_dy == 0 && h->move_dx == 0 && h->move_dy == 0)
                break;
            node_collision_handle(c, i);
        }
    }
    if (n->move_steps <= 0)
        n->move_dx = n->move_dy = 0;
    n->pushed_by = -1;
    node_move_free[i] = ~0;
    if (n->move_steps <= 0)
        node_move_pending[i >> 6] &= ~(1ull << (i & 63));
    return moved;
}

void node_move_nodes()
{
    node_move_load();
    int moved = 1;
    for (int sweep = 0; moved && sweep < NODE_MOVE_SWEEPS_MAX; sweep++) {
        moved = 0;
        for (int i = node_move_next_pending(0); i >= 0; i = node_move_next_pending(i + 1))
            moved |= node_move_step(i);
    }
    if (!moved)
        return;
    for (int i = 0; i < node_total; i++) {
        node[i].move_steps = 0;
        node[i].move_dx = node[i].move_dy = 0;
        node[i].pushed_by = -1;
    }
}

// ---- alignment --------------------------------------------------------------------------

// k lies in the band [lo, hi] of a's current row (or column).
static int node_in_band(float k_lo, float k_hi, float k_centre, float lo, float hi, float a_centre)
{
    return (k_lo > lo && k_lo < hi) || (k_hi > lo && k_hi < hi) || (k_lo < lo && k_hi > hi) ||
           k_centre == a_centre;
}

int node_align_node_at(int a, int b, float px, float py)
{
    if (a == b || b == -1 || a < 0 || a >= node_total || b >= node_total)
        return 0;
    const node_record *na = &node[a], *nb = &node[b];
    float dx = fabsf(nb->x - px), dy = fabsf(nb->y - py);
    if (nb->type != NODE_LABEL)
        dx += 0.4f;
    node_box A = node_box_of(na), B = node_box_of(nb);
    int row_ok = !(B.right > A.left && A.right > B.left);
    int column_ok = !(B.top > A.bottom && A.top > B.bottom);
    for (int k = 0; k < node_total && (row_ok || column_ok); k++) {
        if (k == a || k == b)
            continue;
        const node_record *nk = &node[k];
        node_box K = node_box_of(nk);
        if (column_ok && node_in_band(K.bottom, K.top, nk->y, A.bottom, A.top, na->y)) {
            if ((nk->x > na->x && nb->x + na->max_x > K.left) || (nk->x < na->x && K.right > nb->x + na->min_x))
                column_ok = 0;
        }
        if (row_ok && node_in_band(K.left, K.right, nk->x, A.left, A.right, na->x)) {
            if ((nk->y > na->y && nb->y + na->max_y > K.bottom) || (nk->y < na->y && K.top > nb->y + na->min_y))
                row_ok = 0;
        }
    }
    if (row_ok && (dx >= dy || !column_ok))
        return 2;
    if (column_ok && (dy > dx || !row_ok))
        return 1;
    return 0;
}
