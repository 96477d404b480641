/*
 * Paints underwater scenery from formulas: water, distant ridges, floor, banks, rocks, shadows,
 * corals, sponges and plants. Most painters hand the canvas a box and a function that turns a
 * point into a signed distance (negative inside), the distance into edge coverage, and then shades
 * what is covered. Slender figures go through PaintStroke, and kelp and stem plants build their
 * leaves with PaintBlade. PaintWater ignores the colour already on the canvas, so it belongs
 * before the others. Random values are drawn in a fixed order from each figure's seed, so adding
 * or moving a draw changes the values drawn after it.
 */
#include "Painter.h"

#include <algorithm>
#include <cmath>

#include "Noise.h"
#include "Random.h"

namespace {

constexpr float kPi = 3.14159265f;

// The sun stands above and a little to the left, in front of the layers.
struct Vec3 {
    float x, y, z;
};
Vec3 Normalise(Vec3 v)
{
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector has no direction; it becomes one facing the viewer instead of dividing by
    // zero.
    return l > 0.0f ? Vec3{v.x / l, v.y / l, v.z / l} : Vec3{0.0f, 0.0f, 1.0f};
}
// Unit length makes Lit the cosine of the angle to the sun. The stored z is about 0.497, which is
// the light on a surface facing the viewer.
const Vec3 kSun = Normalise({-0.35f, 0.8f, 0.5f});
float Lit(Vec3 n)
{
    // Surfaces turned away get zero rather than negative light; callers add their own ambient
    // share.
    return std::max(0.0f, n.x * kSun.x + n.y * kSun.y + n.z * kSun.z);
}

Color Clear()
{
    return Color{0.0f, 0.0f, 0.0f, 0.0f};
}

// A smooth closed outline: radius factor at angle theta, periodic round the circle.
float OutlineWobble(float theta, std::uint32_t seed, float amount)
{
    // The angle is walked as a circle through the noise plane, so -pi and pi land on the same
    // point and the outline closes without a step.
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    return amount * (0.7f * noise::Gradient(c * 1.3f + 5.0f, s * 1.3f + 5.0f, seed) +
                     0.3f * noise::Gradient(c * 3.1f + 9.0f, s * 3.1f + 9.0f, seed + 1u));
}

// A polyline of tapered round segments painted as one figure, so that a translucent stroke has no
// seams where its segments meet. shade(along, across, point) gives the colour; along runs 0..1 over the
// stroke and across -1..1 over its width.
template <typename Shade>
void PaintStroke(Canvas& canvas, const std::vector<Vec2>& points, const std::vector<float>& radii,
                 Shade shade)
{
    // A stroke needs two points to have a segment, and radii needs one entry per point. The return
    // also keeps the segment count, a divisor below, from being zero.
    if (points.size() < 2) {
        return;
    }
    Rect box{points[0].x, points[0].y, points[0].x, points[0].y};
    float maxRadius = 0.0f;
    for (std::size_t i = 0; i < points.size(); ++i) {
        box.left = std::min(box.left, points[i].x);
        box.right = std::max(box.right, points[i].x);
        box.bottom = std::min(box.bottom, points[i].y);
        box.top = std::max(box.top, points[i].y);
        maxRadius = std::max(maxRadius, radii[i]);
    }
    // Room for the thickest end plus two pixels, so the soft edge is not cut off by the box.
    const float pad = maxRadius + 2.0f * canvas.PixelSize();
    box = Rect{box.left - pad, box.bottom - pad, box.right + pad, box.top + pad};
    const float aa = canvas.PixelSize();
    const float segments = static_cast<float>(points.size() - 1);
    // Each segment's own box, so that a pixel is measured only against the segments near it.
    std::vector<Rect> boxes;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const float r = std::max(radii[i], radii[i + 1]) + 2.0f * aa;
        boxes.push_back(
            Rect{std::min(points[i].x, points[i + 1].x) - r, std::min(points[i].y, points[i + 1].y) - r,
                 std::max(points[i].x, points[i + 1].x) + r, std::max(points[i].y, points[i + 1].y) + r});
    }
    canvas.Paint(box, [&](Vec2 p) {
        // If no segment's box holds the point, this huge distance remains and the coverage comes
        // out as zero.
        float best = 1e9f;
        float along = 0.0f;
        float across = 0.0f;
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            const Rect& b = boxes[i];
            if (p.x < b.left || p.x > b.right || p.y < b.bottom || p.y > b.top) {
                continue;
            }
            float t = 0.0f;
            const float d = TaperedCapsuleDistance(p, points[i], points[i + 1], radii[i], radii[i + 1], &t);
            if (d < best) {
                best = d;
                // Progress counts segments, not length: with 5 points, the middle of the third
                // segment is (2 + 0.5) / 4 = 0.625.
                along = (static_cast<float>(i) + t) / segments;
                const Vec2 axis = Normalised(points[i + 1] - points[i]);
                const Vec2 rel = p - (points[i] + (points[i + 1] - points[i]) * t);
                // The lower limit keeps the division below finite where a stroke tapers to
                // nothing.
                const float r = std::max(radii[i] + (radii[i + 1] - radii[i]) * t, 1e-3f);
                // The cross product is the signed offset from the axis, positive on the left when
                // looking along the stroke: on an upward stroke the left edge gives 1.
                // CylinderLight relies on this sign.
                across = std::clamp((axis.x * rel.y - axis.y * rel.x) / r, -1.0f, 1.0f);
            }
        }
        const float coverage = Coverage(best, aa);
        if (coverage <= 0.0f) {
            return Clear();
        }
        Color c = shade(along, across, p);
        // Coverage multiplies the alpha that shade chose, so a translucent blade keeps its own
        // transparency inside the soft edge.
        c.a *= coverage;
        return c;
    });
}

