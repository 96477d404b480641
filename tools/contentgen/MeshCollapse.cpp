/*
 * Thins a mesh by greedy edge collapse and then writes the outcome as one renumbered plan. The
 * first loop folds the live vertex with the shortest permitted edge onto its neighbour, editing
 * current while noting the vertex, its target and the triangles that vanished. The second half
 * turns those notes into new numbers, targets and a sorted triangle list. The input triangles stay
 * untouched, because the plan lists their original corners.
 */
#include "MeshCollapse.h"

#include <algorithm>
#include <limits>

CollapsePlan PlanCollapses(const std::vector<Vec3>& positions,
                           const std::vector<std::array<int, 3>>& triangles, const std::vector<bool>& locked,
                           float share)
{
    const int n = static_cast<int>(positions.size());
    std::vector<std::array<int, 3>> current = triangles;
    std::vector<bool> triangleAlive(triangles.size(), true);
    std::vector<std::vector<int>> trianglesOf(static_cast<std::size_t>(n));
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        for (int corner : triangles[t]) {
            trianglesOf[static_cast<std::size_t>(corner)].push_back(static_cast<int>(t));
        }
    }
    std::vector<bool> alive(static_cast<std::size_t>(n), true);
    std::vector<int> targetOf(static_cast<std::size_t>(n), -1);
    std::vector<std::vector<int>> removedBy; // per step
    std::vector<int> steps;                  // vertex collapsed at each step
    // The product is cut down to a whole number: 10 vertices and a share of 0.35 give 3 steps.
    const int wanted = static_cast<int>(static_cast<float>(n) * share);

    for (int step = 0; step < wanted; ++step) {
        float best = std::numeric_limits<float>::max();
        int bestV = -1;
        int bestU = -1;
        for (int v = 0; v < n; ++v) {
            if (!alive[static_cast<std::size_t>(v)]) {
                continue;
            }
            for (int t : trianglesOf[static_cast<std::size_t>(v)]) {
                if (!triangleAlive[static_cast<std::size_t>(t)]) {
                    continue;
                }
                for (int u : current[static_cast<std::size_t>(t)]) {
                    if (u == v ||
                        (locked[static_cast<std::size_t>(v)] && !locked[static_cast<std::size_t>(u)])) {
                        continue;
                    }
                    const float cost = Length(positions[static_cast<std::size_t>(v)] -
                                              positions[static_cast<std::size_t>(u)]);
                    // The strict comparison keeps the first of several equally short edges, so
                    // ties are settled by vertex and triangle order.
                    if (cost < best) {
                        best = cost;
                        bestV = v;
                        bestU = u;
                    }
                }
            }
        }
        // No live vertex has a permitted neighbour left, so the plan ends early and collapsible
        // holds the smaller count.
        if (bestV < 0) {
            break;
        }
        std::vector<int> removed;
        for (int t : trianglesOf[static_cast<std::size_t>(bestV)]) {
            if (!triangleAlive[static_cast<std::size_t>(t)]) {
                continue;
            }
            auto& tri = current[static_cast<std::size_t>(t)];
            // A triangle holding both ends of the edge would shrink to a line, so it dies; the
            // others live on with the corner moved.
            if (std::find(tri.begin(), tri.end(), bestU) != tri.end()) {
                triangleAlive[static_cast<std::size_t>(t)] = false;
                removed.push_back(t);
            } else {
                std::replace(tri.begin(), tri.end(), bestV, bestU);
                trianglesOf[static_cast<std::size_t>(bestU)].push_back(t);
            }
        }
        alive[static_cast<std::size_t>(bestV)] = false;
        targetOf[static_cast<std::size_t>(bestV)] = bestU;
        steps.push_back(bestV);
        removedBy.push_back(std::move(removed));
    }

    CollapsePlan plan;
    const int k = static_cast<int>(steps.size());
    plan.collapsible = k;
    plan.order.resize(static_cast<std::size_t>(n));
    std::vector<int> newOf(static_cast<std::size_t>(n), -1);
    int next = 0;
    for (int v = 0; v < n; ++v) {
        if (alive[static_cast<std::size_t>(v)]) {
            newOf[static_cast<std::size_t>(v)] = next++;
        }
    }
    for (int i = 0; i < k; ++i) {
        // With 10 vertices and 3 steps, the collapsed ones get 9, 8 and 7 in that order and the
        // survivors 0 to 6.
        newOf[static_cast<std::size_t>(steps[static_cast<std::size_t>(i)])] = n - 1 - i;
    }
    for (int v = 0; v < n; ++v) {
        plan.order[static_cast<std::size_t>(newOf[static_cast<std::size_t>(v)])] = v;
    }
    plan.collapse.assign(static_cast<std::size_t>(n), {0, 0});
    for (int i = 0; i < k; ++i) {
        const int v = steps[static_cast<std::size_t>(i)];
        // A target was still alive at step i, so it either survived or fell later. Its new number
        // is therefore lower than that of the vertex itself, and following targets comes to an
        // end.
        plan.collapse[static_cast<std::size_t>(n - 1 - i)] = {
            newOf[static_cast<std::size_t>(targetOf[static_cast<std::size_t>(v)])],
            static_cast<int>(removedBy[static_cast<std::size_t>(i)].size())};
    }
    auto renumbered = [&](int t) {
        std::array<int, 3> tri = triangles[static_cast<std::size_t>(t)];
        for (int& corner : tri) {
            corner = newOf[static_cast<std::size_t>(corner)];
        }
        return tri;
    };
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        if (triangleAlive[t]) {
            plan.triangles.push_back(renumbered(static_cast<int>(t)));
        }
    }
    // Going backwards puts the triangles of the first collapse at the very end, where they are the
    // first to be cut off.
    for (int i = k - 1; i >= 0; --i) {
        for (int t : removedBy[static_cast<std::size_t>(i)]) {
            plan.triangles.push_back(renumbered(t));
        }
    }
    return plan;
}
