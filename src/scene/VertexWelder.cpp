// Welding with a first-match search: see VertexWelder.h.
#include "scene/VertexWelder.h"

#include <algorithm>
#include <cmath>

namespace {

// Cell edge of the position hash: well above twice the position tolerance, so a corner's tolerance box
// touches at most two cells per axis, and usually one.
constexpr float kCell = 0.02f;
constexpr float kCellLimit = 1073741824.0f; // 2^30: cells beyond are folded onto the limit
// A tolerance box wider than this many cells on an axis (only possible where floats are very coarse) is
// searched linearly instead.
constexpr std::int32_t kMaxSpan = 3;
constexpr std::size_t kInitialCells = 64; // a power of two

bool Within(float stored, float incoming, float tolerance)
{
    return stored >= incoming - tolerance && stored <= incoming + tolerance;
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

VertexWelder::VertexWelder(WeldRule rule) : rule_(rule), cells_(kInitialCells) {}

std::size_t VertexWelder::HashOf(const CellKey& k)
{
    std::uint64_t h = static_cast<std::uint32_t>(k.x);
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(k.y);
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(k.z);
    h *= 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h ^ (h >> 32));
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
// CellOf(incoming - tol) and CellOf(incoming + tol).
std::int32_t VertexWelder::CellOf(float value)
{
    const float q = std::floor(value / kCell);
    if (q >= kCellLimit) {
        return static_cast<std::int32_t>(kCellLimit);
    }
    if (q <= -kCellLimit) {
        return -static_cast<std::int32_t>(kCellLimit);
    }
    return static_cast<std::int32_t>(q);
}

int VertexWelder::FindLinear(const WeldVertex& v) const
{
    return FindFirstMatchLinear(vertices_, v, rule_);
}

int VertexWelder::Find(const WeldVertex& v) const
{
    const auto& p = v.position;
    if (std::isnan(p[0]) || std::isnan(p[1]) || std::isnan(p[2])) {
        return -1; // a position that is not a number matches nothing
    }
    const float t = WeldRule::kPositionTolerance;
    std::int32_t lo[3];
    std::int32_t hi[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = CellOf(p[a] - t);
        hi[a] = CellOf(p[a] + t);
        if (hi[a] - lo[a] > kMaxSpan) {
            return FindLinear(v);
        }
    }
    int best = -1;
    for (std::int32_t x = lo[0]; x <= hi[0]; ++x) {
        for (std::int32_t y = lo[1]; y <= hi[1]; ++y) {
            for (std::int32_t z = lo[2]; z <= hi[2]; ++z) {
                const Cell& cell = cells_[SlotOf(CellKey{x, y, z})];
                for (int index = cell.head; index >= 0 && (best < 0 || index < best);
                     index = next_[static_cast<std::size_t>(index)]) {
                    if (rule_.Matches(vertices_[static_cast<std::size_t>(index)], v)) {
                        best = index;
                        break;
                    }
                }
            }
        }
    }
    return best;
}

int VertexWelder::Add(const WeldVertex& v)
{
    const int index = static_cast<int>(vertices_.size());
    vertices_.push_back(v);
    next_.push_back(-1);
    const auto& p = v.position;
    // A position that is not a number can never be matched, so it is kept out of the hash.
    if (std::isnan(p[0]) || std::isnan(p[1]) || std::isnan(p[2])) {
        return index;
    }
    const CellKey key{CellOf(p[0]), CellOf(p[1]), CellOf(p[2])};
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
