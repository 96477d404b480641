// MeshCollapse: a vertex-collapse order for level of detail. Vertices are collapsed one at a time onto a
// neighbour along their shortest edge; the mesh is then renumbered so that the first vertex collapsed is the
// last one, and the triangles each collapse removes lie at the end of the list in reverse collapse order.
// Dropping the last k vertices (and following each dropped index through its targets) then gives the mesh
// after k collapses.
#pragma once

#include <array>
#include <utility>
#include <vector>

#include "FishMath.h"

struct CollapsePlan {
    std::vector<int> order;                    // new vertex number -> old one
    std::vector<std::array<int, 3>> triangles; // in new numbers, in the order described above
    std::vector<std::pair<int, int>> collapse; // per new vertex: target, triangles removed
    int collapsible = 0;
};

// `locked` vertices (on an open edge) only collapse onto other locked vertices, so outlines keep their shape.
// At most `share` of the vertices are collapsed.
CollapsePlan PlanCollapses(const std::vector<Vec3>& positions,
                           const std::vector<std::array<int, 3>>& triangles, const std::vector<bool>& locked,
                           float share);