// Shading of a round stem or branch: lit from the sun across its width.
float CylinderLight(float across, Vec2 axis)
{
    // The axis turned a quarter left, matching the sign of across in PaintStroke. With the wrong
    // sign the lit and dark sides of a stem would swap.
    const Vec2 side{-axis.y, axis.x};
    // Completes a unit half circle: 0.6 across the width gives a height of 0.8, and the edge gives
    // 0.
    const float z = std::sqrt(std::max(0.0f, 1.0f - across * across));
    return Lit(Normalise({side.x * across, side.y * across, z}));
}

} // namespace

Color Look::Apply(const Color& c) const
{
    // Brightness comes before haze, so a darkened layer still fades towards the haze's own colour.
    const Color lit = Scale(c, brightness);
    Color out = Mix(lit, haze, hazeAmount);
    // The alpha is taken from the input again, so grading a colour cannot alter the edge coverage
    // its painter set.
    out.a = c.a;
    return out;
}

void PaintWater(Canvas& canvas, const WaterStyle& style)
{
    Random random(style.seed);
    // slope is the sideways shift per unit below height 330, and the seed gives each shaft its own
    // flicker.
    struct Shaft {
        float x, slope, width, strength;
        std::uint32_t seed;
    };
    std::vector<Shaft> shafts;
    for (int i = 0; i < style.shafts; ++i) {
        // Each shaft gets its own slot and moves only within it, so shafts spread out without
        // looking regular. With 4 shafts a slot is 180 wide and the first x lies between -324 and
        // -216.
        const float x = -360.0f + 720.0f * (static_cast<float>(i) + random.Range(0.2f, 0.8f)) /
                                      static_cast<float>(style.shafts);
        // Shafts lean away from a sun above the middle.
        shafts.push_back(Shaft{x, std::tan(-x * 0.0011f + random.Range(-0.06f, 0.06f)),
                               random.Range(14.0f, 34.0f), random.Range(0.5f, 1.0f), random.Seed()});
    }
    // The flicker along each shaft depends only on the height: one value per image row and shaft.
    const int rows = canvas.Pixels().Height();
    const Rect& area = canvas.Area();
    std::vector<float> flicker(static_cast<std::size_t>(rows) * shafts.size());
    for (int row = 0; row < rows; ++row) {
        // Measured from 330, like down in the pixel function below; both need the same origin for
        // the flicker to fit the shaft.
        const float down = 330.0f - canvas.PointAt(0, row).y;
        for (std::size_t i = 0; i < shafts.size(); ++i) {
            // Stored row by row with one entry per shaft. With noise in -1 to 1 the value runs
            // from 0.3 to 1, so a shaft dims but does not vanish.
            flicker[static_cast<std::size_t>(row) * shafts.size() + i] =
                0.65f + 0.35f * noise::Gradient(down * 0.006f, shafts[i].x * 0.01f, shafts[i].seed);
        }
    }
    canvas.Map([&](Vec2 p, const Color&) {
        // Finds the table row for this height: with 600 rows over 300 to -300, height 0 gives row
        // 300. The clamp keeps the area's lower border from indexing past the table.
        const int row = std::clamp(
            static_cast<int>((area.top - p.y) / (area.top - area.bottom) * static_cast<float>(rows)), 0,
            rows - 1);
        // Runs from 0 at height 300 to 1 at -300. At 0.5 both mixes below give style.middle, so
        // the two halves meet without a line.
        const float t = std::clamp((300.0f - p.y) / 600.0f, 0.0f, 1.0f);
        Color c = t < 0.5f ? Mix(style.top, style.middle, Smoothstep(0.0f, 0.5f, t))
                           : Mix(style.middle, style.deep, Smoothstep(0.5f, 1.0f, t));
        // The bright, rippling underside of the surface.
        const float ripple = 0.5f + 0.5f * noise::Fractal(p.x * 0.012f, p.y * 0.05f, 2, style.seed + 3u);
        // The glow falls to about 37 % for each 55 units below height 300.
        const float glow = std::exp(-(300.0f - p.y) / 55.0f) * (0.55f + 0.45f * ripple);
        c = Mix(c, style.glow, 0.55f * glow);
        float light = 0.0f;
        for (std::size_t i = 0; i < shafts.size(); ++i) {
            const Shaft& s = shafts[i];
            const float down = 330.0f - p.y;
            const float centre = s.x + s.slope * down;
            // Shafts widen on the way down: 500 units below their origin they are twice as wide.
            const float width = s.width * (1.0f + down / 500.0f);
            const float across = (p.x - centre) / width;
            if (std::fabs(across) < 3.0f) { // beyond, the shaft adds nothing visible
                light += s.strength * std::exp(-across * across) *
                         flicker[static_cast<std::size_t>(row) * shafts.size() + i] *
                         std::exp(-down / 420.0f);
            }
        }
        // The cap stops crossing shafts from washing the water out to plain glow colour.
        c = Mix(c, style.glow, std::min(0.6f, style.shaftStrength * light));
        // Faint drifting murk and specks of suspended matter.
        const float murk = noise::Fractal(p.x * 0.004f, p.y * 0.006f, 2, style.seed + 5u);
        c = Scale(c, 1.0f + 0.05f * murk);
        const float cellX = std::floor(p.x / 9.0f);
        const float cellY = std::floor(p.y / 9.0f);
        const auto ix = static_cast<std::int32_t>(cellX);
        const auto iy = static_cast<std::int32_t>(cellY);
        // About 3 cells in 200 hold a speck. The hashes depend on the cell and the seed alone, so
        // all pixels of a cell agree on it and on its centre.
        if (noise::HashUnit(ix, iy, style.seed + 7u) > 0.985f) {
            const Vec2 centre{(cellX + noise::HashUnit(ix, iy, style.seed + 8u)) * 9.0f,
                              (cellY + noise::HashUnit(ix, iy, style.seed + 9u)) * 9.0f};
            const float speck = std::exp(-Dot(p - centre, p - centre) / 1.2f);
            // Specks lose strength with depth: the share of glow is at most 0.25 at the top and
            // 0.1 at the bottom.
            c = Mix(c, style.glow, 0.25f * speck * (1.0f - 0.6f * t));
        }
        // Set last, so the mixing above has no say in the water's transparency.
        c.a = style.alpha;
        return c;
    });
}

