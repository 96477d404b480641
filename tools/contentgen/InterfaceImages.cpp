/*
 * Paints small pictures from formulas: bubble, food flake, pointers, menu tiles, light ray and
 * dialog background. Figures are described by distance functions, negative inside and positive
 * outside, which are united with min, cut with max and turned into soft-edged colours by Coverage
 * or Outlined. PaintSupersampled runs such a shading function over the picture; the light ray and
 * the dialog background fill their pixels directly. Pointers, menu tiles and the ray come out
 * opaque with black as their empty colour, while bubble and flake carry their shape in alpha.
 */
#include "InterfaceImages.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "Caustics.h"
#include "Noise.h"
#include "Random.h"
#include "Shapes.h"

namespace {

// Paints every pixel from a function of the point in [-1, 1] x [-1, 1] (y up), averaging 4 x 4 samples per
// pixel so that small figures stay smooth.
void PaintSupersampled(Image& image, const std::function<Color(Vec2)>& shade)
{
    const int w = image.Width();
    const int h = image.Height();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    // Samples sit at the centres of a 4 x 4 grid within the pixel; y is flipped
                    // because row 0 is the top. For w = 64 the first sample has x = 0.125 / 64 * 2
                    // - 1, about -0.996.
                    const Vec2 p{(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4.0f) /
                                         static_cast<float>(w) * 2.0f -
                                     1.0f,
                                 1.0f - (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4.0f) /
                                            static_cast<float>(h) * 2.0f};
                    const Color c = shade(p);
                    // Averaged premultiplied, so edges do not darken.
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            // Colour is divided by the summed alpha, alpha by the 16 samples: with 8 opaque
            // samples of one colour and 8 clear ones, the pixel keeps that colour at alpha 0.5. A
            // pixel without any alpha becomes clear black.
            const Color out =
                a > 0.0f ? Color{r / a, g / a, b / a, a / 16.0f} : Color{0.0f, 0.0f, 0.0f, 0.0f};
            image.Set(x, y, out);
        }
    }
}

// Over-composites a figure onto a colour in a shading function.
Color Over(const Color& under, const Color& top)
{
    // Both colours have straight alpha. Where neither has any, the division below would be by
    // zero, hence the early return.
    const float a = top.a + under.a * (1.0f - top.a);
    if (a <= 0.0f) {
        return Color{0.0f, 0.0f, 0.0f, 0.0f};
    }
    const float ku = under.a * (1.0f - top.a);
    return Color{(top.r * top.a + under.r * ku) / a, (top.g * top.a + under.g * ku) / a,
                 (top.b * top.a + under.b * ku) / a, a};
}

// The icons share one look: a bright line around the figure over a faint fill, with a soft glow.
Color Outlined(float d, const Color& line, float fill, float lineWidth, float aa)
{
    // fabs(d) makes a band around the outline, lineWidth to either side of it; d itself would fill
    // the figure.
    const float edge = Coverage(std::fabs(d) - lineWidth, aa);
    const float inside = Coverage(d, aa) * fill;
    // The glow lies outside the figure: 0.25 at its edge, about 0.06 at d = 0.1.
    const float glow = std::exp(-std::max(d, 0.0f) * 14.0f) * 0.25f * (d > 0.0f ? 1.0f : 0.0f);
    // The strongest part wins; adding them would brighten the places where line, fill and glow
    // overlap.
    const float k = std::max({edge, inside, glow});
    // k scales both colour and alpha, so compositing weights the colour by it twice and soft parts
    // fade quickly: at k = 0.5 a quarter of the line colour arrives on black.
    return Color{line.r * k, line.g * k, line.b * k, std::max(k, 0.0f)};
}

// Works in the flake's own turned frame. Noise, read by the direction from the centre, moves the
// edge in and out, and seed picks the outline. Stretching q.y by 1.5 flattens the figure: before
// the wobble, radius 0.62 gives a half-height of about 0.41. The value is an approximate distance,
// which is enough for soft edges.
float FlakeDistance(Vec2 p, Vec2 centre, float radius, float angle, std::uint32_t seed)
{
    const Vec2 q = Rotated(p - centre, angle);
    const float theta = std::atan2(q.y, q.x);
    const float wobble = 0.22f * noise::Line(theta * 1.4f + 3.0f, seed);
    // A flake is a flattened, ragged disc.
    const Vec2 s{q.x, q.y * 1.5f};
    return Length(s) - radius * (1.0f + wobble);
}

