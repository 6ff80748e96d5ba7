// How nodes line up with one another: whether one node can be moved into another's row or
// column without running into a third. (The push and shove movement comes with the frame
// step.)
#pragma once

// 0 not at all; 1 into to's column (x becomes to's x); 2 into to's row (y becomes to's y).
// (px, py) is the mouse's point on the floor in page coordinates: when both moves are
// possible, the axis the mouse is nearer to wins.
int node_align_node_at(int from, int to, float px, float py);