void PaintRidge(Canvas& canvas, const Ridge& ridge, const Color& haze)
{
    const float aa = canvas.PixelSize();
    const Rect& area = canvas.Area();
    // The crest stays near baseY plus or minus the amplitude; the extra 0.6 leaves room for noise
    // peaks and the soft edge.
    const float top = ridge.baseY + ridge.amplitude * 1.6f;
    // Below its foot the ridge is hidden by the floor, which is painted over it.
    const float foot = ridge.baseY - 2.0f * ridge.amplitude - 40.0f;
    canvas.Paint(Rect{area.left, foot, area.right, top}, [&](Vec2 p) {
        const float edge =
            ridge.baseY + ridge.amplitude * noise::LineFractal(p.x / ridge.wavelength, 4, ridge.seed);
        // Positive above the crest, negative below it.
        const float d = p.y - edge;
        const float coverage = Coverage(d, aa * 1.5f);
        if (coverage <= 0.0f) {
            return Clear();
        }
        const float texture = noise::Fractal(p.x * 0.03f, p.y * 0.03f, 3, ridge.seed + 4u);
        // The upper 40 units brighten towards the crest, from 0.85 to 0.97 before the texture is
        // added, which sets the outline off from the rock below.
        const float shade = 0.85f + 0.15f * texture + 0.12f * Smoothstep(-40.0f, 0.0f, d);
        Color c = Mix(Scale(ridge.colour, shade), haze, ridge.hazeAmount);
        c.a = coverage;
        return c;
    });
}

void PaintFloor(Canvas& canvas, const FloorStyle& style)
{
    const float aa = canvas.PixelSize();
    canvas.Paint(Rect{canvas.Area().left, canvas.Area().bottom, canvas.Area().right, style.horizonY + 30.0f},
                 [&](Vec2 p) {
                     // The horizon wanders by about 10 units either way; the box reaches 30 above
                     // horizonY to hold it.
                     const float horizon =
                         style.horizonY + 10.0f * noise::LineFractal(p.x / 400.0f, 3, style.seed);
                     const float d = p.y - horizon;
                     const float coverage = Coverage(d, aa * 2.0f);
                     if (coverage <= 0.0f) {
                         return Clear();
                     }
                     // q: 0 at the horizon, 1 at the bottom; the floor's texture shrinks towards the horizon.
                     const float q = std::clamp((horizon - p.y) / (horizon + 300.0f), 0.0f, 1.0f);
                     // Runs from about 8.3 at the horizon to 0.9 at the bottom. The added 0.12
                     // keeps the horizon from dividing by zero.
                     const float depth = 1.0f / (q + 0.12f);
                     const float fx = p.x * 0.012f / depth * 8.0f;
                     // depth changes fastest near the horizon, so equal steps in fz crowd together
                     // there and the ripples look far away.
                     const float fz = depth * 6.0f;
                     const float warp = noise::Fractal(fx * 0.3f, fz * 0.3f, 3, style.seed + 1u);
                     // The noise shifts the phase of the wave, so the ripples wander and merge
                     // instead of running as straight bands.
                     const float ripple = std::sin(fz * 5.0f + warp * 7.0f + fx * 0.4f);
                     const float grain = noise::Fractal(fx * 6.0f, fz * 6.0f, 2, style.seed + 2u);
                     const float pebble = noise::Fractal(fx * 2.5f, fz * 2.5f, 3, style.seed + 3u);
                     // ripples trades one surface for another: 1 gives sand waves alone, 0 gives
                     // pebbles alone, and values between mix them.
                     const float relief = style.ripples * 0.045f * ripple * (0.6f + 0.4f * warp) +
                                          (1.0f - style.ripples) * 0.22f * pebble;
                     Color c = Mix(style.farColour, style.nearColour, Smoothstep(0.0f, 0.9f, q));
                     c = Scale(c, 0.9f + relief + 0.06f * grain);
                     // Haze covers 75 % at the horizon and about 13 % halfway down. The clamp on q
                     // matters here: soft edge pixels above the horizon would otherwise push the
                     // base beyond 1.
                     c = Mix(c, style.haze, 0.75f * std::pow(1.0f - q, 2.5f));
                     c.a = coverage;
                     return c;
                 });
}

float Bank::TopAt(float x) const
{
    // The one definition of the crest, shared by PaintBank and LowestTop, so figures placed by the
    // latter match the painted edge.
    return topY + amplitude * noise::LineFractal(x / wavelength, 4, seed);
}

float Bank::LowestTop(float left, float right) const
{
    // The crest is sampled every 2 units from the left. If left lies beyond right, no sample is
    // taken and 1e9 comes back.
    float lowest = 1e9f;
    for (float x = left; x <= right; x += 2.0f) {
        lowest = std::min(lowest, TopAt(x));
    }
    return lowest;
}

