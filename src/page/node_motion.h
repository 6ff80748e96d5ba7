// How nodes line up with one another: whether one node can be moved into another's row or
// column without running into a third. (The push and shove movement comes with the frame
// step.)
#pragma once

// 0 not at all; 1 into to's column (x becomes to's x); 2 into to's row (y becomes to's y).
// Reads the mouse position to prefer the axis the mouse is nearer to.
int node_align_node(int from, int to);
// The same test with the mouse point (mx, my) in view coordinates given directly.
int node_align_node_at(int from, int to, float mx, float my);
