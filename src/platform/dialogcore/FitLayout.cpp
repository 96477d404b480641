// FitAlongAxis: items in the order of their template positions, each placed after everything before it on
// its row, with holders sized once everything inside them is placed. FitControls: the two axes in turn.
#include "platform/dialogcore/FitLayout.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace {

bool Overlap(const FitSpan& a, const FitSpan& b)
{
    return a.pos < b.End() && b.pos < a.End();
}

bool Within(const FitSpan& inner, const FitSpan& outer)
{
    return inner.pos >= outer.pos && inner.End() <= outer.End();
}

class Fitter {
public:
    Fitter(const std::vector<FitItem>& items, const std::map<int, int>& floors,
           const std::map<int, int>& ends)
        : items_(items), floors_(floors), ends_(ends), placed_(items.size()), done_(items.size())
    {
    }

    FitResult Run(int extent)
    {
        std::vector<std::size_t> order(items_.size());
        std::iota(order.begin(), order.end(), 0);
        // Holders before what they hold: by position, then holders first, then the larger first.
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const FitItem& x = items_[a];
            const FitItem& y = items_[b];
            if (x.along.pos != y.along.pos) {
                return x.along.pos < y.along.pos;
            }
            if (x.holds != y.holds) {
                return x.holds;
            }
            return x.along.size > y.along.size;
        });
        for (std::size_t i : order) {
            Place(i);
        }
        FitResult result;
        result.extent = extent;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            result.spans.push_back({placed_[i].pos, Size(i)});
            // The margin after an item in the template stays after it.
            result.extent = std::max(result.extent, result.spans[i].End() + (extent - items_[i].along.End()));
        }
        return result;
    }

private:
    bool Holds(std::size_t outer, std::size_t inner) const
    {
        const FitItem& o = items_[outer];
        const FitItem& n = items_[inner];
        if (outer == inner || !o.holds || !Within(n.along, o.along) || !Within(n.across, o.across)) {
            return false;
        }
        // Of two holders with the same place, the first holds the second.
        return !(n.holds && Within(o.along, n.along) && Within(o.across, n.across)) || outer < inner;
    }

    void Place(std::size_t i)
    {
        const FitItem& item = items_[i];
        const auto floor = floors_.find(item.along.pos);
        int pos = floor != floors_.end() ? std::max(item.along.pos, floor->second) : item.along.pos;
        for (std::size_t j = 0; j < items_.size(); ++j) {
            if (!done_[j]) {
                continue;
            }
            const FitItem& before = items_[j];
            if (Holds(j, i)) {
                pos = std::max(pos, placed_[j].pos + (item.along.pos - before.along.pos));
            } else if (!Holds(i, j) && Overlap(item.across, before.across) &&
                       before.along.End() <= item.along.pos) {
                pos = std::max(pos, placed_[j].pos + Size(j) + (item.along.pos - before.along.End()));
            }
        }
        int size = std::max(item.along.size, item.needed);
        if (const auto end = ends_.find(item.along.End()); item.holds && end != ends_.end()) {
            size = std::max(size, end->second - pos);
        }
        placed_[i] = {pos, size};
        done_[i] = true;
    }

    // A holder's size covers what it holds, with the template's margin after each of them.
    int Size(std::size_t i) const
    {
        int size = placed_[i].size;
        if (!items_[i].holds) {
            return size;
        }
        for (std::size_t k = 0; k < items_.size(); ++k) {
            if (done_[k] && Holds(i, k)) {
                const int margin = items_[i].along.End() - items_[k].along.End();
                size = std::max(size, placed_[k].pos + Size(k) + margin - placed_[i].pos);
            }
        }
        return size;
    }

    const std::vector<FitItem>& items_;
    const std::map<int, int>& floors_; // template position -> where items that start there start at least
    const std::map<int, int>& ends_;   // template end -> where holders that end there end at least
    std::vector<FitSpan> placed_;
    std::vector<bool> done_;
};

} // namespace

FitResult FitAlongAxis(const std::vector<FitItem>& items, int extent)
{
    // Items that start together in the template (a column of frames, a row of buttons) start together
    // after the layout too: each pass raises the floor of a start to the furthest any of its items moved,
    // until no item moves further. Floors only rise and never beyond what the items' growth adds up to.
    // Holders that end together (frames stacked in a column) end together too.
    std::map<int, int> floors;
    std::map<int, int> ends;
    FitResult result = Fitter(items, floors, ends).Run(extent);
    for (std::size_t pass = 0; pass <= 2 * items.size(); ++pass) {
        bool raised = false;
        for (std::size_t i = 0; i < items.size(); ++i) {
            int& floor = floors.try_emplace(items[i].along.pos, items[i].along.pos).first->second;
            if (result.spans[i].pos > floor) {
                floor = result.spans[i].pos;
                raised = true;
            }
            if (items[i].holds) {
                int& end = ends.try_emplace(items[i].along.End(), items[i].along.End()).first->second;
                if (result.spans[i].End() > end) {
                    end = result.spans[i].End();
                    raised = true;
                }
            }
        }
        if (!raised) {
            break;
        }
        result = Fitter(items, floors, ends).Run(extent);
    }
    return result;
}

FitPlacement FitControls(const std::vector<FitControl>& controls, int width, int height,
                         const FitMeasure& measure)
{
    std::vector<FitItem> across(controls.size());
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const FitControl& c = controls[i];
        // A hidden control holds a text for the code only: with no size it shares no row.
        const int shown = c.visible ? 1 : 0;
        across[i] = {{c.rect.left, (c.rect.right - c.rect.left) * shown},
                     {c.rect.top, (c.rect.bottom - c.rect.top) * shown},
                     c.visible ? measure.neededWidth(i) : 0,
                     c.holds};
    }
    const FitResult columns = FitAlongAxis(across, width);
    std::vector<FitItem> down(controls.size());
    for (std::size_t i = 0; i < controls.size(); ++i) {
        down[i] = {across[i].across, columns.spans[i],
                   controls[i].visible ? measure.neededHeight(i, columns.spans[i].size) : 0, across[i].holds};
    }
    const FitResult rows = FitAlongAxis(down, height);
    FitPlacement placement;
    placement.width = columns.extent;
    placement.height = rows.extent;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (!controls[i].visible) {
            placement.rects.push_back(controls[i].rect);
            continue;
        }
        placement.rects.push_back(
            RECT{columns.spans[i].pos, rows.spans[i].pos, columns.spans[i].End(), rows.spans[i].End()});
    }
    return placement;
}