void PaintBank(Canvas& canvas, const Bank& bank, const Look& look)
{
    const float aa = canvas.PixelSize();
    const Rect& area = canvas.Area();
    canvas.Paint(
        Rect{area.left, area.bottom, area.right, bank.topY + bank.amplitude * 1.5f + 4.0f}, [&](Vec2 p) {
            const float edge = bank.TopAt(p.x);
            const float d = p.y - edge;
            // The crest fades over a few units, so the bank settles into the floor behind it.
            const float coverage = Coverage(d, aa * 1.5f) * Smoothstep(-0.5f, 4.0f, -d);
            if (coverage <= 0.0f) {
                return Clear();
            }
            const float below = edge - p.y;
            const float grain = noise::Fractal(p.x * 0.35f, p.y * 0.5f, 2, bank.seed + 1u);
            const float ripple =
                std::sin(p.y * 0.22f + 3.0f * noise::Fractal(p.x * 0.01f, p.y * 0.02f, 3, bank.seed + 2u));
            const float stones = noise::Fractal(p.x * 0.08f, p.y * 0.11f, 3, bank.seed + 3u);
            // Gravel swaps the faint sand ripples for much stronger stones: at 1 the ripple term
            // is gone, at 0 the stone term is.
            float shade =
                0.92f + 0.05f * grain + (1.0f - bank.gravel) * 0.05f * ripple + bank.gravel * 0.22f * stones;
            // The crest catches the light; lower down the bank lies in its own shade.
            shade += 0.06f * std::exp(-below / 10.0f);
            // Shadow colour grows with the distance below the crest and stops at 60 % from 90
            // units down.
            Color c = Mix(bank.colour, bank.shadow, Smoothstep(0.0f, 90.0f, below) * 0.6f);
            c = Scale(c, shade);
            c.a = coverage;
            return look.Apply(c);
        });
}

Rect Rock::InnerBox() const
{
    // The outline wobbles by at most 12 % of the radius; the flat bottom cuts at -flatBottom.
    const float k = 0.6f;
    // Keeps the box just above the cut: a flatBottom of 0.3 gives -0.25, while 1 leaves the full
    // -0.6. The upper corners lie at 0.78 of the radius, inside the smallest outline of about
    // 0.88.
    const float bottom = std::max(-k, -flatBottom + 0.05f);
    return Rect{centre.x - k * radius.x * 0.92f, centre.y + bottom * radius.y * 0.92f,
                centre.x + k * radius.x * 0.92f, centre.y + k * radius.y * 0.92f};
}

void PaintRock(Canvas& canvas, const Rock& rock, const Look& look)
{
    const float aa = canvas.PixelSize();
    const float minRadius = std::min(rock.radius.x, rock.radius.y);
    const Rect box{rock.centre.x - rock.radius.x * 1.2f, rock.centre.y - rock.radius.y * 1.2f,
                   rock.centre.x + rock.radius.x * 1.2f, rock.centre.y + rock.radius.y * 1.2f};
    // Bumps grow with the rock but do not get finer than 16 units: a smaller radius of 100 gives
    // 45 units, one of 20 gives 16.
    const float bumpScale = 1.0f / std::max(16.0f, minRadius * 0.45f);
    canvas.Paint(box, [&](Vec2 p) {
        // In these coordinates the rock is a unit circle, whatever its width and height.
        const Vec2 q{(p.x - rock.centre.x) / rock.radius.x, (p.y - rock.centre.y) / rock.radius.y};
        const float theta = std::atan2(q.y, q.x);
        const float outline = 1.0f + OutlineWobble(theta, rock.seed, 0.12f);
        const float r = Length(q);
        // The larger of two distances keeps what lies inside both the wobbly outline and the half
        // plane above the cut. With flatBottom 0.4 and a radius of 50, the cut is 20 below the
        // centre.
        const float d = std::max((r - outline) * minRadius, (-rock.flatBottom - q.y) * rock.radius.y);
        const float coverage = Coverage(d, aa);
        if (coverage <= 0.0f) {
            return Clear();
        }
        // Soft edge pixels lie slightly outside the outline; the limit holds them at the rim,
        // where the dome's height is 0.
        const float rn = std::min(r / outline, 1.0f);
        const float h = std::sqrt(std::max(0.0f, 1.0f - rn * rn));
        // Broad facets and fine grain: the large bumps tilt the surface, the fine ones only speckle it.
        const float e = 2.0f;
        auto facets = [&](float x, float y) {
            return noise::Fractal(x * bumpScale, y * bumpScale, 3, rock.seed + 11u);
        };
        const float b = facets(p.x, p.y);
        // The slope of the relief is estimated from a second sample e units away, in x here and in
        // y below.
        const float gx = (facets(p.x + e, p.y) - b) / e;
        const float gy = (facets(p.x, p.y + e) - b) / e;
        // Brain patterns get flatter facets, because their grooves already carry the surface
        // detail.
        const float relief = rock.pattern == RockPattern::Brain ? 0.25f : 0.7f;
        // The dome's normal is tilted against the slope. Dividing by bumpScale cancels the noise
        // frequency, so large and small rocks look equally rough. The added 0.35 turns the surface
        // towards the viewer and softens the rim.
        const Vec3 n = Normalise(
            {q.x / outline - relief * gx / bumpScale, q.y / outline - relief * gy / bumpScale, h + 0.35f});
        const float grain = noise::Fractal(p.x * 0.45f, p.y * 0.45f, 2, rock.seed + 13u);
        float light = 0.62f + 0.62f * Lit(n);
        const float mottle = 0.5f + 0.5f * noise::Fractal(p.x * 0.018f, p.y * 0.018f, 3, rock.seed + 21u);
        Color c = Mix(rock.base, rock.mottle, mottle);
        if (rock.encrustAmount > 0.0f) {
            // Crusts of coralline algae or weed grow over the raised, upward-facing parts of the relief, with
            // ragged edges and a grain of their own, their colour settled into the stone's: growth, not
            // stains.
            const float rough = noise::Fractal(p.x * 0.09f, p.y * 0.09f, 3, rock.seed + 33u);
            // Adding b favours raised parts, and the finer noise frays the edges of each patch.
            const float field =
                noise::Fractal(p.x * 0.012f, p.y * 0.012f, 4, rock.seed + 31u) + 0.3f * rough + 0.35f * b;
            // Both factors must be above zero: a sideways or downward face stays bare however
            // strong the field is.
            const float patch = Smoothstep(0.02f, 0.42f, field) * Smoothstep(0.0f, 0.65f, n.y);
            Color crust = Mix(rock.base, rock.encrust, 0.6f);
            crust = Scale(crust, 0.8f + 0.35f * (0.5f + 0.5f * rough));
            c = Mix(c, crust, patch * rock.encrustAmount);
        }
        if (rock.pattern == RockPattern::Brain) {
            // Meandering valleys: contour lines of a warped noise field.
            const float field = noise::Fractal(q.x * 2.2f, q.y * 2.2f, 3, rock.seed + 41u);
            // A groove appears wherever the field passes a multiple of pi/26, about every 0.12, so
            // the lines follow its contours.
            const float groove = std::fabs(std::sin(field * 26.0f));
            light *= 0.7f + 0.3f * Smoothstep(0.05f, 0.55f, groove);
        } else if (rock.pattern == RockPattern::Porous) {
            // Only peaks of the noise above 0.35 become pores, losing up to 30 % of the light.
            const float pores = noise::Fractal(p.x * 0.15f, p.y * 0.15f, 2, rock.seed + 51u);
            light *= 1.0f - 0.3f * Smoothstep(0.35f, 0.6f, pores);
        }
        light *= 0.9f + 0.1f * grain;

        // A little darker where the rock turns away at its rim and where it meets the ground; the top
        // catches the light from the surface.
        light *= 0.84f + 0.16f * Smoothstep(0.0f, 0.35f, h);
        // Light rises from 78 % at the cut to full half a radius above it.
        light *= 0.78f + 0.22f * Smoothstep(-rock.flatBottom, -rock.flatBottom + 0.5f, q.y);
        light += 0.18f * Smoothstep(0.2f, 0.9f, q.y) * h;
        c = Scale(c, light);
        c.a = coverage;
        return look.Apply(c);
    });
}

