// FishPreview: a close-up of one fish kind of a program folder, headless to a PNG: the upper half shows the
// fish from its side (nose to the right, turned toward the viewer by the yaw), the lower half from above
// (nose to the right, back toward the viewer), both posed at the same moment of its swimming (or of a turn),
// lit and drawn in the two passes the saver uses for fish.
#pragma once

// The command line after "--fish": <program folder> <kind> <out.png> [--size WxH] [--time SECONDS]
// [--turn left|right] [--yaw DEGREES]. 0 on success; otherwise prints why to stderr and returns 1 (2 for a
// bad command line).
int RunFishPreview(int argc, char** argv);
