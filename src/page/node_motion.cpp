// Alignment test between two nodes: a move into the target's row or column is possible
// unless the two already overlap on that axis or a third node stands in the way.
#include "page/node_motion.h"
#include "page/node.h"
#include <cmath>

struct node_box { float left, right, bottom, top; };

static node_box node_box_of(const node_record *n)
{
    return {n->x + n->min_x, n->x + n->max_x, n->y + n->min_y, n->y + n->max_y};
}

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
