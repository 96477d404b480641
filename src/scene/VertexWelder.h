// Welding of model corners into shared vertices. A part's triangles name their corners by file index; corners
// whose position, normal and texture pairs agree within fixed tolerances become one vertex. The first welded
// vertex (in creation order) that matches a corner is the one reused, exactly as a linear search over the
// welded vertices would find it; a hash over quantised components keeps that search short.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// One candidate or welded vertex: position, normal and up to five texture pairs (u, 1 - v already applied).
struct WeldVertex {
    std::array<float, 3> position{};
    std::array<float, 3> normal{};
    std::array<std::array<float, 2>, 5> pairs{};
};

// Which components take part in the comparison, from the texture pairs of the vertex layout and the pairs
// that the part's texture arrays actually fill.
struct WeldRule {
    int layoutPairs = 0; // texture pairs the vertex layout declares (0 to 5)
    int filledPairs = 0; // pairs filled from the part's texture arrays (at most layoutPairs and 4)

    static constexpr float kPositionTolerance = 0.001f;
    static constexpr float kNormalTolerance = 0.01f;
    static constexpr float kPairTolerance = 0.005f;

    // True when the stored vertex lies within the incoming one's tolerances on every compared component:
    // 0 pairs: position; 1 pair: position, normal and pair 0; 2 to 5 pairs: position and every filled pair.
    bool Matches(const WeldVertex& stored, const WeldVertex& incoming) const;
};

// The welded vertices of one part, in creation order, with the hash that finds the first match. The hash
// cells are boxes over the position and, where the layout compares them, the normal and the first two
// texture pairs, so vertices that share a position but differ in their texture coordinates (a flattened
// or degenerate mesh) land in different cells and a search stays short: welding is near-linear in the
// part's corners. A corner's tolerance box touches at most two cells per keyed component.
class VertexWelder {
public:
    explicit VertexWelder(WeldRule rule);

    // The index of the first welded vertex that matches v, or -1.
    int Find(const WeldVertex& v) const;
    // Appends v as a new welded vertex and returns its index.
    int Add(const WeldVertex& v);

    const std::vector<WeldVertex>& Vertices() const { return vertices_; }

    // The most components a cell key holds: position, normal and one pair (layout of one pair), or position
    // and two pairs.
    static constexpr int kMaxKeyed = 8;

private:
    using CellKey = std::array<std::int64_t, kMaxKeyed>;
    // One occupied cell of the open-addressing table: its welded vertices form a list in ascending index
    // order, from head to tail through next_.
    struct Cell {
        CellKey key{};
        int head = -1;
        int tail = -1;
    };
    // A keyed component: where it is in a vertex, its comparison tolerance and the reciprocal of its cell
    // edge.
    struct Keyed {
        const float* (*component)(const WeldVertex&, int);
        int index;
        float tolerance;
        double cell;
    };

    static std::int64_t CellOf(float value, double cell);
    std::size_t HashOf(const CellKey& k) const;
    // The slot of key, or of the empty slot where it would go.
    std::size_t SlotOf(const CellKey& key) const;
    void Grow();
    float ComponentOf(const WeldVertex& v, int keyed) const;

    WeldRule rule_;
    std::array<Keyed, kMaxKeyed> keyed_{};
    int keyedCount_ = 0;
    std::vector<WeldVertex> vertices_;
    std::vector<Cell> cells_; // size a power of two; head -1 marks an empty slot
    std::size_t usedCells_ = 0;
    std::vector<int> next_; // per welded vertex: the next one in its cell, or -1
};

// The plain search over every welded vertex in order; the reference the hash must agree with.
int FindFirstMatchLinear(const std::vector<WeldVertex>& welded, const WeldVertex& v, const WeldRule& rule);