void PaintShadow(Canvas& canvas, Vec2 centre, Vec2 radius, float strength)
{
    // At 1.6 radii the shadow is down to 0.4 % of its strength, so the box leaves no visible edge.
    const Rect box{centre.x - radius.x * 1.6f, centre.y - radius.y * 1.6f, centre.x + radius.x * 1.6f,
                   centre.y + radius.y * 1.6f};
    canvas.Paint(box, [&](Vec2 p) {
        const Vec2 q{(p.x - centre.x) / radius.x, (p.y - centre.y) / radius.y};
        // strength is the alpha at the centre; at one radius about 11 % of it is left.
        const float k = std::exp(-2.2f * Dot(q, q)) * strength;
        return Color{0.0f, 0.02f, 0.04f, k};
    });
}

void PaintBranchCoral(Canvas& canvas, const BranchCoral& coral, const Look& look)
{
    // t0 and t1 place the segment between root (0) and tip (1) for the colour blend.
    struct Segment {
        Vec2 a, b;
        float ra, rb, t0, t1;
    };
    std::vector<Segment> segments;
    Random random(coral.seed);
    struct Pending {
        Vec2 start;
        float angle, length, radius, t;
        int depth;
    };
    // A short foot from which three main branches fan out: a bush rather than a tree.
    std::vector<Pending> stack;
    // Angle 0 points up and a positive angle leans left. The three start at -0.9, 0 and 0.9 times
    // the spread.
    for (int i = -1; i <= 1; ++i) {
        stack.push_back(Pending{coral.base, static_cast<float>(i) * coral.spread * 0.9f, coral.height * 0.22f,
                                coral.thickness, 0.0f, coral.depth});
    }
    while (!stack.empty()) {
        // A copy, not a reference: the entry is popped at once, and pushing children may move the
        // whole stack.
        const Pending b = stack.back();
        stack.pop_back();
        // Each branch bends a little on its way.
        Vec2 p = b.start;
        float angle = b.angle;
        const int steps = 3;
        // Each level covers an equal share of the way to the tip: with depth 4 there are five
        // levels of 0.2, and the last ends at 1.
        const float t1 = b.t + 1.0f / static_cast<float>(coral.depth + 1);
        for (int s = 0; s < steps; ++s) {
            angle += random.Range(-0.12f, 0.12f);
            const Vec2 q = p + Vec2{-std::sin(angle), std::cos(angle)} * (b.length / steps);
            const float f0 = static_cast<float>(s) / steps;
            const float f1 = static_cast<float>(s + 1) / steps;
            // A branch loses a quarter of its radius on its way; children start at 0.74 of it, so
            // the joint is almost flush.
            segments.push_back(Segment{p, q, b.radius * (1.0f - 0.25f * f0), b.radius * (1.0f - 0.25f * f1),
                                       b.t + (t1 - b.t) * f0, b.t + (t1 - b.t) * f1});
            p = q;
        }
        // depth counts down to 0, where the branch gets a tip instead of children. Growth is
        // steep: depth 4 gives between 48 and 243 tips.
        if (b.depth > 0) {
            const int children = random.Unit() < 0.3f ? 3 : 2;
            for (int c = 0; c < children; ++c) {
                const float side = children == 2 ? (c == 0 ? -1.0f : 1.0f) : static_cast<float>(c - 1);
                // Two children go to either side, and a third goes between them. Taking away a
                // quarter of the parent's angle bends the bush back towards upright.
                const float childAngle =
                    angle + side * coral.spread * random.Range(0.7f, 1.2f) - angle * 0.25f;
                stack.push_back(Pending{p, childAngle, b.length * random.Range(0.68f, 0.85f),
                                        b.radius * 0.74f, t1, b.depth - 1});
            }
        } else {
            // A rounded, pale growing tip.
            segments.push_back(Segment{p, p, b.radius * 0.8f, b.radius * 0.8f, 1.0f, 1.0f});
        }
    }
    const float aa = canvas.PixelSize();
    // Segments are painted one by one in list order, so later branches cover earlier ones.
    for (const Segment& s : segments) {
        const float pad = std::max(s.ra, s.rb) + 2.0f * aa;
        const Rect box{std::min(s.a.x, s.b.x) - pad, std::min(s.a.y, s.b.y) - pad,
                       std::max(s.a.x, s.b.x) + pad, std::max(s.a.y, s.b.y) + pad};
        const Vec2 axis = Normalised(s.b - s.a);
        canvas.Paint(box, [&](Vec2 p) {
            float t = 0.0f;
            const float d = TaperedCapsuleDistance(p, s.a, s.b, s.ra, s.rb, &t);
            const float coverage = Coverage(d, aa);
            if (coverage <= 0.0f) {
                return Clear();
            }
            const Vec2 centre = s.a + (s.b - s.a) * t;
            const float r = std::max(s.ra + (s.rb - s.ra) * t, 1e-3f);
            const Vec2 rel = p - centre;
            const float across = std::clamp((axis.x * rel.y - axis.y * rel.x) / r, -1.0f, 1.0f);
            const float along = s.t0 + (s.t1 - s.t0) * t;
            Color c = Mix(coral.root, coral.tip, Smoothstep(0.2f, 1.0f, along));
            const float polyps = 0.9f + 0.1f * noise::Gradient(p.x * 0.6f, p.y * 0.6f, coral.seed + 3u);
            // The 0.35 is ambient light, so the side facing away from the sun keeps its colour.
            c = Scale(c, (0.35f + 0.8f * CylinderLight(across, axis)) * polyps);
            c.a = coverage;
            return look.Apply(c);
        });
    }
}

