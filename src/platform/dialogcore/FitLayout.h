// Moving a template's controls apart along one axis so that controls grown to their texts keep clear of
// their neighbours: what lay after a control on its row (or in its column) moves on by the control's
// growth, what lies inside a frame moves with it, and a frame grows to hold what it holds. The template's
// gaps and margins are kept. FitControls does both axes for a dialog's controls, measured by the backend.
#pragma once

#include "platform/WinTypes.h"

#include <cstddef>
#include <functional>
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

// A control of a dialog as FitControls sees it.
struct FitControl {
    RECT rect{};         // the template's place, in the pixels the backend measures in
    bool visible = true; // hidden controls take part in no row or column and keep their place
    bool holds = false;  // a frame, group box or tab control
};

// What the content of control `index` (into the controls given) needs, in the same pixels: its width on
// one line, and its height at the width it was given; 0 where the control's own size does. Each is asked
// once per visible control, every width before any height.
struct FitMeasure {
    std::function<int(std::size_t index)> neededWidth;
    std::function<int(std::size_t index, int width)> neededHeight;
};

struct FitPlacement {
    std::vector<RECT> rects; // one per control, in the controls' order
    int width = 0;           // the dialog's client size
    int height = 0;
};

// Lays out the controls of a dialog whose template client size is width x height: columns first with the
// widths measured, then rows with the heights measured at the widths laid out.
FitPlacement FitControls(const std::vector<FitControl>& controls, int width, int height,
                         const FitMeasure& measure);
