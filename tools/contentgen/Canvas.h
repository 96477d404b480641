// Canvas: an image that covers a rectangle of the scene's painted-layer space (x from -400 at the left to
// 400 at the right, y from -300 at the bottom to 300 at the top). Painters work in those units, so a
// layer paints the same picture at any resolution.
#pragma once

#include <functional>

#include "Image.h"
#include "Shapes.h"

struct Rect {
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
};

class Canvas {
public:
    Canvas(int width, int height, const Rect& area);

    Image& Pixels() { return image_; }
    const Image& Pixels() const { return image_; }
    const Rect& Area() const { return area_; }
    // Layer-space units per pixel (the larger of the two axes): the width of an anti-aliased edge.
    float PixelSize() const { return pixelSize_; }
    // Centre of pixel (x, y) in layer space.
    Vec2 PointAt(int x, int y) const;

    // Paints shade(p) over what is there for every pixel whose centre lies in `bounds`; the colour's alpha is
    // the coverage.
    void Paint(const Rect& bounds, const std::function<Color(Vec2)>& shade);
    // Replaces every pixel by shade(p, current colour).
    void Map(const std::function<Color(Vec2, const Color&)>& shade);

private:
    Image image_;
    Rect area_;
    float pixelSize_;
};