void PaintSeaFan(Canvas& canvas, const SeaFan& fan, const Look& look)
{
    Random random(fan.seed);
    // A flat fan of fine branches that fork outward from a short trunk, with a faint mesh between them.
    const Vec2 hub = fan.base + Vec2{0.0f, fan.height * 0.12f};
    const float aa = canvas.PixelSize();
    // The box reaches past the half width and the rim, because the outline wobbles by up to about
    // 8 %.
    const Rect box{fan.base.x - fan.width * 0.6f, fan.base.y - 4.0f, fan.base.x + fan.width * 0.6f,
                   fan.base.y + fan.height * 1.05f};
    canvas.Paint(box, [&](Vec2 p) {
        const Vec2 rel = p - hub;
        const Vec2 scaled{rel.x / (fan.width * 0.5f), rel.y / (fan.height * 0.88f)};
        const float r = Length(scaled);
        const float outline = 1.0f + OutlineWobble(std::atan2(scaled.y, scaled.x), fan.seed, 0.08f);
        // The hub stands 12 % of the height above the base, so the first test rejects points below
        // the base. Both tests come before the costlier web.
        if (rel.y < -fan.height * 0.12f || r > outline * 1.02f) {
            return Clear();
        }
        // Fades the web in just around the hub's height, leaving the trunk below it free.
        const float inFan =
            Coverage((r - outline) * fan.height * 0.5f, aa * 2.0f) * Smoothstep(-0.05f, 0.12f, scaled.y);
        if (inFan <= 0.0f) {
            return Clear();
        }
        // The mesh between the branches: fine spokes out from the hub crossed by arcs, gently warped, as
        // thin lines of the fan's colour (a lattice, never loose dots).
        const float warp = 0.03f * noise::Gradient(p.x * 0.02f, p.y * 0.02f, fan.seed + 2u);
        const float angle = std::atan2(scaled.x, scaled.y) + warp;
        const float radius = r + warp;
        const float spokes = 40.0f;
        const float arcs = 13.0f;
        // Spokes lie 2.2 / 40 = 0.055 radians apart, using the same 2.2 span over which the
        // branches below are spread.
        const float spokeFrac = angle * spokes / 2.2f;
        const float arcFrac = radius * arcs;
        // The distance to the nearest whole number is a fraction of a gap; multiplying by gap and
        // radius gives canvas units. At the rim of a fan 200 wide, a fraction of 0.2 is 1.1 units.
        const float spokeDistance = std::fabs(spokeFrac - std::round(spokeFrac)) * 2.2f / spokes *
                                    std::max(r, 0.05f) * fan.width * 0.5f;
        const float arcDistance = std::fabs(arcFrac - std::round(arcFrac)) / arcs * fan.height * 0.88f;
        const float line =
            std::max(Coverage(spokeDistance - 0.6f, aa * 1.5f), Coverage(arcDistance - 0.6f, aa * 1.5f));
        // A thin film of 0.08 fills the gaps and lines reach 0.58. The last factor fades the web
        // between 0.85 and 1.02 of the outline.
        const float web = (0.08f + 0.5f * line) * inFan * Smoothstep(1.02f, 0.85f, r / outline);
        Color c = Scale(fan.colour, 0.75f + 0.2f * line);
        c.a = web;
        return look.Apply(c);
    });
    // The branches: rays from the hub that fork twice, thinning towards the rim.
    const int rays = 15;
    for (int i = 0; i < rays; ++i) {
        // Spreads the rays evenly over 2.2 radians: the first starts at -1.1 and the eighth at 0,
        // each with a little jitter.
        const float angle = (static_cast<float>(i) / static_cast<float>(rays - 1) - 0.5f) * 2.2f +
                            random.Range(-0.05f, 0.05f);
        std::vector<Vec2> points;
        std::vector<float> radii;
        const int steps = 10;
        for (int s = 0; s <= steps; ++s) {
            const float f = static_cast<float>(s) / steps;
            // A ray leaves the hub at 60 % of its angle and reaches the full angle at the rim, so
            // it curves outward.
            const float a = angle * (0.6f + 0.4f * f);
            points.push_back(hub +
                             Vec2{-std::sin(a) * fan.width * 0.5f * f, std::cos(a) * fan.height * 0.88f * f} +
                             Vec2{noise::Line(f * 3.0f + static_cast<float>(i), fan.seed) * 6.0f, 0.0f});
            // Thins from 3 at the hub to about 1.3 at the rim.
            radii.push_back(2.6f * (1.0f - 0.65f * f) + 0.4f);
        }
        PaintStroke(canvas, points, radii, [&](float along, float across, Vec2) {
            Color c = Scale(fan.colour,
                            (0.5f + 0.6f * CylinderLight(across, {0.0f, 1.0f})) * (1.0f - 0.2f * along));
            return look.Apply(c);
        });
    }
    // Painted last, so the trunk covers the crowded start of the rays at the hub.
    std::vector<Vec2> trunk{fan.base, hub};
    std::vector<float> trunkRadii{4.5f, 3.2f};
    PaintStroke(canvas, trunk, trunkRadii, [&](float, float across, Vec2) {
        return look.Apply(Scale(fan.colour, 0.45f + 0.5f * CylinderLight(across, {0.0f, 1.0f})));
    });
}