// Unites a palm, four fingers and a thumb by taking the smallest distance, so overlaps merge into
// one outline. curl runs from 0 (open) to 1 and shortens the fingers by up to 45%: 0.50 becomes
// 0.275.
float HandDistance(Vec2 p, float curl)
{
    float d = RoundedBoxDistance(p, {0.02f, -0.25f}, {0.30f, 0.28f}, 0.14f);
    static constexpr float kFingerX[4] = {-0.21f, -0.07f, 0.07f, 0.21f};
    static constexpr float kFingerLength[4] = {0.40f, 0.50f, 0.47f, 0.36f};
    for (int i = 0; i < 4; ++i) {
        // The bases lie inside the palm, so no gap opens between palm and finger.
        const Vec2 base{kFingerX[i] + 0.02f, -0.05f};
        const float length = kFingerLength[i] * (1.0f - 0.45f * curl);
        // The factor i - 1 fans the tips out from the second finger, which stays upright; a curl
        // of 1 doubles the spread.
        const Vec2 tip{base.x + 0.03f * static_cast<float>(i - 1) * (1.0f + curl), base.y + length};
        d = std::min(d, SegmentDistance(p, base, tip) - 0.068f);
    }
    const Vec2 thumbBase{-0.24f, -0.30f};
    // Curling draws the thumb tip in, from (-0.55, 0.02) to (-0.35, -0.08).
    const Vec2 thumbTip{-0.55f + 0.20f * curl, 0.02f - 0.1f * curl};
    d = std::min(d, SegmentDistance(p, thumbBase, thumbTip) - 0.075f);
    return d;
}

float GearDistance(Vec2 p)
{
    const float r = Length(p);
    const float theta = std::atan2(p.y, p.x);
    // The cosine peaks eight times round the circle, once per tooth. Smoothstep flattens peaks and
    // valleys, leaving short flanks between radius 0.48 and 0.62.
    const float teeth = Smoothstep(-0.25f, 0.25f, std::cos(theta * 8.0f));
    const float outer = r - (0.48f + 0.14f * teeth);
    const float hole = 0.2f - r;
    // hole is positive within radius 0.2, and max cuts it out: at r = 0.1 it is 0.1 while outer is
    // negative, so the point counts as outside.
    return std::max(outer, hole);
}

float PowerDistance(Vec2 p)
{
    const float r = Length(p);
    float ring = std::fabs(r - 0.46f) - 0.075f;
    // The ring opens at the top, where the bar stands.
    const float theta = std::atan2(p.x, p.y);
    if (std::fabs(theta) < 0.55f) {
        // theta is measured from straight up, since atan2 takes x first. Inside the gap, 1.1
        // radians wide, the ring gives way to two discs that round off its ends; their radius must
        // equal the ring's half width, 0.075, or a step would show.
        const Vec2 a = Rotated({0.0f, 0.46f}, -0.55f);
        const Vec2 b = Rotated({0.0f, 0.46f}, 0.55f);
        ring = std::min(DiscDistance(p, a, 0.075f), DiscDistance(p, b, 0.075f));
    }
    const float bar = SegmentDistance(p, {0.0f, 0.08f}, {0.0f, 0.64f}) - 0.075f;
    return std::min(ring, bar);
}

float ArrowDistance(Vec2 p)
{
    // Points left: its tip lies at the middle of the image's left edge, where the menu's hit point is.
    static const Vec2 kCorners[7] = {{-0.96f, 0.0f},  {-0.18f, 0.52f},  {-0.26f, 0.15f}, {0.62f, 0.15f},
                                     {0.62f, -0.15f}, {-0.26f, -0.15f}, {-0.18f, -0.52f}};
    // Subtracting 0.02 grows the figure by that much and rounds its outer corners, which brings
    // the tip from -0.96 to -0.98.
    return PolygonDistance(p, kCorners, 7) - 0.02f;
}

// These may be set by a function call at start-up, so the image functions must not run from static
// initialisers of other source files.
const Color kIconLine = Rgb(0.86f, 0.96f, 1.0f);
const Color kFoodColour = Rgb(1.0f, 0.72f, 0.32f);

