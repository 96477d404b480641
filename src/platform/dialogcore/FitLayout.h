// Moving a template's controls apart along one axis so that controls grown to their texts keep clear of
// their neighbours: what lay after a control on its row (or in its column) moves on by the control's
// growth, what lies inside a frame moves with it, and a frame grows to hold what it holds. The template's
// gaps and margins are kept.
#pragma once

#include <vector>

struct FitSpan {
    int pos = 0;
    int size = 0;
    int End() const { return pos + size; }
};

struct FitItem {
    FitSpan along;      // on the axis laid out, as the template places it
    FitSpan across;     // on the other axis, as laid out already: items overlapping here share a row
    int needed = 0;     // the size the item's content needs along the axis (0: its own size)
    bool holds = false; // a frame, group box or tab control: holds the items that lie inside it
};

struct FitResult {
    std::vector<FitSpan> spans; // one per item, in the items' order
    int extent = 0;             // the dialog's size along the axis
};

// Lays out `items` along one axis of a dialog whose template size there is `extent`. No item shrinks or
// moves back; one that needs no more room and has nothing grown before it stays where it is.
FitResult FitAlongAxis(const std::vector<FitItem>& items, int extent);
