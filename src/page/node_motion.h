// How nodes move and meet: the bounce tables played into a node's scale, the movement pass
// that runs pending moves in sub-steps and shoves whatever a mover runs into, and the test
// whether one node can be moved into another's row or column without running into a third.
#pragma once

// ---- bounce tables ----------------------------------------------------------------------
// One entry a scene step is played into a node's scale.
constexpr int NODE_EFFECT_FRAMES = 15;
extern float node_effect_bounce1[NODE_EFFECT_FRAMES];   // pointer comes onto a node: swell to 1.08
extern float node_effect_bounce2[NODE_EFFECT_FRAMES];   // pointer leaves: settle back to 1.0
extern float node_effect_bounce3[NODE_EFFECT_FRAMES];   // a new node grows in from nothing
extern float node_effect_bounce4[NODE_EFFECT_FRAMES];   // a node cut away shrinks to nothing
// Fills the four tables. They are already filled when the program starts; calling this
// again (after the window was re-created) restores them.
void node_init_effects();

// ---- movement ---------------------------------------------------------------------------
// Sub-steps of a fresh movement: a caller sets move_dx, move_dy (the whole distance) and
// move_steps = NODE_MOVE_STEPS, then calls node_move_nodes.
constexpr int NODE_MOVE_STEPS = 25;
// Runs every pending movement to its end, one sub-step of every moving node per sweep, in
// table order, until a sweep moves nothing. A node that a mover runs into is shoved
// (node_collision_handle) and, being shoved, travels twice its sub-step. Afterwards every
// move_dx, move_dy is 0 and every pushed_by is -1. Allocation-free; a sweep costs one box
// test against every node for each moving node.
void node_move_nodes();
// The lowest node id other than id whose box strictly overlaps node id's box and whose
// pushed_by is -1; -1 when there is none. Hidden nodes and labels count like any other.
int node_check_collision(int id);
// Node hit was run into by node mover: along the axis of the smaller overlap (vertical on a
// tie), when the mover moves towards hit or stands still on that axis, hit takes over the
// mover's velocity on that axis for one sub-step; a thrown mover instead hands hit its
// inertia on that axis for a whole movement and keeps a quarter of its own.
void node_collision_handle(int hit, int mover);

// ---- alignment --------------------------------------------------------------------------
// 0 not at all; 1 into to's column (x becomes to's x); 2 into to's row (y becomes to's y).
// (px, py) is the mouse's point on the floor in page coordinates: when both moves are
// possible, the axis the mouse is nearer to wins. (The scene's node_align_node asks it with
// the mouse as the window last saw it.)
int node_align_node_at(int from, int to, float px, float py);
