// Welding with a first-match search: see VertexWelder.h.
#include "scene/VertexWelder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Cell edges, well above twice each tolerance, so that a tolerance box touches at most two cells per
// component. The grid is offset by an odd fraction of a cell so that round values (0, 0.5, 1), which real
// meshes are full of, lie inside cells rather than on their edges.
constexpr double kPositionCell = 0.01;
constexpr double kNormalCell = 0.1;
constexpr double kPairCell = 0.05;
constexpr double kGridOffset = 0.3125;
// Beyond this magnitude a float's spacing is far wider than any tolerance, so a value matches only itself:
// such values are keyed by their bits instead of by a grid cell that could not be counted in 64 bits.
constexpr double kGridLimit = 1e15;
constexpr std::int64_t kExactKey = std::int64_t{1} << 40;
constexpr std::size_t kInitialCells = 64; // a power of two

bool Within(float stored, float incoming, float tolerance)
{
    return stored >= incoming - tolerance && stored <= incoming + tolerance;
}

const float* PositionOf(const WeldVertex& v, int i)
{
    return &v.position[static_cast<std::size_t>(i)];
}
const float* NormalOf(const WeldVertex& v, int i)
{
    return &v.normal[static_cast<std::size_t>(i)];
}
const float* PairOf(const WeldVertex& v, int i)
{
    return &v.pairs[static_cast<std::size_t>(i / 2)][static_cast<std::size_t>(i % 2)];
}

} // namespace

bool WeldRule::Matches(const WeldVertex& stored, const WeldVertex& incoming) const
{
    for (int i = 0; i < 3; ++i) {
        if (!Within(stored.position[i], incoming.position[i], kPositionTolerance)) {
            return false;
        }
    }
    if (layoutPairs == 1) {
        for (int i = 0; i < 3; ++i) {
            if (!Within(stored.normal[i], incoming.normal[i], kNormalTolerance)) {
                return false;
            }
        }
    }
    if (layoutPairs >= 1) {
        const int compared = layoutPairs == 1 ? std::min(filledPairs, 1) : filledPairs;
        for (int k = 0; k < compared; ++k) {
            for (int c = 0; c < 2; ++c) {
                if (!Within(stored.pairs[k][c], incoming.pairs[k][c], kPairTolerance)) {
                    return false;
                }
            }
        }
    }
    return true;
}