void PaintTubeSponges(Canvas& canvas, const TubeSponges& sponges, const Look& look)
{
    Random random(sponges.seed);
    const float aa = canvas.PixelSize();
    for (int i = 0; i < sponges.count; ++i) {
        // The row is centred on the base: three tubes stand at -1, 0 and 1 times the spacing. A
        // spacing of 1.7 radii is less than a tube's usual width, so neighbours overlap into a
        // cluster.
        const float x =
            sponges.base.x +
            (static_cast<float>(i) - 0.5f * static_cast<float>(sponges.count - 1)) * sponges.radius * 1.7f +
            random.Range(-3.0f, 3.0f);
        const float h = sponges.height * random.Range(0.55f, 1.0f);
        // A positive lean moves the top left, so tubes right of the base tilt back towards the
        // middle: 50 units out adds 0.2 radians.
        const float lean = random.Range(-0.18f, 0.18f) + (x - sponges.base.x) * 0.004f;
        const float radius = sponges.radius * random.Range(0.8f, 1.15f);
        const Vec2 bottom{x, sponges.base.y};
        const Vec2 top = bottom + Vec2{-std::sin(lean) * h, std::cos(lean) * h};
        const Vec2 axis = Normalised(top - bottom);
        const Rect box{std::min(bottom.x, top.x) - radius * 1.5f, bottom.y - radius,
                       std::max(bottom.x, top.x) + radius * 1.5f, top.y + radius};
        // Drawn once per tube, outside the pixel function, so all its pixels share one texture.
        const std::uint32_t seed = random.Seed();
        canvas.Paint(box, [&](Vec2 p) {
            float t = 0.0f;
            const float d = TaperedCapsuleDistance(p, bottom, top, radius * 0.85f, radius, &t);
            const float coverage = Coverage(d, aa);
            if (coverage <= 0.0f) {
                return Clear();
            }
            const Vec2 rel = p - (bottom + (top - bottom) * t);
            const float across = std::clamp((axis.x * rel.y - axis.y * rel.x) / radius, -1.0f, 1.0f);
            float light = 0.3f + 0.8f * CylinderLight(across, axis);
            light *= 0.85f + 0.15f * noise::Fractal(p.x * 0.2f, p.y * 0.2f, 2, seed);
            // The open mouth at the top: a dark ellipse inside a lit rim.
            const Vec2 m{(p.x - top.x) / (radius * 0.75f), (p.y - top.y) / (radius * 0.3f)};
            const float mouth = Length(m);
            // Covers the rounded cap as well as the ellipse's lower half on the tube's front.
            // Light is 35 % inside the mouth and back to full just past its rim.
            if (t > 0.97f || mouth < 1.0f) {
                light *= 0.35f + 0.65f * Smoothstep(0.7f, 1.05f, mouth);
            }
            Color c = Scale(sponges.colour, light);
            c.a = coverage;
            return look.Apply(c);
        });
    }
}

void PaintBlade(Canvas& canvas, const Blade& blade, const Look& look)
{
    std::vector<Vec2> points;
    std::vector<float> radii;
    const int steps = 18;
    for (int s = 0; s <= steps; ++s) {
        const float f = static_cast<float>(s) / steps;
        // The bend grows with the square of the way, so the root still follows the lean: halfway
        // up, a quarter of the bend is reached.
        const float sideways =
            blade.bend * blade.length * f * f + 0.04f * blade.length * noise::Line(f * 2.0f, blade.seed);
        const Vec2 local{sideways, blade.length * f};
        points.push_back(blade.base + Rotated(local, blade.lean));
        // The sine swells the blade to full width at f = 0.31 and is spent by 0.625, after which
        // the cubic factor tapers it. The tip is left with about 4 % of the half width.
        const float w = blade.width * 0.5f * (0.55f + 0.45f * std::sin(kPi * std::min(1.0f, f * 1.6f))) *
                        (1.0f - std::pow(f, 3.0f) * 0.92f);
        // A least radius keeps the tip from vanishing between pixels.
        radii.push_back(std::max(w, 0.35f));
    }
    PaintStroke(canvas, points, radii, [&](float along, float across, Vec2) {
        Color c = Mix(blade.root, blade.tip, Smoothstep(0.0f, 1.0f, along));
        // Light through the blade from behind brightens its middle; the midrib is a thin darker line.
        const float body = 0.78f + 0.3f * (1.0f - across * across);
        // The exponent confines the rib to roughly the middle seventh of the half width on either
        // side.
        const float rib = 1.0f - 0.18f * std::exp(-across * across / 0.02f);
        c = Scale(c, body * rib);
        c.a = blade.alpha * (0.85f + 0.15f * (1.0f - std::fabs(across)));
        return look.Apply(c);
    });
}