Color FoodIcon(Vec2 p, bool pressed)
{
    Color c{0.0f, 0.0f, 0.0f, 0.0f};
    // Centre x, centre y and turn of the five flakes; later ones are painted over earlier ones.
    static constexpr float kFlakes[5][3] = {{-0.30f, 0.22f, 0.3f},
                                            {0.12f, 0.36f, 1.4f},
                                            {0.34f, -0.02f, 2.2f},
                                            {-0.08f, -0.12f, 0.9f},
                                            {0.02f, 0.62f, 2.9f}};
    for (int i = 0; i < 5; ++i) {
        Vec2 centre{kFlakes[i][0], kFlakes[i][1]};
        // Pressing moves the first flake from (-0.30, 0.22) to (-0.405, -0.108): outwards and
        // down.
        if (pressed) {
            // The pressed tool shows the flakes scattering downwards.
            centre = Vec2{centre.x * 1.35f, centre.y * 1.1f - 0.35f};
        }
        // The seed depends on i alone, so a flake keeps its outline in both states.
        const float d = FlakeDistance(p, centre, 0.16f, kFlakes[i][2], 40u + static_cast<std::uint32_t>(i));
        const Color flake = Outlined(d, kFoodColour, 0.55f, 0.03f, 0.05f);
        c = Over(c, flake);
        if (pressed) {
            // A faint trail above the flake, starting 0.12 over its centre, suggests the fall.
            const float streak = SegmentDistance(p, centre + Vec2{0.0f, 0.12f}, centre + Vec2{0.0f, 0.42f});
            const float k = Coverage(streak - 0.015f, 0.05f) * 0.45f;
            c = Over(c, Color{kFoodColour.r * k, kFoodColour.g * k, kFoodColour.b * k, k});
        }
    }
    return c;
}

Color StrokeIcon(Vec2 p, bool pressed)
{
    // The pressed hand is tilted by turning the point. The arcs below use p, not q, so the tilt
    // leaves them in place.
    const Vec2 q = pressed ? Rotated(p, 0.25f) : p;
    // Scaling the point by 1.15 shrinks the hand by that factor; dividing the result by it returns
    // the distance to the units of p, so the line keeps the width given here.
    Color c =
        Outlined(HandDistance(q * 1.15f, pressed ? 1.0f : 0.0f) / 1.15f, kIconLine, 0.28f, 0.035f, 0.05f);
    if (pressed) {
        // Two arcs beside the hand: the stroke's motion.
        for (int i = 0; i < 2; ++i) {
            const float radius = 0.62f + 0.16f * static_cast<float>(i);
            const float theta = std::atan2(p.y, p.x);
            const float ring = std::fabs(Length(p) - radius) - 0.025f;
            // Smoothstep gets its edges in falling order: full strength within 0.2 radians of the
            // arc's middle at theta = 0.2, gone beyond 0.75. The arcs thus stay on the right-hand
            // side.
            const float k = Coverage(ring, 0.05f) * Smoothstep(0.75f, 0.2f, std::fabs(theta - 0.2f)) * 0.8f;
            c = Over(c, Color{kIconLine.r * k, kIconLine.g * k, kIconLine.b * k, k});
        }
    }
    return c;
}

} // namespace

Image MakeBubbleImage(int size)
{
    Image image(size, size);
    // The colour is the same everywhere; the bubble's look is all in its alpha. It is drawn additively with
    // alpha, and where it stands in as the default second texture its colour adds only an even tint.
    PaintSupersampled(image, [](Vec2 p) {
        const float r = Length(p);
        if (r > 0.98f) {
            return Color{0.88f, 0.95f, 1.0f, 0.0f};
        }
        // A soft ring at r = 0.86, down to about 37% at a distance of 0.09 on either side.
        const float rim = std::exp(-std::pow((r - 0.86f) / 0.09f, 2.0f));
        // Fainter in the middle, at 0.10, than towards the edge, where it nears 0.22.
        const float fill = 0.10f + 0.12f * r * r;
        // The main highlight sits at the upper left; a smaller, weaker glint lies opposite.
        const float highlight = std::exp(-Dot(p - Vec2{-0.36f, 0.38f}, p - Vec2{-0.36f, 0.38f}) / 0.022f);
        const float glint = std::exp(-Dot(p - Vec2{0.42f, -0.46f}, p - Vec2{0.42f, -0.46f}) / 0.012f) * 0.35f;
        const float edgeFade = Smoothstep(0.98f, 0.93f, r);
        // The parts can add up past 1: at r = 0.86 fill and rim alone give about 1.04.
        const float a = std::clamp((fill + 0.85f * rim + 0.95f * highlight + glint) * edgeFade, 0.0f, 1.0f);
        return Color{0.88f, 0.95f, 1.0f, a};
    });
    // Averaging leaves the clear pixels black; every pixel gets the one colour again.
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            image.Set(x, y, Color{0.88f, 0.95f, 1.0f, image.At(x, y).a});
        }
    }
    return image;
}

