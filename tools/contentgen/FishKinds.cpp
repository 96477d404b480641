// The default fish kinds. Each is drawn as a side view in units of its length (nose at s = 0, tail tip at
// s = 1): body stations, fins as base and edge lines, and painters for its skin and fins.
#include <cmath>

#include "FishDesign.h"
#include "FishModel.h"
#include "Noise.h"

namespace {

// A smooth line through the control points (Catmull-Rom), `steps` points per span.
std::vector<Vec2> Smooth(const std::vector<Vec2>& c, int steps = 6)
{
    // Each of the n - 1 spans adds `steps` points and the last control point closes the line, so 7
    // control points give 6 * 6 + 1 = 37. The list must hold at least one point, since back() is
    // taken from it at the end.
    std::vector<Vec2> out;
    const std::size_t n = c.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        // The first and last spans have no outer neighbour, so the end point itself stands in for
        // it. The curve then starts and stops exactly at the given ends, where a fin's edge has to
        // come back to the body.
        const Vec2 p0 = c[i == 0 ? 0 : i - 1];
        const Vec2 p1 = c[i];
        const Vec2 p2 = c[i + 1];
        const Vec2 p3 = c[i + 2 < n ? i + 2 : n - 1];
        for (int k = 0; k < steps; ++k) {
            // t stops short of 1, because the next span begins with that very point; going up to 1
            // would put each inner control point into the line twice.
            const float t = static_cast<float>(k) / static_cast<float>(steps);
            const float t2 = t * t;
            const float t3 = t2 * t;
            // At t = 0 only p1 * 2 * 0.5 is left, so the curve runs through the control points
            // themselves. Between them it may swing a little past the straight connection, which
            // matters when an edge point is set close to the body.
            out.push_back((p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
                           (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
                          0.5f);
        }
    }
    out.push_back(c.back());
    return out;
}

// The body's top (or bottom) edge from s0 to s1, sunk `inset` of the half height into the body, so that the
// fin grows out of the skin without a gap.
std::vector<Vec2> BodyLine(const FishDesign& d, float s0, float s1, bool top, float inset = 0.3f)
{
    std::vector<Vec2> line;
    // Eleven samples, both ends included, so that the base follows the curve of the body and not a
    // chord across it.
    for (int i = 0; i <= 10; ++i) {
        const float s = s0 + (s1 - s0) * static_cast<float>(i) / 10.0f;
        // The outline comes from the design being built, so a kind has to fill `body` before it
        // asks for the base line of a fin.
        const BodyStation b = BodyAt(d, s);
        // h is half the full height of the body here, not the height above z = 0. With top 0.2 and
        // bottom -0.16 it is 0.18, and the default inset puts a top line at 0.2 - 0.3 * 0.18 =
        // 0.146.
        const float h = 0.5f * (b.top - b.bottom);
        line.push_back({s, top ? b.top - inset * h : b.bottom + inset * h});
    }
    return line;
}

// Builds a fin that lies in the side view. The base is taken as it comes, but the edge is given as
// a few control points and smoothed here. Both must run the same way, as `along` counts from the
// first point of each; the paired fields keep their defaults.
FinDesign Median(FinKind kind, std::vector<Vec2> base, const std::vector<Vec2>& edge, int columns = 10,
                 int rows = 4)
{
    FinDesign f;
    f.kind = kind;
    f.base = std::move(base);
    f.edge = Smooth(edge);
    f.columns = columns;
    f.rows = rows;
    return f;
}

// The tail fin: its base stands across the end of the body; the edge runs from the upper lobe's tip to the
// lower one's.
FinDesign Caudal(const FishDesign& d, const std::vector<Vec2>& edge, int columns = 12, int rows = 6)
{
    // The base stands 0.035 before the body's end, inside the skin, so no gap opens where the tail
    // starts. Both bodyEnd and the body stations must be set by the time this is called.
    const float s = d.bodyEnd - 0.035f;
    const BodyStation b = BodyAt(d, s);
    const float zc = 0.5f * (b.top + b.bottom);
    // Only three quarters of the body's half height, so the corners of the base stay below the
    // skin. For top 0.07 and bottom -0.065 that is 0.0675 * 0.75, about 0.051 either side of the
    // middle.
    const float h = 0.5f * (b.top - b.bottom) * 0.75f;
    // The base goes from top to bottom, so the edge lists must start at the upper lobe as well. In
    // the painters `along` is therefore 0 at the top of the tail and 1 at the bottom.
    return Median(FinKind::Caudal, {{s, zc + h}, {s, zc - h}}, edge, columns, rows);
}

// Builds one fin in a plane of its own: the base is centred on the origin along x, and the edge
// lists grow outward along y, starting and ending at the base's ends. The grid is fixed at 6 by 4
// cells; a kind with long, thin fins overwrites it after adding the fin.
FinDesign Paired(FinKind kind, Vec2 attach, float halfBase, const std::vector<Vec2>& edge, float spread,
                 float droop, float beat)
{
    FinDesign f;
    f.kind = kind;
    f.base = {{-halfBase, 0.0f}, {halfBase, 0.0f}};
    f.edge = Smooth(edge);
    f.columns = 6;
    f.rows = 4;
    f.attach = attach;
    f.spread = spread;
    f.droop = droop;
    f.beat = beat;
    return f;
}

// Fractal noise with its third argument fixed at 3 for all painters. They treat the result as
// lying around zero, roughly -1 to 1, which is why it is often used as 0.5 + 0.5 * Fbm. Different
// seeds keep the patterns of different kinds and layers unrelated.
float Fbm(float x, float y, std::uint32_t seed)
{
    return noise::Fractal(x, y, 3, seed);
}

// Fin rays: fine, slightly darker and denser lines running out from the base.
float Rays(const FinPoint& p, float count)
{
    // d is largest, 0.5, where f is a whole number, and 0 halfway between. With 12 rays a line
    // lies at along = 0, 1/12, 2/12 and so on; at f = 3.25 d is 0.25, below 0.28, and the result
    // is 0.
    const float f = p.along * count;
    const float d = std::fabs(f - std::floor(f) - 0.5f);
    return Smoothstep(0.28f, 0.5f, d);
}

// The common ground of most fin painters: a colour darkened along the rays, with an opacity that
// depends on the distance from the base. With opacity 0.85, the alpha between two rays goes from
// 0.85 * 0.8 = 0.68 at the base to 0.85 * 0.55 * 0.8 = 0.374 at the edge.
Color FinMembrane(const FinPoint& p, Color colour, float opacity, float rayCount, float rayDarken = 0.25f)
{
    const float ray = Rays(p, rayCount);
    Color c = Scale(colour, 1.0f - rayDarken * ray);
    // Thick and nearly opaque at the base, thinning to a clear edge.
    c.a = opacity * (0.55f + 0.45f * (1.0f - p.out)) * (0.8f + 0.2f * ray);
    return c;
}

// --- the kinds ----------------------------------------------------------------------------------------

FishDesign Clownfish()
{
    FishDesign d;
    d.name = "Clownfish";
    d.length = 12.0f;
    d.bodyEnd = 0.8f;
    // Each station is s, top, bottom, half width. They run in order from the nose, and the last
    // one lies at bodyEnd, where the tail fin takes over; moving one means moving the other.
    d.body = {{0.0f, 0.05f, -0.04f, 0.05f},  {0.12f, 0.15f, -0.12f, 0.1f},  {0.3f, 0.2f, -0.16f, 0.115f},
              {0.5f, 0.17f, -0.14f, 0.095f}, {0.68f, 0.09f, -0.08f, 0.05f}, {0.8f, 0.07f, -0.065f, 0.03f}};
    d.eyeS = 0.095f;
    d.eyeZ = 0.055f;
    d.eyeRadius = 0.032f;
    d.iris = Hex(0xE07A1A);
    d.spineBones = 5;
    d.tailBones = 1;
    // Filled by position in the order of SwimStyle: wavelength 1.1, sway 0.02 at the nose and
    // 0.075 at the tail, slip 0.8, one wave per cycle, a turn bend of 0.85. A field inserted into
    // the struct would shift these values in every kind.
    d.swim = {1.1f, 0.02f, 0.075f, 0.8f, 1, 0.85f};
    // The dip to 0.24 at s = 0.44 between two humps gives the dorsal its notch.
    d.fins.push_back(Median(FinKind::Dorsal, BodyLine(d, 0.24f, 0.7f, true),
                            {{0.24f, 0.19f},
                             {0.3f, 0.29f},
                             {0.38f, 0.3f},
                             {0.44f, 0.24f},
                             {0.5f, 0.28f},
                             {0.6f, 0.27f},
                             {0.7f, 0.12f}}));
    d.fins.push_back(Median(FinKind::Anal, BodyLine(d, 0.5f, 0.7f, false),
                            {{0.5f, -0.15f}, {0.56f, -0.25f}, {0.64f, -0.24f}, {0.7f, -0.1f}}));
    // The edge reaches s = 1 in its middle, which gives a rounded tail. Some point of the tail has
    // to touch 1, because lengths are measured to its tip.
    d.fins.push_back(Caudal(d, {{0.82f, 0.07f},
                                {0.92f, 0.15f},
                                {0.99f, 0.1f},
                                {1.0f, 0.0f},
                                {0.99f, -0.1f},
                                {0.92f, -0.15f},
                                {0.82f, -0.07f}}));
    d.fins.push_back(Paired(FinKind::Pectoral, {0.24f, -0.02f}, 0.03f,
                            {{-0.03f, 0.0f}, {-0.03f, 0.06f}, {0.0f, 0.11f}, {0.03f, 0.09f}, {0.03f, 0.0f}},
                            0.8f, 0.2f, 0.55f));
    d.fins.push_back(
        Paired(FinKind::Pelvic, {0.3f, -0.14f}, 0.025f,
               {{-0.025f, 0.0f}, {-0.03f, 0.05f}, {-0.01f, 0.09f}, {0.02f, 0.04f}, {0.025f, 0.0f}}, 0.35f,
               0.5f, 0.2f));
    // Kept in a constant and captured by value, since both painters need it and go on living in
    // the returned design after this function has ended.
    const Color orange = Hex(0xF26A0C);
    d.skin = [orange](const SkinPoint& p) {
        // The edges of the step are given high first, so it rises toward the belly: no change
        // above around = 0.4, and 60% of the paler orange from -0.8 down.
        Color c = Mix(orange, Hex(0xF7A040), Smoothstep(0.4f, -0.8f, p.around) * 0.6f);
        c = Scale(c, 0.95f + 0.08f * Fbm(p.s * 20.0f, p.z * 20.0f, 11u));
        // Three white bands edged in black: behind the eye, across the middle (bulging forward), at the tail.
        struct Band {
            float s, width, bulge;
        };
        // Static, so the table is not set up again for every skin point that is painted.
        static const Band kBands[3] = {
            {0.19f, 0.028f, -0.02f}, {0.46f, 0.036f, -0.045f}, {0.765f, 0.02f, 0.0f}};
        for (const Band& b : kBands) {
            // 1 - around² is 1 on the flank and 0 on the back and belly lines, so the bulge moves
            // the band only on the sides. The middle band sits at 0.46 on the back and at 0.46 -
            // 0.045 = 0.415 on the flank, nearer the nose. The noise makes its course slightly
            // uneven.
            const float centre =
                b.s + b.bulge * (1.0f - p.around * p.around) + 0.006f * noise::Line(p.z * 30.0f, 5u);
            const float dist = std::fabs(p.s - centre);
            // For the middle band, white is full up to 0.032 from the centre and gone at 0.040,
            // while black is full up to 0.044 and gone at 0.050. What is left of the black outside
            // the white is the thin outline.
            const float white = Smoothstep(b.width + 0.004f, b.width - 0.004f, dist);
            const float black = Smoothstep(b.width + 0.014f, b.width + 0.008f, dist);
            // Black is held back where white covers the skin, then white goes on top. Where the
            // two meet, the soft edge blends straight from one into the other.
            c = Mix(c, Hex(0x111111), black * (1.0f - white));
            c = Mix(c, Hex(0xF8F8F4), white);
        }
        return c;
    };
    d.fin = [orange](const FinPoint& p) {
        Color c = FinMembrane(p, orange, 0.85f, 12.0f, 0.15f);
        // The dark margin starts further out on the pectorals, at 0.85 instead of 0.7, leaving
        // more orange on these small fins.
        const float margin = p.kind == FinKind::Pectoral ? 0.85f : 0.7f;
        c = Mix(c, Hex(0x101010), Smoothstep(margin, margin + 0.1f, p.out));
        // The pale rim comes after the black margin and lies over its outermost part, so the order
        // of the two mixes matters.
        if (p.kind == FinKind::Caudal || p.kind == FinKind::Dorsal) {
            c = Mix(c, Hex(0xF5F5F0), Smoothstep(0.93f, 0.98f, p.out) * 0.8f);
        }
        return c;
    };
    return d;
}

FishDesign Angelfish()
{
    FishDesign d;
    d.name = "Angelfish";
    d.length = 16.0f;
    d.bodyEnd = 0.72f;
    // A deep, round disc of a body, which the sails continue rather than outgrow: seen at an angle the fish
    // still reads as its body with fins, not as a kite of sails around a small body.
    d.body = {
        {0.0f, 0.07f, -0.03f, 0.035f},  {0.06f, 0.16f, -0.11f, 0.05f},   {0.12f, 0.24f, -0.2f, 0.06f},
        {0.18f, 0.3f, -0.265f, 0.066f}, {0.25f, 0.335f, -0.305f, 0.07f}, {0.32f, 0.345f, -0.315f, 0.07f},
        {0.39f, 0.33f, -0.3f, 0.066f},  {0.46f, 0.29f, -0.265f, 0.058f}, {0.53f, 0.225f, -0.205f, 0.048f},
        {0.6f, 0.15f, -0.135f, 0.036f}, {0.66f, 0.09f, -0.08f, 0.026f},  {0.72f, 0.06f, -0.055f, 0.02f}};
    d.eyeS = 0.085f;
    d.eyeZ = 0.04f;
    d.eyeRadius = 0.03f;
    d.iris = Hex(0xB8231A);
    d.spineBones = 5;
    d.tailBones = 2;
    d.swim = {1.3f, 0.012f, 0.055f, 0.85f, 1, 0.7f};
    // Sails above and below that sweep back from the disc to tips above the tail, long streamers on the tail
    // and thread-like pelvic fins.
    d.fins.push_back(Median(FinKind::Dorsal, BodyLine(d, 0.22f, 0.64f, true),
                            {{0.22f, 0.36f},
                             {0.34f, 0.48f},
                             {0.5f, 0.57f},
                             {0.66f, 0.62f},
                             {0.8f, 0.6f},
                             {0.76f, 0.44f},
                             {0.7f, 0.24f},
                             {0.65f, 0.08f}},
                            12, 6));
    // The edge runs back to s = 0.79 although the base ends at 0.64, then returns to the body.
    // That is what sweeps the sail backward; the last point has to come back near the base's end,
    // or the rear of the fin would be torn away from the body.
    d.fins.push_back(Median(FinKind::Anal, BodyLine(d, 0.26f, 0.64f, false),
                            {{0.26f, -0.34f},
                             {0.38f, -0.46f},
                             {0.52f, -0.55f},
                             {0.67f, -0.6f},
                             {0.79f, -0.58f},
                             {0.75f, -0.42f},
                             {0.7f, -0.22f},
                             {0.65f, -0.07f}},
                            12, 6));
    // The lobes reach s = 1 while the middle stays near 0.9, which makes the fork with its long
    // points.
    d.fins.push_back(Caudal(d,
                            {{0.74f, 0.06f},
                             {0.86f, 0.15f},
                             {1.0f, 0.2f},
                             {0.9f, 0.06f},
                             {0.91f, -0.06f},
                             {1.0f, -0.2f},
                             {0.86f, -0.15f},
                             {0.74f, -0.06f}},
                            14, 6));
    d.fins.push_back(
        Paired(FinKind::Pectoral, {0.22f, -0.02f}, 0.025f,
               {{-0.025f, 0.0f}, {-0.025f, 0.05f}, {0.0f, 0.09f}, {0.02f, 0.07f}, {0.025f, 0.0f}}, 0.7f,
               0.15f, 0.5f));
    d.fins.push_back(
        Paired(FinKind::Pelvic, {0.2f, -0.22f}, 0.012f,
               {{-0.012f, 0.0f}, {-0.012f, 0.14f}, {-0.004f, 0.29f}, {0.002f, 0.3f}, {0.012f, 0.0f}}, 0.12f,
               0.35f, 0.12f));
    // These fins are 0.3 long on a base of only 0.024, so the grid of Paired is turned round: many
    // rows to let the thread bend along its length, few columns across. back() means the fin just
    // added, so this must directly follow its push_back.
    d.fins.back().rows = 8;
    d.fins.back().columns = 3;
    d.skin = [](const SkinPoint& p) {
        Color c = Mix(Hex(0xD9DCD2), Hex(0xBFC3B5), Smoothstep(-0.2f, 0.9f, p.around));
        c = Mix(c, Hex(0xE8E0C0), 0.25f * Smoothstep(0.2f, 0.9f, p.around));
        c = Scale(c, 0.96f + 0.06f * Fbm(p.s * 30.0f, p.z * 30.0f, 21u));
        // Black bars: through the eye, from the dorsal's front down through the body, and at the tail root.
        const float bars[3][3] = {{0.085f, 0.022f, 0.0f}, {0.36f, 0.04f, 0.06f}, {0.64f, 0.03f, 0.04f}};
        for (const auto& b : bars) {
            // A bar is its place at z = 0, its half width and its slant. The middle bar lies at
            // 0.36 on the middle line and at 0.36 + 0.06 * 0.3 = 0.378 at z = 0.3, so it leans
            // back toward the top.
            const float centre = b[0] + b[2] * (p.z);
            // The noise is added to the distance and not to the centre: it makes the bar thicker
            // and thinner in places, without bending it.
            const float dist = std::fabs(p.s - centre) + 0.004f * noise::Line(p.z * 40.0f, 8u);
            // The middle bar is full up to 0.036 from its centre and gone at 0.048. The factor
            // 0.92 lets a little of the silver through, so the bars are not flat black.
            c = Mix(c, Hex(0x1B1B1E), 0.92f * Smoothstep(b[1] + 0.008f, b[1] - 0.004f, dist));
        }
        return c;
    };
    d.fin = [](const FinPoint& p) {
        Color c = FinMembrane(p, Hex(0xD0D4CC), 0.74f, 20.0f, 0.12f);
        if (p.kind == FinKind::Dorsal || p.kind == FinKind::Anal) {
            // The sails are silver and nearly opaque where they leave the body, so they read as its
            // continuation, and clear towards their edges.
            c = Mix(c, Hex(0xD9DCD2), 0.6f * Smoothstep(0.6f, 0.1f, p.out));
            // A lower limit for the opacity, not a replacement. At the base the membrane alone
            // gives 0.74 * 0.8 = 0.592 between the rays, and this lifts it to 0.92; from out = 0.6
            // on the term is 0 and the membrane's own alpha counts.
            c.a = std::max(c.a, 0.92f * Smoothstep(0.6f, 0.15f, p.out));
            // The body's middle and tail-root bars carry on into the sails from where they meet the body's
            // edge (about 0.3 above and below its middle line), bending back along the sweep.
            const float sweep = 0.15f * std::max(std::fabs(p.p.y) - 0.3f, 0.0f);
            // The 0.36 and 0.06 repeat the middle bar of the skin painter, and 0.64 its rear bar,
            // so that the bars meet at the body's edge; change them together. On the dorsal at
            // height 0.5 the middle bar lies at 0.36 + 0.03 + 0.03 = 0.42. max joins both bars
            // into one mask.
            const float bar =
                std::max(Smoothstep(0.07f, 0.03f, std::fabs(p.p.x - 0.36f - 0.06f * p.p.y - sweep)),
                         Smoothstep(0.05f, 0.02f, std::fabs(p.p.x - 0.64f - 0.12f * std::fabs(p.p.y))));
            c = Mix(c, Hex(0x1E1E22), 0.8f * bar);
            // The bars reach further out than the opaque root of the sail, so they need a lower
            // limit of their own, or they would fade with the membrane.
            c.a = std::max(c.a, 0.75f * bar);
            c = Mix(c, Hex(0x2A2A2E), 0.65f * Smoothstep(0.55f, 0.95f, p.along));
        }
        // A dark patch at the root of the tail. The product of the two steps limits it both ways:
        // near the base, and around the middle ray at along = 0.5.
        if (p.kind == FinKind::Caudal) {
            c = Mix(c, Hex(0x303034),
                    0.6f * Smoothstep(0.45f, 0.2f, p.out) *
                        Smoothstep(0.3f, 0.1f, std::fabs(p.along - 0.5f)));
        }
        // The threads get one opacity over their whole length instead of the membrane's fall
        // toward the edge, which would make their tips vanish.
        if (p.kind == FinKind::Pelvic) {
            c = Mix(c, Hex(0xECECE4), 0.6f);
            c.a = 0.7f;
        }
        return c;
    };
    return d;
}

FishDesign NeonTetra()
{
    FishDesign d;
    d.name = "NeonTetra";
    d.length = 7.0f;
    d.bodyEnd = 0.8f;
    d.body = {{0.0f, 0.035f, -0.03f, 0.035f},  {0.1f, 0.09f, -0.085f, 0.065f},
              {0.3f, 0.12f, -0.11f, 0.075f},   {0.55f, 0.09f, -0.09f, 0.06f},
              {0.72f, 0.042f, -0.042f, 0.03f}, {0.8f, 0.035f, -0.035f, 0.02f}};
    d.eyeS = 0.085f;
    d.eyeZ = 0.02f;
    d.eyeRadius = 0.042f;
    d.iris = Hex(0x7FD0E8);
    d.spineBones = 5;
    d.tailBones = 1;
    // Two waves per animation cycle instead of one: a small fish with a quick beat.
    d.swim = {0.95f, 0.018f, 0.1f, 0.75f, 2, 1.0f};
    d.fins.push_back(Median(FinKind::Dorsal, BodyLine(d, 0.42f, 0.55f, true),
                            {{0.43f, 0.12f}, {0.46f, 0.21f}, {0.52f, 0.19f}, {0.56f, 0.08f}}, 6, 3));
    d.fins.push_back(Median(FinKind::Anal, BodyLine(d, 0.52f, 0.72f, false),
                            {{0.52f, -0.1f}, {0.55f, -0.17f}, {0.66f, -0.13f}, {0.73f, -0.05f}}, 8, 3));
    d.fins.push_back(Caudal(d, {{0.8f, 0.045f},
                                {0.9f, 0.1f},
                                {1.0f, 0.12f},
                                {0.92f, 0.0f},
                                {1.0f, -0.12f},
                                {0.9f, -0.1f},
                                {0.8f, -0.045f}}));
    d.fins.push_back(
        Paired(FinKind::Pectoral, {0.2f, -0.04f}, 0.018f,
               {{-0.018f, 0.0f}, {-0.018f, 0.05f}, {0.0f, 0.08f}, {0.015f, 0.06f}, {0.018f, 0.0f}}, 0.6f,
               0.3f, 0.35f));
    d.fins.push_back(Paired(FinKind::Pelvic, {0.4f, -0.1f}, 0.015f,
                            {{-0.015f, 0.0f}, {-0.015f, 0.04f}, {0.0f, 0.07f}, {0.015f, 0.0f}}, 0.3f, 0.5f,
                            0.15f));
    d.skin = [](const SkinPoint& p) {
        // Olive back, a glowing blue-green stripe from the eye to the tail, red below it on the rear half,
        // silver-white belly in front.
        Color c = Mix(Hex(0xE9ECEB), Hex(0x8C8A62), Smoothstep(0.55f, 0.9f, p.height));
        // The stripe is placed by height within the body, not by z, so it follows the outline as
        // the body narrows toward the tail. The sine lets it rise and fall by 0.02.
        const float stripeCentre = 0.66f + 0.02f * std::sin(p.s * 9.0f);
        // Three steps multiplied: across, the stripe is full up to 0.06 from its centre and gone
        // at 0.13; along, it fades in between s = 0.08 and 0.13 and out between 0.72 and 0.8.
        const float stripe = Smoothstep(0.13f, 0.06f, std::fabs(p.height - stripeCentre)) *
                             Smoothstep(0.08f, 0.13f, p.s) * Smoothstep(0.8f, 0.72f, p.s);
        const float shimmer = 0.5f + 0.5f * Fbm(p.s * 40.0f, p.z * 40.0f, 31u);
        c = Mix(c, Mix(Hex(0x10A8E8), Hex(0x3FF0E0), shimmer), stripe);
        // The red has a soft border on each side: it begins between s = 0.4 and 0.47, ends upward
        // between heights 0.5 and 0.56, and leaves the lowest part of the belly pale.
        const float red = Smoothstep(0.4f, 0.47f, p.s) * Smoothstep(0.56f, 0.5f, p.height) *
                          Smoothstep(0.05f, 0.2f, p.height);
        // The lower fringe of the stripe reaches down to a height of about 0.53, into the upper
        // fade of the red. Taking the stripe's share off keeps the red from muddying the blue
        // there.
        c = Mix(c, Hex(0xE0202C), red * (1.0f - stripe));
        return c;
    };
    d.fin = [](const FinPoint& p) {
        Color c = FinMembrane(p, Hex(0xE8ECEA), 0.3f, 10.0f, 0.2f);
        if (p.kind == FinKind::Anal) {
            // Only the front of the anal fin, where `along` is below 0.3, turns white. Its alpha
            // is raised with it, because the membrane of this kind stays at 0.3 or less and the
            // white would hardly show.
            c = Mix(c, Hex(0xFFFFFF), 0.7f * Smoothstep(0.3f, 0.0f, p.along));
            c.a = std::max(c.a, 0.5f * Smoothstep(0.3f, 0.0f, p.along));
        }
        return c;
    };
    return d;
}

FishDesign Goldfish()
{
    FishDesign d;
    d.name = "Goldfish";
    d.length = 16.0f;
    d.bodyEnd = 0.7f;
    d.body = {{0.0f, 0.06f, -0.05f, 0.06f},  {0.1f, 0.16f, -0.14f, 0.12f},   {0.3f, 0.23f, -0.2f, 0.15f},
              {0.48f, 0.19f, -0.17f, 0.12f}, {0.62f, 0.09f, -0.085f, 0.06f}, {0.7f, 0.065f, -0.06f, 0.035f}};
    d.eyeS = 0.09f;
    d.eyeZ = 0.045f;
    d.eyeRadius = 0.03f;
    d.iris = Hex(0xD9A640);
    d.spineBones = 5;
    d.tailBones = 2;
    // The tail has two bones and the body five, so the long tail fin can bend in itself and trail
    // behind the body's wave.
    d.swim = {1.1f, 0.015f, 0.09f, 0.8f, 1, 0.9f};
    d.fins.push_back(Median(FinKind::Dorsal, BodyLine(d, 0.26f, 0.58f, true),
                            {{0.26f, 0.22f}, {0.31f, 0.36f}, {0.42f, 0.34f}, {0.55f, 0.2f}, {0.59f, 0.09f}}));
    d.fins.push_back(Median(FinKind::Anal, BodyLine(d, 0.5f, 0.62f, false),
                            {{0.5f, -0.17f}, {0.54f, -0.27f}, {0.62f, -0.22f}, {0.64f, -0.08f}}, 6, 4));
    // A long, flowing forked tail.
    d.fins.push_back(Caudal(d,
                            {{0.72f, 0.06f},
                             {0.84f, 0.2f},
                             {0.97f, 0.3f},
                             {1.0f, 0.24f},
                             {0.9f, 0.08f},
                             {0.88f, 0.0f},
                             {0.9f, -0.08f},
                             {1.0f, -0.24f},
                             {0.97f, -0.3f},
                             {0.84f, -0.2f},
                             {0.72f, -0.06f}},
                            16, 7));
    d.fins.push_back(Paired(FinKind::Pectoral, {0.2f, -0.07f}, 0.03f,
                            {{-0.03f, 0.0f}, {-0.03f, 0.06f}, {0.0f, 0.11f}, {0.03f, 0.08f}, {0.03f, 0.0f}},
                            0.7f, 0.35f, 0.4f));
    d.fins.push_back(Paired(FinKind::Pelvic, {0.36f, -0.18f}, 0.025f,
                            {{-0.025f, 0.0f}, {-0.025f, 0.06f}, {0.0f, 0.1f}, {0.025f, 0.0f}}, 0.3f, 0.5f,
                            0.2f));
    d.skin = [](const SkinPoint& p) {
        // Coarse noise that moves the border between the belly and back colours up and down, so
        // that it looks like patches and not like a straight line along the flank.
        const float n = Fbm(p.s * 8.0f, p.z * 8.0f, 41u);
        Color c = Mix(Hex(0xF4C060), Hex(0xE8701A), Smoothstep(-0.6f, 0.6f, p.around + 0.3f * n));
        c = Mix(c, Hex(0xC8401A), 0.35f * Smoothstep(0.4f, 0.95f, p.around));
        c = Mix(c, Hex(0xFFE7B0), 0.5f * Smoothstep(-0.5f, -0.95f, p.around));
        // A second, much finer noise with its own seed varies only the brightness, which gives the
        // skin some grain without changing the hue.
        return Scale(c, 0.95f + 0.07f * Fbm(p.s * 45.0f, p.z * 45.0f, 42u));
    };
    d.fin = [](const FinPoint& p) {
        Color c = FinMembrane(p, Mix(Hex(0xF07A1A), Hex(0xF8B060), p.out), 0.85f, 18.0f, 0.18f);
        // This comes on top of the thinning in FinMembrane. At the edge, on a ray, the alpha is
        // 0.85 * 0.55 * 0.7, about 0.33, so the veil ends nearly transparent.
        c.a *= 1.0f - 0.3f * p.out;
        return c;
    };
    return d;
}

FishDesign Discus()
{
    FishDesign d;
    d.name = "Discus";
    d.length = 16.0f;
    d.bodyEnd = 0.82f;
    d.body = {{0.0f, 0.08f, -0.04f, 0.04f},  {0.08f, 0.24f, -0.2f, 0.065f}, {0.25f, 0.4f, -0.37f, 0.075f},
              {0.42f, 0.41f, -0.38f, 0.07f}, {0.6f, 0.3f, -0.28f, 0.055f},  {0.75f, 0.12f, -0.11f, 0.03f},
              {0.82f, 0.06f, -0.06f, 0.02f}};
    d.eyeS = 0.085f;
    d.eyeZ = 0.07f;
    d.eyeRadius = 0.026f;
    d.iris = Hex(0xE0301E);
    d.spineBones = 5;
    d.tailBones = 1;
    // The smallest tail sway and turn bend of all the kinds: a stiff disc that hardly winds as it
    // swims.
    d.swim = {1.3f, 0.01f, 0.05f, 0.85f, 1, 0.6f};
    // Low fins fringing the disc above and below.
    d.fins.push_back(
        Median(FinKind::Dorsal, BodyLine(d, 0.2f, 0.78f, true, 0.15f),
               {{0.2f, 0.42f}, {0.32f, 0.5f}, {0.48f, 0.49f}, {0.64f, 0.4f}, {0.74f, 0.24f}, {0.79f, 0.08f}},
               14, 3));
    // Half the usual inset, for the dorsal as well. The body is so deep that 0.3 would bury too
    // much of these low fins: at s = 0.25 the half height is 0.385, so the base sinks 0.058
    // instead of 0.116.
    d.fins.push_back(Median(
        FinKind::Anal, BodyLine(d, 0.25f, 0.78f, false, 0.15f),
        {{0.25f, -0.42f}, {0.4f, -0.48f}, {0.55f, -0.44f}, {0.68f, -0.33f}, {0.75f, -0.2f}, {0.79f, -0.08f}},
        14, 3));
    d.fins.push_back(Caudal(d, {{0.84f, 0.06f},
                                {0.93f, 0.12f},
                                {1.0f, 0.1f},
                                {0.99f, 0.0f},
                                {1.0f, -0.1f},
                                {0.93f, -0.12f},
                                {0.84f, -0.06f}}));
    d.fins.push_back(
        Paired(FinKind::Pectoral, {0.2f, -0.02f}, 0.025f,
               {{-0.025f, 0.0f}, {-0.025f, 0.05f}, {0.0f, 0.09f}, {0.02f, 0.07f}, {0.025f, 0.0f}}, 0.7f,
               0.15f, 0.55f));
    d.fins.push_back(Paired(FinKind::Pelvic, {0.18f, -0.28f}, 0.015f,
                            {{-0.015f, 0.0f}, {-0.015f, 0.07f}, {0.0f, 0.12f}, {0.015f, 0.0f}}, 0.2f, 0.4f,
                            0.15f));
    d.skin = [](const SkinPoint& p) {
        // Turquoise with wavy red-brown lines along the body, nine faint dark bars, a warm face.
        Color c = Mix(Hex(0x1FA8C8), Hex(0x58D8D0), 0.5f + 0.5f * Fbm(p.s * 6.0f, p.z * 6.0f, 51u));
        // One line per whole step of `wave`, so the lines are 1/14, about 0.07, apart in height.
        // The sine and the noise shift them by a fraction of that spacing, which bends them
        // without changing their number much.
        const float wave = p.z * 14.0f + 0.25f * std::sin(p.s * 20.0f + p.z * 5.0f) +
                           0.3f * Fbm(p.s * 6.0f, p.z * 6.0f, 52u);
        // The distance is measured from the middle of each step: full colour up to 0.22, none from
        // 0.34 on.
        const float line = Smoothstep(0.34f, 0.22f, std::fabs(wave - std::floor(wave) - 0.5f));
        c = Mix(c, Hex(0xC8501E), 0.9f * line * Smoothstep(0.1f, 0.2f, p.s));
        // The cosine peaks every 0.82 / 9, about 0.091 of the length; 0.82 is this kind's bodyEnd,
        // so the bars must be adjusted if that changes. Only the top of each peak, above 0.8,
        // darkens the skin, and the step along s keeps the head clear of them.
        const float bar = 0.5f + 0.5f * std::cos(p.s * 6.2832f * 9.0f / 0.82f);
        c = Scale(c, 1.0f - 0.1f * Smoothstep(0.8f, 1.0f, bar) * Smoothstep(0.08f, 0.2f, p.s));
        c = Mix(c, Hex(0xC86432), 0.5f * Smoothstep(0.14f, 0.05f, p.s));
        return c;
    };
    d.fin = [](const FinPoint& p) {
        Color c = FinMembrane(p, Mix(Hex(0x2EAAA0), Hex(0xC0502A), 0.4f), 0.75f, 26.0f, 0.12f);
        if (p.kind == FinKind::Dorsal || p.kind == FinKind::Anal) {
            // The same spacing of 14 as on the skin, measured in the side view, carries the lines
            // on into the fins. The noise is left out here, so they run on in the same manner but
            // do not match exactly at the join.
            const float wave = p.p.y * 14.0f + 0.25f * std::sin(p.p.x * 20.0f);
            c = Mix(c, Hex(0xC8501E),
                    0.7f * Smoothstep(0.34f, 0.22f, std::fabs(wave - std::floor(wave) - 0.5f)));
            // The dark rim is mixed in after the lines, so that it covers their outer ends.
            c = Mix(c, Hex(0x1A1A18), 0.7f * Smoothstep(0.6f, 0.9f, p.out));
        }
        if (p.kind == FinKind::Pelvic) {
            c = Mix(c, Hex(0xE04020), 0.6f);
        }
        return c;
    };
    return d;
}

FishDesign ZebraDanio()
{
    FishDesign d;
    d.name = "ZebraDanio";
    d.length = 8.0f;
    d.bodyEnd = 0.8f;
    d.body = {{0.0f, 0.03f, -0.035f, 0.035f},
              {0.1f, 0.075f, -0.075f, 0.06f},
              {0.35f, 0.1f, -0.1f, 0.07f},
              {0.6f, 0.07f, -0.07f, 0.045f},
              {0.8f, 0.034f, -0.034f, 0.02f}};
    d.eyeS = 0.075f;
    d.eyeZ = 0.015f;
    d.eyeRadius = 0.032f;
    d.iris = Hex(0xC8C0A0);
    d.spineBones = 6;
    d.tailBones = 1;
    d.swim = {0.9f, 0.02f, 0.11f, 0.75f, 2, 1.0f};
    d.fins.push_back(Median(FinKind::Dorsal, BodyLine(d, 0.48f, 0.62f, true),
                            {{0.48f, 0.1f}, {0.52f, 0.17f}, {0.6f, 0.14f}, {0.63f, 0.06f}}, 6, 3));
    d.fins.push_back(Median(FinKind::Anal, BodyLine(d, 0.5f, 0.7f, false),
                            {{0.5f, -0.1f}, {0.54f, -0.17f}, {0.66f, -0.13f}, {0.71f, -0.05f}}, 8, 3));
    d.fins.push_back(Caudal(d, {{0.8f, 0.045f},
                                {0.9f, 0.1f},
                                {1.0f, 0.13f},
                                {0.9f, 0.0f},
                                {1.0f, -0.13f},
                                {0.9f, -0.1f},
                                {0.8f, -0.045f}}));
    d.fins.push_back(
        Paired(FinKind::Pectoral, {0.17f, -0.04f}, 0.016f,
               {{-0.016f, 0.0f}, {-0.016f, 0.05f}, {0.0f, 0.08f}, {0.014f, 0.06f}, {0.016f, 0.0f}}, 0.5f,
               0.3f, 0.3f));
    d.fins.push_back(Paired(FinKind::Pelvic, {0.42f, -0.09f}, 0.014f,
                            {{-0.014f, 0.0f}, {-0.014f, 0.04f}, {0.0f, 0.06f}, {0.014f, 0.0f}}, 0.3f, 0.5f,
                            0.15f));
    // Five dark blue stripes along the body on silver-gold, carried on into the anal and tail fins.
    auto stripes = [](float z) {
        // The added 0.5 puts a stripe's middle at z = 0 and the others at multiples of 0.036. The
        // body is 0.1 high at most on either side, so the middles at 0, ±0.036 and ±0.072 fall on
        // it.
        const float f = z / 0.036f + 0.5f;
        return Smoothstep(0.3f, 0.18f, std::fabs(f - std::floor(f) - 0.5f));
    };
    d.skin = [stripes](const SkinPoint& p) {
        Color c = Mix(Hex(0xE8E2C8), Hex(0x9A9470), Smoothstep(0.5f, 0.9f, p.around));
        // The small sine makes the stripes waver along the body. The steps after it keep them off
        // the head, the back and the belly line.
        const float band = stripes(p.z + 0.005f * std::sin(p.s * 30.0f)) * Smoothstep(0.14f, 0.2f, p.s) *
                           Smoothstep(0.9f, 0.6f, p.around) * Smoothstep(-0.9f, -0.55f, p.around);
        c = Mix(c, Hex(0x20307A), 0.9f * band);
        return c;
    };
    d.fin = [stripes](const FinPoint& p) {
        Color c = FinMembrane(p, Hex(0xE6E0C4), 0.35f, 10.0f, 0.15f);
        if (p.kind == FinKind::Caudal || p.kind == FinKind::Anal) {
            // For these two fins p.p lies in the side view, so its y is the same height as z on
            // the skin, and the stripes continue at the same level.
            const float band = stripes(p.p.y);
            c = Mix(c, Hex(0x28388A), 0.8f * band);
            // The limit falls to 0 toward the edge: a stripe has at least 0.6 at the base and 0.3
            // halfway out, so it fades away with the fin.
            c.a = std::max(c.a, 0.6f * band * (1.0f - p.out));
        }
        return c;
    };
    return d;
}

FishDesign BlueTang()
{
    FishDesign d;
    d.name = "BlueTang";
    d.length = 17.0f;
    d.bodyEnd = 0.78f;
    d.body = {{0.0f, 0.07f, -0.03f, 0.05f},  {0.1f, 0.2f, -0.15f, 0.08f},  {0.3f, 0.29f, -0.24f, 0.09f},
              {0.5f, 0.25f, -0.22f, 0.075f}, {0.68f, 0.1f, -0.09f, 0.04f}, {0.78f, 0.06f, -0.06f, 0.025f}};
    d.eyeS = 0.1f;
    d.eyeZ = 0.07f;
    d.eyeRadius = 0.028f;
    d.iris = Hex(0x30281E);
    d.spineBones = 5;
    d.tailBones = 1;
    d.swim = {1.2f, 0.012f, 0.06f, 0.85f, 1, 0.75f};
    // This fin starts at s = 0.14, just behind the head, and goes nearly to the tail, hence the 14
    // columns over only 3 rows.
    d.fins.push_back(
        Median(FinKind::Dorsal, BodyLine(d, 0.14f, 0.7f, true),
               {{0.14f, 0.22f}, {0.22f, 0.33f}, {0.4f, 0.36f}, {0.58f, 0.3f}, {0.68f, 0.17f}, {0.71f, 0.08f}},
               14, 3));
    d.fins.push_back(
        Median(FinKind::Anal, BodyLine(d, 0.38f, 0.7f, false),
               {{0.38f, -0.25f}, {0.48f, -0.32f}, {0.6f, -0.27f}, {0.68f, -0.16f}, {0.71f, -0.07f}}, 12, 3));
    d.fins.push_back(Caudal(d, {{0.8f, 0.06f},
                                {0.9f, 0.17f},
                                {1.0f, 0.2f},
                                {0.96f, 0.0f},
                                {1.0f, -0.2f},
                                {0.9f, -0.17f},
                                {0.8f, -0.06f}}));
    d.fins.push_back(Paired(FinKind::Pectoral, {0.25f, 0.0f}, 0.03f,
                            {{-0.03f, 0.0f}, {-0.03f, 0.05f}, {0.0f, 0.12f}, {0.025f, 0.1f}, {0.03f, 0.0f}},
                            0.7f, 0.15f, 0.55f));
    d.fins.push_back(Paired(FinKind::Pelvic, {0.2f, -0.18f}, 0.02f,
                            {{-0.02f, 0.0f}, {-0.02f, 0.06f}, {0.0f, 0.1f}, {0.02f, 0.0f}}, 0.25f, 0.4f,
                            0.15f));
    d.skin = [](const SkinPoint& p) {
        Color c = Mix(Hex(0x1E5FD8), Hex(0x3C86F0), 0.5f + 0.5f * Fbm(p.s * 10.0f, p.z * 10.0f, 61u));
        // The black "palette": a band from behind the eye along the upper flank to the tail, with a loop
        // that closes round a patch of blue below the dorsal.
        const float mid = 0.16f - 0.22f * (p.s - 0.1f);
        // Negative inside the band, positive outside: a strip reaching 0.05 to either side of a
        // line that slopes from z = 0.16 at s = 0.1 to 0.072 at s = 0.5.
        const float band = std::fabs(p.z - mid) - 0.05f;
        // Turns an ellipse around (0.44, 0.02), with half axes 0.2 and 0.1, into the unit circle,
        // so that its outline is where the length of q is 1.
        const Vec2 q{(p.s - 0.44f) / 0.2f, (p.z - 0.02f) / 0.1f};
        // Negative in a ring where the length of q is between 0.75 and 1.25. As the ellipse is
        // twice as long as it is high, the ring is also twice as thick at its front and rear as
        // above and below.
        const float loop = std::fabs(Length(q) - 1.0f) * 0.1f - 0.025f;
        // The smaller of the two values joins both shapes into one. At the ellipse's centre the
        // band gives about 0.015 and the loop 0.075, both above 0.006, so the patch in the middle
        // stays blue.
        const float mark = std::min(band, loop);
        const float inside = Smoothstep(0.1f, 0.16f, p.s) * Smoothstep(0.8f, 0.74f, p.s);
        c = Mix(c, Hex(0x0C0E1A), inside * Smoothstep(0.006f, -0.004f, mark));
        return c;
    };
    d.fin = [](const FinPoint& p) {
        if (p.kind == FinKind::Caudal) {
            Color c = FinMembrane(p, Hex(0xF2D020), 0.9f, 14.0f, 0.08f);
            // Black edges along the lobes, the yellow in a triangle at the root.
            const float edge = Smoothstep(0.32f, 0.18f, std::min(p.along, 1.0f - p.along));
            // The black needs both a place near the upper or lower border and some distance from
            // the base. At along = 0.5 the edge mask is 0 and the yellow runs right out to the
            // rim; at along = 0.1 the fin is dark from out = 0.45 on.
            return Mix(c, Hex(0x0E1020), 0.85f * edge * Smoothstep(0.25f, 0.45f, p.out));
        }
        if (p.kind == FinKind::Pectoral) {
            Color c = FinMembrane(p, Hex(0x3C70D8), 0.75f, 10.0f, 0.1f);
            return Mix(c, Hex(0xF2D020), Smoothstep(0.5f, 0.8f, p.out));
        }
        // Reached by the dorsal, anal and pelvic fins, since the two kinds above have returned by
        // now: blue with a black margin.
        Color c = FinMembrane(p, Hex(0x2456C8), 0.85f, 20.0f, 0.15f);
        return Mix(c, Hex(0x0C0E1A), Smoothstep(0.65f, 0.82f, p.out));
    };
    return d;
}

FishDesign Betta()
{
    FishDesign d;
    d.name = "Betta";
    d.length = 14.0f;
    // The body ends just past half the length and the rest is tail, so there are three bones for
    // the tail fin and only four for the spine.
    d.bodyEnd = 0.52f;
    d.body = {{0.0f, 0.045f, -0.04f, 0.04f},
              {0.08f, 0.085f, -0.08f, 0.065f},
              {0.22f, 0.1f, -0.1f, 0.07f},
              {0.4f, 0.08f, -0.085f, 0.05f},
              {0.52f, 0.055f, -0.055f, 0.03f}};
    d.eyeS = 0.055f;
    d.eyeZ = 0.02f;
    d.eyeRadius = 0.022f;
    d.iris = Hex(0x40201A);
    d.spineBones = 4;
    d.tailBones = 3;
    d.swim = {0.9f, 0.012f, 0.14f, 0.7f, 1, 0.9f};
    // Long flowing veils: a dorsal sweeping back, a deep anal fin along the whole belly, and a tail as long
    // as the body that droops as it trails.
    d.fins.push_back(
        Median(FinKind::Dorsal, BodyLine(d, 0.28f, 0.5f, true),
               {{0.28f, 0.1f}, {0.34f, 0.2f}, {0.46f, 0.27f}, {0.6f, 0.26f}, {0.66f, 0.18f}, {0.56f, 0.06f}},
               10, 5));
    // The edge hangs back to s = 0.62 and then returns to 0.54, close behind the end of the base
    // at 0.5, so the veil trails below the tail root.
    d.fins.push_back(Median(FinKind::Anal, BodyLine(d, 0.16f, 0.5f, false),
                            {{0.16f, -0.1f},
                             {0.24f, -0.22f},
                             {0.38f, -0.32f},
                             {0.52f, -0.38f},
                             {0.62f, -0.34f},
                             {0.6f, -0.16f},
                             {0.54f, -0.06f}},
                            14, 6));
    d.fins.push_back(Caudal(d,
                            {{0.54f, 0.05f},
                             {0.66f, 0.2f},
                             {0.82f, 0.28f},
                             {0.96f, 0.22f},
                             {1.0f, 0.04f},
                             {0.98f, -0.14f},
                             {0.88f, -0.3f},
                             {0.72f, -0.3f},
                             {0.58f, -0.12f},
                             {0.54f, -0.05f}},
                            16, 8));
    d.fins.push_back(
        Paired(FinKind::Pectoral, {0.13f, -0.02f}, 0.018f,
               {{-0.018f, 0.0f}, {-0.018f, 0.04f}, {0.0f, 0.07f}, {0.015f, 0.05f}, {0.018f, 0.0f}}, 0.6f,
               0.2f, 0.5f));
    d.fins.push_back(
        Paired(FinKind::Pelvic, {0.14f, -0.085f}, 0.01f,
               {{-0.01f, 0.0f}, {-0.012f, 0.08f}, {-0.004f, 0.17f}, {0.004f, 0.16f}, {0.01f, 0.0f}}, 0.25f,
               0.4f, 0.2f));
    // As the pelvic fins are long and narrow, they get more rows and fewer columns than Paired
    // sets.
    d.fins.back().columns = 3;
    d.fins.back().rows = 6;
    d.skin = [](const SkinPoint& p) {
        // Deep blue scales with a metallic sheen, red showing through toward the fins.
        const float n = 0.5f + 0.5f * Fbm(p.s * 30.0f, p.z * 30.0f, 71u);
        // Squaring n favours the dark blue: a middling 0.5 counts only as 0.25, so the bright
        // sheen shows just at the peaks of the noise.
        Color c = Mix(Hex(0x1C34A8), Hex(0x4C8CF0), n * n);
        // The red needs both conditions, the rear of the body and the lower flank, and so leads
        // over to the anal fin and the tail.
        c = Mix(c, Hex(0x8C1438), 0.5f * Smoothstep(0.3f, 0.5f, p.s) * Smoothstep(0.1f, -0.6f, p.around));
        c = Mix(c, Hex(0x281838), 0.6f * Smoothstep(0.1f, 0.02f, p.s));
        return c;
    };
    d.fin = [](const FinPoint& p) {
        // Red veils with blue iridescent rays and a lighter, frayed edge.
        const float ray = Rays(p, 26.0f);
        Color c = Mix(Hex(0xB01830), Hex(0x6A1050),
                      0.5f + 0.5f * noise::Gradient(p.p.x * 20.0f, p.p.y * 20.0f, 72u));
        // The blue lies where Rays gives 0, that is in the strips between its lines, and fades out
        // by out = 0.6, leaving the outer part of the veil red.
        c = Mix(c, Hex(0x3050D0), 0.55f * (1.0f - ray) * Smoothstep(0.6f, 0.1f, p.out));
        c = Mix(c, Hex(0xE04060), 0.4f * Smoothstep(0.7f, 1.0f, p.out));
        // The alpha is set outright here, as FinMembrane is not used. It is also highest between
        // the lines, the reverse of that function: at the base 0.8 there and 0.68 on a line, at
        // the edge 0.52 and 0.442.
        c.a = 0.8f * (1.0f - 0.35f * p.out) * (0.85f + 0.15f * (1.0f - ray));
        return c;
    };
    return d;
}

FishDesign Guppy()
{
    FishDesign d;
    d.name = "Guppy";
    d.length = 8.0f;
    d.bodyEnd = 0.6f;
    d.body = {{0.0f, 0.04f, -0.04f, 0.04f},
              {0.1f, 0.08f, -0.09f, 0.065f},
              {0.28f, 0.1f, -0.11f, 0.07f},
              {0.46f, 0.07f, -0.07f, 0.045f},
              {0.6f, 0.05f, -0.05f, 0.028f}};
    d.eyeS = 0.07f;
    d.eyeZ = 0.025f;
    d.eyeRadius = 0.035f;
    d.iris = Hex(0xD0C8A0);
    d.spineBones = 4;
    d.tailBones = 2;
    d.swim = {1.0f, 0.015f, 0.12f, 0.75f, 2, 0.9f};
    d.fins.push_back(Median(FinKind::Dorsal, BodyLine(d, 0.36f, 0.5f, true),
                            {{0.36f, 0.09f}, {0.42f, 0.16f}, {0.56f, 0.16f}, {0.56f, 0.06f}}, 6, 3));
    d.fins.push_back(Median(FinKind::Anal, BodyLine(d, 0.38f, 0.5f, false),
                            {{0.38f, -0.09f}, {0.42f, -0.14f}, {0.5f, -0.12f}, {0.52f, -0.05f}}, 6, 3));
    d.fins.push_back(Caudal(d,
                            {{0.62f, 0.05f},
                             {0.74f, 0.16f},
                             {0.9f, 0.24f},
                             {1.0f, 0.16f},
                             {1.0f, -0.16f},
                             {0.9f, -0.24f},
                             {0.74f, -0.16f},
                             {0.62f, -0.05f}},
                            14, 6));
    d.fins.push_back(
        Paired(FinKind::Pectoral, {0.16f, -0.03f}, 0.016f,
               {{-0.016f, 0.0f}, {-0.016f, 0.04f}, {0.0f, 0.07f}, {0.014f, 0.05f}, {0.016f, 0.0f}}, 0.5f,
               0.3f, 0.35f));
    d.skin = [](const SkinPoint& p) {
        Color c = Mix(Hex(0xD8D4C0), Hex(0x8C8C70), Smoothstep(0.2f, 0.9f, p.around));
        // One noise field serves both colours: its high places become orange spots, its low places
        // blue ones. A point cannot be both, so the two mixes below never overlap, whatever their
        // order.
        const float spots = noise::Gradient(p.s * 26.0f, p.z * 26.0f, 81u);
        c = Mix(c, Hex(0xF07820), Smoothstep(0.35f, 0.5f, spots) * Smoothstep(0.25f, 0.35f, p.s));
        c = Mix(c, Hex(0x2880E0), Smoothstep(0.4f, 0.55f, -spots) * Smoothstep(0.3f, 0.4f, p.s));
        return c;
    };
    d.fin = [](const FinPoint& p) {
        if (p.kind == FinKind::Caudal) {
            const float n = noise::Gradient(p.p.x * 22.0f, p.p.y * 22.0f, 82u);
            Color c = Mix(Hex(0xF08020), Hex(0x2040C0), Smoothstep(-0.2f, 0.3f, n));
            // Black goes where n is strong in either direction, so it forms the cores of both the
            // orange and the blue areas.
            c = Mix(c, Hex(0x101018), 0.7f * Smoothstep(0.4f, 0.55f, std::fabs(n)));
            // Set after the mixes, so the opacity depends only on the distance from the base: 0.85
            // there, 0.51 at the edge.
            c.a = 0.85f * (1.0f - 0.4f * p.out);
            return c;
        }
        return FinMembrane(p, Hex(0xE0D8B8), 0.35f, 10.0f, 0.15f);
    };
    return d;
}

} // namespace

std::vector<FishDesign> MakeFishDesigns()
{
    // Each call builds all designs anew, and the caller owns the result. Guppy is not in this
    // list; it is reached only through MakeExampleFishDesign.
    return {Clownfish(), Angelfish(), NeonTetra(), Goldfish(), Discus(), ZebraDanio(), BlueTang(), Betta()};
}

FishDesign MakeExampleFishDesign()
{
    return Guppy();
}

std::vector<std::string> DefaultFishSelection()
{
    // These must match the `name` set in the kinds' functions letter for letter, and belong to
    // kinds listed in MakeFishDesigns; nothing here ties the two lists together, so renaming a
    // kind means changing it in both places.
    return {"Clownfish", "NeonTetra", "Angelfish", "BlueTang", "Goldfish"};
}