void PaintKelp(Canvas& canvas, const Kelp& kelp, const Look& look)
{
    Random random(kelp.seed);
    // The stipe: a thin, slightly wandering stalk.
    std::vector<Vec2> stipe;
    std::vector<float> stipeRadii;
    const int steps = 24;
    for (int s = 0; s <= steps; ++s) {
        const float f = static_cast<float>(s) / steps;
        // Points are evenly spaced in height, which lets the leaves below find theirs from the
        // fraction f alone.
        stipe.push_back(kelp.base + Vec2{30.0f * noise::Line(f * 2.5f, kelp.seed), kelp.height * f});
        stipeRadii.push_back(3.2f - 1.4f * f);
    }
    // Blades hang from the stipe on alternate sides, each with a gas bladder at its root.
    struct Leaf {
        Blade blade;
        Vec2 bladder;
    };
    std::vector<Leaf> leaves;
    int side = random.Unit() < 0.5f ? -1 : 1;
    // Gaps of 0.07 to 0.11 give 8 to 12 leaves. They are collected first and painted after the
    // stipe, so they lie over it.
    for (float f = 0.18f; f < 0.98f; f += random.Range(0.07f, 0.11f)) {
        // Rounds down to a stipe point: f = 0.5 gives point 12. As f stays below 0.98, the index
        // is at most 23 of 24.
        const auto index = static_cast<std::size_t>(f * steps);
        const Vec2 at = stipe[index];
        Blade b;
        b.base = at;
        b.length = kelp.bladeSize * random.Range(70.0f, 110.0f) * (1.1f - 0.3f * f);
        b.width = kelp.bladeSize * random.Range(16.0f, 24.0f);
        b.lean = static_cast<float>(side) * random.Range(0.55f, 1.05f);
        b.bend = static_cast<float>(-side) * random.Range(0.1f, 0.3f);
        b.root = Scale(kelp.blade, 0.8f);
        b.tip = Mix(kelp.blade, Rgb(0.85f, 0.75f, 0.35f), 0.25f + 0.3f * f);
        b.alpha = 0.9f;
        b.seed = random.Seed();
        // The bladder sits 7 units along the blade's own direction, so it follows the lean.
        leaves.push_back(Leaf{b, at + Rotated(Vec2{0.0f, 7.0f}, b.lean)});
        side = -side;
    }
    PaintStroke(canvas, stipe, stipeRadii, [&](float along, float across, Vec2) {
        Color c = Scale(Mix(kelp.stipe, kelp.blade, along * 0.5f),
                        0.45f + 0.6f * CylinderLight(across, {0.0f, 1.0f}));
        return look.Apply(c);
    });
    const float aa = canvas.PixelSize();
    for (const Leaf& leaf : leaves) {
        // Blade first, so that the bladder lies on top of its root.
        PaintBlade(canvas, leaf.blade, look);
        const Vec2 c0 = leaf.bladder;
        canvas.Paint(Rect{c0.x - 7.0f, c0.y - 7.0f, c0.x + 7.0f, c0.y + 7.0f}, [&](Vec2 p) {
            const float d = DiscDistance(p, c0, 4.5f);
            const float coverage = Coverage(d, aa);
            if (coverage <= 0.0f) {
                return Clear();
            }
            // Scaled to a unit disc, the offset gives the x and y of a ball's normal. The limit on
            // z covers soft edge pixels just outside.
            const Vec2 q = (p - c0) * (1.0f / 4.5f);
            const float z = std::sqrt(std::max(0.0f, 1.0f - Dot(q, q)));
            Color c = Scale(Mix(kelp.stipe, kelp.blade, 0.5f), 0.4f + 0.8f * Lit(Normalise({q.x, q.y, z})));
            c.a = coverage;
            return look.Apply(c);
        });
    }
}

void PaintStemPlant(Canvas& canvas, const StemPlant& plant, const Look& look)
{
    Random random(plant.seed);
    std::vector<Vec2> stem;
    std::vector<float> radii;
    const int steps = 16;
    for (int s = 0; s <= steps; ++s) {
        const float f = static_cast<float>(s) / steps;
        // The lean grows with the square of the height, so the stem rises upright and tips over
        // towards the top.
        const Vec2 local{plant.height * (0.08f * noise::Line(f * 2.0f, plant.seed) + plant.lean * f * f),
                         plant.height * f};
        stem.push_back(plant.base + local);
        radii.push_back(1.6f - 0.6f * f);
    }
    PaintStroke(canvas, stem, radii, [&](float along, float, Vec2) {
        return look.Apply(Mix(plant.stem, plant.tipLeaf, along * 0.6f));
    });
    // Pairs of leaves at the nodes, smaller and warmer towards the top.
    const float nodeGap = plant.leafLength * 0.55f;
    // Starting one gap up leaves the foot bare, and a plant no taller than one gap gets no leaves.
    // leafLength must be positive, or h would not advance.
    for (float h = nodeGap; h < plant.height; h += nodeGap * random.Range(0.85f, 1.15f)) {
        const float f = h / plant.height;
        // The limit guarantees a following point for the interpolation: f = 0.99 gives index 15,
        // the last segment.
        const auto index = std::min(static_cast<std::size_t>(f * steps), stem.size() - 2);
        // Blends between two stem points, so the leaf sits on the stem itself: f = 0.47 is 7.52,
        // or 52 % of the way from point 7 to 8.
        const Vec2 at =
            stem[index] + (stem[index + 1] - stem[index]) * (f * steps - static_cast<float>(index));
        // Leaves near the top shrink to about 55 % of their full length, before the random factor.
        const float size = plant.leafLength * (1.0f - 0.45f * f * f) * random.Range(0.85f, 1.1f);
        for (int side = -1; side <= 1; side += 2) {
            Blade leaf;
            leaf.base = at;
            leaf.length = size;
            leaf.width = size * 0.38f;
            // The lean drops from about 1.25 radians low on the stem to 0.75 at the top, so young
            // leaves stand closer to it.
            leaf.lean = static_cast<float>(side) * (1.25f - 0.5f * f) + random.Range(-0.15f, 0.15f);
            leaf.bend = static_cast<float>(-side) * 0.25f;
            leaf.root = plant.leaf;
            leaf.tip = Mix(plant.leaf, plant.tipLeaf, Smoothstep(0.4f, 1.0f, f));
            leaf.alpha = 0.97f;
            leaf.seed = random.Seed();
            // The stem is already painted, so the leaves cover it where they join.
            PaintBlade(canvas, leaf, look);
        }
    }
}