Image MakeFoodFlakeImage(int size)
{
    Image image(size, size);
    PaintSupersampled(image, [](Vec2 p) {
        const float d = FlakeDistance(p, {0.0f, 0.0f}, 0.62f, 0.5f, 7u);
        const float grain = noise::Fractal(p.x * 4.0f, p.y * 4.0f, 3, 11u);
        const Color base = Mix(Rgb(0.86f, 0.48f, 0.18f), Rgb(0.98f, 0.78f, 0.40f), 0.5f + 0.5f * grain);
        // Darker towards the edge: 0.8 at the outline, rising to 1 where d reaches -1/3.
        const float shade = 0.8f + 0.2f * std::clamp(-d * 3.0f, 0.0f, 1.0f);
        return Color{base.r * shade, base.g * shade, base.b * shade, Coverage(d, 0.08f)};
    });
    return image;
}

Image MakePointerImage(PointerImage kind, int size)
{
    Image image(size, size);
    PaintSupersampled(image, [kind](Vec2 p) {
        // A kind the switch does not list leaves c clear and gives a plain black picture.
        Color c{0.0f, 0.0f, 0.0f, 0.0f};
        switch (kind) {
        case PointerImage::Food:
            // Enlarging p by 1.2 shrinks the flakes, which leaves them more room at the picture's
            // edge.
            c = FoodIcon(p * 1.2f, false);
            break;
        case PointerImage::FoodPressed:
            c = FoodIcon(p * 1.2f, true);
            break;
        case PointerImage::Stroke:
            c = StrokeIcon(p, false);
            break;
        case PointerImage::StrokePressed:
            c = StrokeIcon(p, true);
            break;
        case PointerImage::Menu:
            c = Outlined(ArrowDistance(p), kIconLine, 0.45f, 0.035f, 0.04f);
            break;
        }
        // Added to the screen: black is see-through, so the figure sits on black.
        return Over(Color{0.0f, 0.0f, 0.0f, 1.0f}, c);
    });
    return image;
}

Image MakeMenuButtonImage(MenuButton button, int size)
{
    Image image(size, size);
    PaintSupersampled(image, [button](Vec2 p) {
        const float box = RoundedBoxDistance(p, {0.0f, 0.0f}, {0.94f, 0.94f}, 0.3f);
        const float inside = Coverage(box, 0.04f);
        // A dark glass tile, lighter at the top, with a thin light rim.
        const float t = 0.5f + 0.5f * p.y;
        Color c = Mix(Rgb(0.02f, 0.07f, 0.11f), Rgb(0.07f, 0.20f, 0.28f), t);
        // Fades to black outside the rounded tile. Alpha is set to 1 further down, so black, not
        // transparency, marks the outside.
        c = Scale(c, inside);
        // box + 0.04 is zero a little inside the tile's edge, where the rim is centred; the last
        // factor brightens it from 0.35 at the bottom to 0.75 at the top.
        const float rim = Coverage(std::fabs(box + 0.04f) - 0.025f, 0.04f) * (0.35f + 0.4f * t);
        c = Over(c, Color{0.5f * rim, 0.75f * rim, 0.85f * rim, rim});
        c.a = 1.0f;
        // Shrinks the icons to 80% so that they fit within the rim.
        const Vec2 q = p * 1.25f;
        Color icon{0.0f, 0.0f, 0.0f, 0.0f};
        switch (button) {
        case MenuButton::Sprinkle:
            icon = FoodIcon(q, true);
            break;
        case MenuButton::Stroke:
            icon = StrokeIcon(q, false);
            break;
        case MenuButton::Options:
            icon = Outlined(GearDistance(q), kIconLine, 0.35f, 0.035f, 0.05f);
            break;
        case MenuButton::SwitchOff:
            // With a fill of 0 the symbol consists of line and glow alone.
            icon = Outlined(PowerDistance(q), kIconLine, 0.0f, 0.04f, 0.05f);
            break;
        }
        // The tile underneath is opaque, so the result keeps alpha 1 whatever the icon's alpha is.
        return Over(c, icon);
    });
    return image;
}