int FindFirstMatchLinear(const std::vector<WeldVertex>& welded, const WeldVertex& v, const WeldRule& rule)
{
    for (std::size_t i = 0; i < welded.size(); ++i) {
        if (rule.Matches(welded[i], v)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

VertexWelder::VertexWelder(WeldRule rule) : rule_(rule), cells_(kInitialCells)
{
    const auto key = [this](const float* (*component)(const WeldVertex&, int), int index, float tolerance,
                            double edge) {
        keyed_[static_cast<std::size_t>(keyedCount_++)] = {component, index, tolerance, 1.0 / edge};
    };
    for (int i = 0; i < 3; ++i) {
        key(&PositionOf, i, WeldRule::kPositionTolerance, kPositionCell);
    }
    // The components Matches compares, as many as the key holds.
    if (rule_.layoutPairs == 1) {
        for (int i = 0; i < 3; ++i) {
            key(&NormalOf, i, WeldRule::kNormalTolerance, kNormalCell);
        }
    }
    const int pairs = rule_.layoutPairs == 1   ? std::min(rule_.filledPairs, 1)
                      : rule_.layoutPairs >= 2 ? std::min(rule_.filledPairs, 2)
                                               : 0;
    for (int i = 0; i < 2 * pairs; ++i) {
        key(&PairOf, i, WeldRule::kPairTolerance, kPairCell);
    }
}

std::size_t VertexWelder::HashOf(const CellKey& k) const
{
    std::uint64_t h = 0;
    for (int i = 0; i < keyedCount_; ++i) {
        h = (h ^ static_cast<std::uint64_t>(k[static_cast<std::size_t>(i)])) * 0x9E3779B97F4A7C15ull;
    }
    return static_cast<std::size_t>(h ^ (h >> 29));
}

std::size_t VertexWelder::SlotOf(const CellKey& key) const
{
    const std::size_t mask = cells_.size() - 1;
    std::size_t slot = HashOf(key) & mask;
    while (cells_[slot].head >= 0 && !(cells_[slot].key == key)) {
        slot = (slot + 1) & mask;
    }
    return slot;
}

void VertexWelder::Grow()
{
    std::vector<Cell> old(cells_.size() * 2);
    old.swap(cells_);
    for (const Cell& cell : old) {
        if (cell.head >= 0) {
            cells_[SlotOf(cell.key)] = cell;
        }
    }
}

// Monotonic in value, which is what makes the cell range of a tolerance box complete: every stored value
// inside [incoming - tol, incoming + tol] (computed in float as the comparison does) falls in a cell between
// CellOf(incoming - tol) and CellOf(incoming + tol). `cell` is the reciprocal of the cell edge. Beyond the
// grid's limit the box is the value alone.
std::int64_t VertexWelder::CellOf(float value, double cell)
{
    if (std::fabs(static_cast<double>(value)) >= kGridLimit) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return kExactKey + bits;
    }
    return static_cast<std::int64_t>(std::floor(static_cast<double>(value) * cell + kGridOffset));
}

float VertexWelder::ComponentOf(const WeldVertex& v, int keyed) const
{
    const Keyed& k = keyed_[static_cast<std::size_t>(keyed)];
    return *k.component(v, k.index);
}

int VertexWelder::Find(const WeldVertex& v) const
{
    CellKey lo{};
    CellKey hi{};
    for (int a = 0; a < keyedCount_; ++a) {
        const float value = ComponentOf(v, a);
        if (std::isnan(value)) {
            return -1; // a compared component that is not a number matches nothing
        }
        const Keyed& k = keyed_[static_cast<std::size_t>(a)];
        const std::size_t i = static_cast<std::size_t>(a);
        lo[i] = CellOf(value - k.tolerance, k.cell);
        hi[i] = CellOf(value + k.tolerance, k.cell);
        if (lo[i] >= kExactKey || hi[i] >= kExactKey || lo[i] > hi[i]) {
            lo[i] = hi[i] = CellOf(value, k.cell); // the box is the value alone
        }
    }
    // Every cell of the box, counted like an odometer over the keyed components.
    int best = -1;
    CellKey key = lo;
    for (;;) {
        const Cell& cell = cells_[SlotOf(key)];
        for (int index = cell.head; index >= 0 && (best < 0 || index < best);
             index = next_[static_cast<std::size_t>(index)]) {
            if (rule_.Matches(vertices_[static_cast<std::size_t>(index)], v)) {
                best = index;
                break;
            }
        }
        int a = 0;
        for (; a < keyedCount_; ++a) {
            const std::size_t i = static_cast<std::size_t>(a);
            if (key[i] < hi[i]) {
                ++key[i];
                break;
            }
            key[i] = lo[i];
        }
        if (a == keyedCount_) {
            return best;
        }
    }
}

int VertexWelder::Add(const WeldVertex& v)
{
    const int index = static_cast<int>(vertices_.size());
    vertices_.push_back(v);
    next_.push_back(-1);
    CellKey key{};
    for (int a = 0; a < keyedCount_; ++a) {
        const float value = ComponentOf(v, a);
        // A compared component that is not a number can never be matched, so the vertex stays out of the
        // hash.
        if (std::isnan(value)) {
            return index;
        }
        key[static_cast<std::size_t>(a)] = CellOf(value, keyed_[static_cast<std::size_t>(a)].cell);
    }
    Cell& cell = cells_[SlotOf(key)];
    if (cell.head < 0) {
        cell.key = key;
        cell.head = index;
        cell.tail = index;
        if (++usedCells_ * 2 > cells_.size()) {
            Grow();
        }
    } else {
        next_[static_cast<std::size_t>(cell.tail)] = index;
        cell.tail = index;
    }
    return index;
}
