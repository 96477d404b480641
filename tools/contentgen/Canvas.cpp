/*
 * Gives an image a place in layer space and runs a caller's shading function over its pixels,
 * either blended within a box or replacing the whole picture. Row 0 is the top of the area, so y
 * is turned over on the way in and out.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

Canvas::Canvas(int width, int height, const Rect& area) : image_(width, height), area_(area)
{
    pixelSize_ = std::max((area.right - area.left) / static_cast<float>(width),
                          (area.top - area.bottom) / static_cast<float>(height));
}

Vec2 Canvas::PointAt(int x, int y) const
{
    return Vec2{area_.left + (static_cast<float>(x) + 0.5f) / static_cast<float>(image_.Width()) *
                                 (area_.right - area_.left),
                area_.top - (static_cast<float>(y) + 0.5f) / static_cast<float>(image_.Height()) *
                                (area_.top - area_.bottom)};
}

void Canvas::Paint(const Rect& bounds, const std::function<Color(Vec2)>& shade)
{
    const float w = static_cast<float>(image_.Width());
    const float h = static_cast<float>(image_.Height());
    // The range is rounded outward, then clipped to the image. With an area from -400 to 400 on
    // 800 pixels, left = -10.5 gives column 389 and right = 10.5 gives 411, so shade is also
    // called for pixels just past the box. A box far outside leaves the range empty.
    const int x0 = std::max(
        0, static_cast<int>(std::floor((bounds.left - area_.left) / (area_.right - area_.left) * w)));
    const int x1 =
        std::min(image_.Width() - 1,
                 static_cast<int>(std::ceil((bounds.right - area_.left) / (area_.right - area_.left) * w)));
    const int y0 =
        std::max(0, static_cast<int>(std::floor((area_.top - bounds.top) / (area_.top - area_.bottom) * h)));
    const int y1 =
        std::min(image_.Height() - 1,
                 static_cast<int>(std::ceil((area_.top - bounds.bottom) / (area_.top - area_.bottom) * h)));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const Color c = shade(PointAt(x, y));
            if (c.a > 0.0f) {
                image_.BlendOver(x, y, c);
            }
        }
    }
}

void Canvas::Map(const std::function<Color(Vec2, const Color&)>& shade)
{
    for (int y = 0; y < image_.Height(); ++y) {
        for (int x = 0; x < image_.Width(); ++x) {
            image_.Set(x, y, shade(PointAt(x, y), image_.At(x, y)));
        }
    }
}