Image MakeMenuBackgroundImage(int width, int height)
{
    Image image(width, height);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    PaintSupersampled(image, [aspect](Vec2 p) {
        // Stretching x by the aspect ratio keeps the corners round: at 2:1, q.x spans -2 to 2 and
        // the box ends at 1.94, leaving the same 0.06 margin as at top and bottom.
        const Vec2 q{p.x * aspect, p.y};
        const float box = RoundedBoxDistance(q, {0.0f, 0.0f}, {aspect - 0.06f, 0.94f}, 0.4f);
        const float inside = Coverage(box, 0.05f);
        const float t = 0.5f + 0.5f * p.y;
        Color c = Scale(Mix(Rgb(0.02f, 0.06f, 0.10f), Rgb(0.08f, 0.22f, 0.30f), t), inside);
        const float rim = Coverage(std::fabs(box + 0.05f) - 0.03f, 0.05f) * (0.3f + 0.4f * t);
        c = Over(c, Color{0.5f * rim, 0.75f * rim, 0.85f * rim, rim});
        c.a = 1.0f;
        return c;
    });
    return image;
}

Image MakeLightRayImage(int width, int height)
{
    Image image(width, height, Color{0.0f, 0.0f, 0.0f, 1.0f});
    for (int y = 0; y < height; ++y) {
        const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
        // Brightest just below the surface, fading out towards the end of the ray.
        const float along = Smoothstep(0.0f, 0.12f, v) * std::pow(1.0f - Smoothstep(0.1f, 0.95f, v), 1.3f);
        for (int x = 0; x < width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
            // A bell curve across the width, down to about 0.002 at the sides, so the ray has no
            // visible side edge.
            const float across = std::exp(-std::pow((u - 0.5f) / 0.2f, 2.0f));
            // The noise varies fast across and slowly along, which draws it out into streaks that
            // follow the ray.
            const float streaks = 0.8f + 0.2f * noise::Gradient(u * 9.0f, v * 1.5f, 5u);
            const float k = 0.78f * along * across * streaks;
            image.Set(x, y, Color{0.80f * k, 0.92f * k, 1.0f * k, 1.0f});
        }
    }
    return image;
}

Image MakeDialogBackgroundImage(int width, int height)
{
    // Pale and calm, so that the dialog's black texts and its controls read well on top of it.
    const Image caustic = MakeCausticFrame(5, 32, 256);
    Image image(width, height);
    Random random("dialog bubbles");
    struct Bubble {
        Vec2 centre;
        float radius;
    };
    std::vector<Bubble> bubbles;
    for (int i = 0; i < 26; ++i) {
        // y is drawn first because x depends on it: at the top x lies in 0.82 to 0.98, at the
        // bottom in 0.58 to 0.74, so the column of bubbles leans. Changing the order or number of
        // draws changes the layout.
        const float y = random.Range(-1.0f, 1.0f);
        bubbles.push_back(
            Bubble{{random.Range(0.82f, 0.98f) - 0.12f * (1.0f - y), y}, random.Range(0.006f, 0.02f)});
    }
    for (int y = 0; y < height; ++y) {
        const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
        for (int x = 0; x < width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
            Color c = Mix(Rgb(0.88f, 0.94f, 0.96f), Rgb(0.74f, 0.85f, 0.90f), v);
            // The light is read from the frame's alpha; wrapping lets coordinates run past its
            // size and repeat the pattern.
            const float light = caustic.Sample(u * 512.0f, v * 512.0f, true).a;
            // The pattern's weight falls from 10% of light at the top to 4% at the bottom.
            c = Mix(c, Rgb(0.97f, 0.99f, 1.0f), 0.10f * light * (1.0f - 0.6f * v));
            const Vec2 p{u * 2.0f - 1.0f, 1.0f - v * 2.0f};
            for (const Bubble& b : bubbles) {
                // fabs turns the disc into a thin ring, 0.0015 to either side of its outline,
                // which is mixed in at half strength at most.
                const float d = std::fabs(DiscDistance(p, b.centre, b.radius)) - 0.0015f;
                c = Mix(c, Rgb(0.98f, 1.0f, 1.0f), 0.5f * Coverage(d, 0.003f));
            }
            c.a = 1.0f;
            image.Set(x, y, c);
        }
    }
    return image;
}
