/*
 * Turns a fish design into a skinned mesh, a skeleton and three looping animations. BuildFishModel
 * lays a chain of bones from the origin to the tail tip, builds the body and fins on it, and
 * animates the finished bone list last. Positions along the fish are fractions s of its length, 0
 * at the nose and 1 at the tail tip, which ModelPoint converts to model space. Chain bones must
 * come first in the bone list, because skin weights and animation use the chain index as the bone
 * index.
 */
#include "FishModel.h"

#include <algorithm>
#include <cmath>

#include "MeshCollapse.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kNoseRound = 0.06f; // length over which the nose rounds off
constexpr float kEndRound = 0.025f; // and the end of the body
constexpr int kKeysPerBeat = 16;
constexpr float kLodShare = 0.6f;

// Monotone cubic interpolation (Fritsch-Carlson) of y over ascending x: no overshoot between stations.
float Monotone(const std::vector<float>& xs, const std::vector<float>& ys, float x)
{
    // Needs at least one station, strictly ascending xs and as many ys as xs. Outside the stations
    // the end value is held.
    const std::size_t n = xs.size();
    if (n == 1 || x <= xs.front()) {
        return ys.front();
    }
    if (x >= xs.back()) {
        return ys.back();
    }
    std::size_t i = 0;
    while (x > xs[i + 1]) {
        ++i;
    }
    auto slope = [&](std::size_t k) { return (ys[k + 1] - ys[k]) / (xs[k + 1] - xs[k]); };
    auto tangent = [&](std::size_t k) {
        if (k == 0) {
            return slope(0);
        }
        if (k == n - 1) {
            return slope(n - 2);
        }
        const float a = slope(k - 1);
        const float b = slope(k);
        // The harmonic mean leans toward the flatter side: slopes 1 and 3 give 1.5, not 2. Where
        // the slopes change sign or one is zero the tangent is 0, which keeps a peak at its
        // station and avoids dividing by zero.
        return a * b <= 0.0f ? 0.0f : 2.0f / (1.0f / a + 1.0f / b);
    };
    const float h = xs[i + 1] - xs[i];
    const float t = (x - xs[i]) / h;
    const float t2 = t * t;
    const float t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * ys[i] + (t3 - 2 * t2 + t) * h * tangent(i) +
           (-2 * t3 + 3 * t2) * ys[i + 1] + (t3 - t2) * h * tangent(i + 1);
}

// Where along the fish the model's origin (and the root bone) lies: a little ahead of the middle of the
// body, where the fish turns about.
float Origin(const FishDesign& d)
{
    return 0.45f * d.bodyEnd;
}

// Takes s, height z and sideways x as fractions of the length. s grows toward the tail but y
// toward the nose: with bodyEnd 0.8 and length 10 the nose is at y = 3.6 and the tail tip at y =
// -6.4.
Vec3 ModelPoint(const FishDesign& d, float s, float z, float x)
{
    return {x * d.length, (Origin(d) - s) * d.length, z * d.length};
}

// Height midway between back and belly. s is held half a rounding length short of bodyEnd, so the
// tail bones take the height the axis has there.
float AxisZ(const FishDesign& d, float s)
{
    const BodyStation b = BodyAt(d, std::min(s, d.bodyEnd - 0.5f * kEndRound));
    return 0.5f * (b.top + b.bottom);
}

// Evenly spaced points along a polyline, by length.
std::vector<Vec2> Resample(const std::vector<Vec2>& line, int count)
{
    // Returns count + 1 points, both ends included. The line needs at least two points and count
    // must be positive.
    std::vector<float> at(line.size(), 0.0f);
    for (std::size_t i = 1; i < line.size(); ++i) {
        at[i] = at[i - 1] + Length(line[i] - line[i - 1]);
    }
    std::vector<Vec2> out;
    std::size_t seg = 0;
    for (int k = 0; k <= count; ++k) {
        const float want = at.back() * static_cast<float>(k) / static_cast<float>(count);
        // want only grows, so seg never moves back. Segments of length 1 and 3 with count 2 put
        // the middle point a third of the way along the second.
        while (seg + 2 < line.size() && at[seg + 1] < want) {
            ++seg;
        }
        const float span = at[seg + 1] - at[seg];
        const float f = span > 0.0f ? std::clamp((want - at[seg]) / span, 0.0f, 1.0f) : 0.0f;
        out.push_back(line[seg] + (line[seg + 1] - line[seg]) * f);
    }
    return out;
}

// The bones along the fish's axis: the root at the origin, the body bones to the end of the body, the tail
// bones to the tip of the tail. Joint k is where bone k starts; joint count = bone count + 1 (the tip).
struct Chain {
    // Values of s in ascending order. The first is the origin, not the nose, so the head moves
    // with the root.
    std::vector<float> joints;
    float Middle(int k) const
    {
        return 0.5f * (joints[static_cast<std::size_t>(k)] + joints[static_cast<std::size_t>(k) + 1]);
    }
    int Bones() const { return static_cast<int>(joints.size()) - 1; }
};

// With bodyEnd 0.8, four spine bones and two tail bones the joints are 0.36, 0.47, 0.58, 0.69,
// 0.8, 0.9 and 1.0. MakeAnimation relies on bones from index spineBones onward being tail bones.
Chain MakeChain(const FishDesign& d)
{
    Chain c;
    c.joints.push_back(Origin(d));
    for (int k = 1; k <= d.spineBones; ++k) {
        c.joints.push_back(Origin(d) + (d.bodyEnd - Origin(d)) * static_cast<float>(k) /
                                           static_cast<float>(d.spineBones));
    }
    for (int k = 1; k <= d.tailBones; ++k) {
        c.joints.push_back(d.bodyEnd +
                           (1.0f - d.bodyEnd) * static_cast<float>(k) / static_cast<float>(d.tailBones));
    }
    return c;
}

// Hat weights along the chain: full weight of bone k at the middle of its segment, shared linearly with the
// next bone toward the next middle.
void WeighAlongChain(const Chain& chain, float s, FishVertex& v)
{
    // The weights add up to 1. Between middles 0.415 and 0.525, s = 0.4425 gives 0.75 to the first
    // bone and 0.25 to the second. Ahead of the first middle and behind the last, one bone holds
    // everything.
    const int bones = chain.Bones();
    if (s <= chain.Middle(0)) {
        v.boneCount = 1;
        v.bones[0] = 0;
        v.weights[0] = 1.0f;
        return;
    }
    for (int k = 0; k + 1 < bones; ++k) {
        const float a = chain.Middle(k);
        const float b = chain.Middle(k + 1);
        if (s <= b) {
            const float f = (s - a) / (b - a);
            v.boneCount = 2;
            v.bones[0] = k;
            v.bones[1] = k + 1;
            v.weights[0] = 1.0f - f;
            v.weights[1] = f;
            return;
        }
    }
    v.boneCount = 1;
    v.bones[0] = bones - 1;
    v.weights[0] = 1.0f;
}

// outward holds one rough direction per vertex, and a normal pointing against it is flipped. Must
// run before ApplyCollapsePlan, which reorders the vertices but not outward.
void ComputeNormals(FishPart& part, const std::vector<Vec3>& outward)
{
    std::vector<Vec3> sum(part.vertices.size());
    for (const auto& t : part.triangles) {
        const Vec3 a = part.vertices[static_cast<std::size_t>(t[0])].position;
        const Vec3 b = part.vertices[static_cast<std::size_t>(t[1])].position;
        const Vec3 c = part.vertices[static_cast<std::size_t>(t[2])].position;
        // Left unnormalised, so that each triangle counts by its area and slivers hardly affect a
        // shared normal.
        const Vec3 n = Cross(b - a, c - a);
        for (int corner : t) {
            sum[static_cast<std::size_t>(corner)] = sum[static_cast<std::size_t>(corner)] + n;
        }
    }
    for (std::size_t i = 0; i < part.vertices.size(); ++i) {
        Vec3 n = Normalised(sum[i]);
        if (Dot(n, outward[i]) < 0.0f) {
            n = n * -1.0f;
        }
        part.vertices[i].normal = n;
    }
}

// plan.order lists old vertex indices in their new order, so lists built alongside the vertices no
// longer match them afterwards.
void ApplyCollapsePlan(FishPart& part, const std::vector<bool>& locked)
{
    std::vector<Vec3> positions;
    for (const FishVertex& v : part.vertices) {
        positions.push_back(v.position);
    }
    const CollapsePlan plan = PlanCollapses(positions, part.triangles, locked, kLodShare);
    std::vector<FishVertex> ordered;
    for (int old : plan.order) {
        ordered.push_back(part.vertices[static_cast<std::size_t>(old)]);
    }
    part.vertices = std::move(ordered);
    part.triangles = plan.triangles;
    part.collapse = plan.collapse;
    part.collapsible = plan.collapsible;
}

// Vertex 0 is the nose tip, then come rings - 1 rings of `around` vertices, then the end point.
// The small size gives 1 + 31 * 22 + 1 = 684 vertices, the large one 1206.
void BuildBody(const FishDesign& d, const Chain& chain, const std::array<float, 4>& cell, FishPart& body)
{
    // Fewer rings for the small kinds, which never come close enough to show the difference.
    const bool small = d.length < 10.0f;
    const int rings = small ? 32 : 44;
    const int around = small ? 22 : 28;
    std::vector<Vec3> outward;
    auto add = [&](float s, float theta, Vec3 p) {
        FishVertex v;
        v.position = p;
        // The angle is folded to -pi..pi and its sign dropped, so both flanks share one strip of
        // texture: pi/2 and 3pi/2 both give 0.5.
        const float side = std::fabs(std::remainder(theta, 2.0f * kPi)) / kPi; // 0 back, 1 belly
        v.u = cell[0] + (cell[2] - cell[0]) * std::clamp(s / d.bodyEnd, 0.0f, 1.0f);
        v.v = cell[1] + (cell[3] - cell[1]) * side;
        WeighAlongChain(chain, s, v);
        body.vertices.push_back(v);
        outward.push_back(p - ModelPoint(d, s, AxisZ(d, s), 0.0f));
    };
    add(0.0f, 0.5f * kPi, ModelPoint(d, 0.0f, AxisZ(d, 0.0f), 0.0f));
    for (int i = 1; i < rings; ++i) {
        // t is even and s is eased from it: the spacing of the rings is about 0.45 of the even one
        // at both ends and 1.275 times it halfway.
        const float t = static_cast<float>(i) / static_cast<float>(rings);
        // Rings closer together at the nose and at the end of the body, where the outline turns fastest.
        const float s = d.bodyEnd * (0.45f * t + 0.55f * t * t * (3.0f - 2.0f * t));
        const BodyStation b = BodyAt(d, s);
        const float zc = 0.5f * (b.top + b.bottom);
        const float h = 0.5f * (b.top - b.bottom);
        for (int j = 0; j < around; ++j) {
            const float theta = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(around);
            const float c = std::cos(theta);
            // A little keel along the back and belly of the narrow-bodied kinds.
            const float x = b.halfWidth * std::sin(theta) * (1.0f - 0.12f * c * c);
            add(s, theta, ModelPoint(d, s, zc + h * c, x));
        }
    }
    add(d.bodyEnd, 0.5f * kPi, ModelPoint(d, d.bodyEnd, AxisZ(d, d.bodyEnd), 0.0f));
    const int tail = static_cast<int>(body.vertices.size()) - 1;
    // Rings count from 1 because the nose vertex comes first, and j wraps to close the ring: with
    // 28 around, ring(2, 28) equals ring(2, 0), index 29.
    auto ring = [&](int i, int j) { return 1 + (i - 1) * around + (j % around); };
    for (int j = 0; j < around; ++j) {
        body.triangles.push_back({0, ring(1, j + 1), ring(1, j)});
        body.triangles.push_back({tail, ring(rings - 1, j), ring(rings - 1, j + 1)});
    }
    for (int i = 1; i + 1 < rings; ++i) {
        for (int j = 0; j < around; ++j) {
            body.triangles.push_back({ring(i, j), ring(i, j + 1), ring(i + 1, j + 1)});
            body.triangles.push_back({ring(i, j), ring(i + 1, j + 1), ring(i + 1, j)});
        }
    }
    ComputeNormals(body, outward);
    ApplyCollapsePlan(body, std::vector<bool>(body.vertices.size(), false));
}

// A frame for the fin's flat outline: plane x runs along alongBase and plane y along outward, both
// unit vectors. They need not be at right angles, so the outline can be sheared.
struct PairedPlacement {
    Vec3 origin;
    Vec3 alongBase;
    Vec3 outward;
};

PairedPlacement PlacePairedFin(const FishDesign& d, const FinDesign& fin, float side)
{
    const BodyStation b = BodyAt(d, fin.attach.x);
    const float zc = 0.5f * (b.top + b.bottom);
    const float h = std::max(0.5f * (b.top - b.bottom), 1e-4f);
    // c is the cosine of the angle round the body at the attachment height. At the limit of 0.98
    // the fin still sits 0.183 of the half width out, which keeps left and right fins apart.
    const float c = std::clamp((fin.attach.y - zc) / h, -0.98f, 0.98f);
    // On the flank, a hair inside the skin so that no gap shows at the base.
    const float x = 0.92f * b.halfWidth * std::sqrt(1.0f - c * c);
    PairedPlacement p;
    p.origin = ModelPoint(d, fin.attach.x, fin.attach.y, side * x);
    // A pectoral base stands upright and the fin points tailward; spread swings it out and droop
    // lowers it. A pelvic base runs tailward and the fin hangs down; spread swings it out and
    // droop sweeps it back.
    if (fin.kind == FinKind::Pectoral) {
        p.alongBase = Normalised(Vec3{0.0f, 0.3f, 1.0f});
        p.outward = Normalised(Vec3{side * std::sin(fin.spread), -std::cos(fin.spread), -fin.droop});
    } else {
        p.alongBase = Vec3{0.0f, -1.0f, 0.0f};
        p.outward = Normalised(Vec3{side * std::sin(fin.spread), -fin.droop, -1.0f});
    }
    return p;
}

// Appends a sheet of (rows + 1) * (columns + 1) vertices; rows and columns must be positive.
// locked and outward gain one entry per vertex to stay in step with the part. Paired fins are laid
// out in their own plane, the others directly in s and height.
void BuildFin(const FishDesign& d, const Chain& chain, int finIndex, const std::array<float, 4>& cell,
              float side, int bone, FishPart& part, std::vector<bool>& locked, std::vector<Vec3>& outward)
{
    const FinDesign& fin = d.fins[static_cast<std::size_t>(finIndex)];
    const std::vector<Vec2> base = Resample(fin.base, fin.columns);
    const std::vector<Vec2> edge = Resample(fin.edge, fin.columns);
    Vec2 lo = base[0];
    Vec2 hi = base[0];
    for (const auto* line : {&fin.base, &fin.edge}) {
        for (Vec2 p : *line) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
    }
    const bool paired = fin.kind == FinKind::Pectoral || fin.kind == FinKind::Pelvic;
    const PairedPlacement place = paired ? PlacePairedFin(d, fin, side) : PairedPlacement{};
    const Vec3 planeNormal =
        paired ? Normalised(Cross(place.alongBase, place.outward)) : Vec3{side, 0.0f, 0.0f};
    const int first = static_cast<int>(part.vertices.size());
    for (int r = 0; r <= fin.rows; ++r) {
        const float f = static_cast<float>(r) / static_cast<float>(fin.rows);
        for (int c = 0; c <= fin.columns; ++c) {
            const Vec2 p = base[static_cast<std::size_t>(c)] +
                           (edge[static_cast<std::size_t>(c)] - base[static_cast<std::size_t>(c)]) * f;
            FishVertex v;
            v.fin = finIndex;
            v.along = static_cast<float>(c) / static_cast<float>(fin.columns);
            v.out = f;
            v.plane = p;
            if (paired) {
                v.position =
                    place.origin + place.alongBase * (p.x * d.length) + place.outward * (p.y * d.length);
                // A paired fin hangs wholly on its own bone and beats as a stiff plate; the other
                // fins bend with the chain.
                v.boneCount = 1;
                v.bones[0] = bone;
                v.weights[0] = 1.0f;
            } else {
                v.position = ModelPoint(d, p.x, p.y, 0.0f);
                WeighAlongChain(chain, p.x, v);
            }
            // The fin's box in its cell, a little inside so that filtering stays within the cell.
            const float fu = (p.x - lo.x) / std::max(hi.x - lo.x, 1e-6f);
            // Flipped, so the highest plane y lands at the cell's smallest v. The floor covers an
            // outline with no extent in this direction.
            const float fv = (hi.y - p.y) / std::max(hi.y - lo.y, 1e-6f);
            const float inset = 0.012f;
            v.u = cell[0] + inset + (cell[2] - cell[0] - 2 * inset) * fu;
            v.v = cell[1] + inset + (cell[3] - cell[1] - 2 * inset) * fv;
            part.vertices.push_back(v);
            // Marks the whole border of the sheet, base included, so that only interior points are
            // free to collapse.
            locked.push_back(r == 0 || r == fin.rows || c == 0 || c == fin.columns);
            outward.push_back(planeNormal);
        }
    }
    const int stride = fin.columns + 1;
    for (int r = 0; r < fin.rows; ++r) {
        for (int c = 0; c < fin.columns; ++c) {
            const int a = first + r * stride + c;
            part.triangles.push_back({a, a + 1, a + stride + 1});
            part.triangles.push_back({a, a + stride + 1, a + stride});
        }
    }
}

// Sideways offset of the fish's axis at s and its slope, for a wave of the given amplitude scale.
float AxisSlope(const FishDesign& d, float s, float phase)
{
    // The offset is amp * sin(k * s - phase), so crests move tailward as phase grows; only its
    // slope is returned. The amplitude grows with q squared behind the origin: head 0.01 and tail
    // 0.09 give 0.03 halfway to the tip.
    const SwimStyle& w = d.swim;
    const float q = std::clamp((s - Origin(d)) / (1.0f - Origin(d)), 0.0f, 1.0f);
    const float amp = w.headAmplitude + (w.tailAmplitude - w.headAmplitude) * q * q;
    const float ampSlope =
        s > Origin(d) ? 2.0f * (w.tailAmplitude - w.headAmplitude) * q / (1.0f - Origin(d)) : 0.0f;
    const float k = 2.0f * kPi / w.wavelength;
    const float a = k * s - phase;
    return ampSlope * std::sin(a) + amp * k * std::cos(a);
}

struct PairedBone {
    int bone;
    int fin;
    float side;
    Vec3 axis;
};

// Writes one track per bone. Bones keep their rest offset from the parent and only rotate;
// waveScale scales the slope of the body wave and turn adds a steady bend in radians.
FishAnimation MakeAnimation(const FishDesign& d, const Chain& chain, const std::vector<FishBone>& bones,
                            const std::vector<PairedBone>& paired, float waveScale, float turn)
{
    const SwimStyle& w = d.swim;
    // One body wave travels its wavelength back along the fish while the fish swims `slip` of it forward.
    const float beat = w.wavelength * d.length * w.slip / kFishSwimSpeed;
    FishAnimation a;
    a.duration = beat * static_cast<float>(w.beatsPerCycle);
    const int keys = kKeysPerBeat * w.beatsPerCycle;
    for (std::size_t b = 0; b < bones.size(); ++b) {
        FishTrack track;
        track.bone = static_cast<int>(b);
        const int parent = bones[b].parent;
        const Vec3 local = parent < 0 ? bones[b].position
                                      : bones[b].position - bones[static_cast<std::size_t>(parent)].position;
        for (int k = 0; k <= keys; ++k) {
            // The last key repeats the first, so that the cycle closes without a jump.
            const int kk = k == keys ? 0 : k;
            const float time = a.duration * static_cast<float>(k) / static_cast<float>(keys);
            // One beat is 16 keys of 22.5 degrees. Only time uses the unwrapped k, so the closing
            // key still falls at the full duration.
            const float phase = 2.0f * kPi * static_cast<float>(kk) / static_cast<float>(kKeysPerBeat);
            FishKey key;
            key.time = time;
            key.position = local;
            const int chainBones = chain.Bones();
            if (static_cast<int>(b) < chainBones) {
                auto heading = [&](int i) {
                    return std::atan(waveScale * AxisSlope(d, chain.Middle(i), phase));
                };
                // Rotations add up down the chain, so each bone takes only the difference to its
                // parent: headings 0.10 and 0.16 leave 0.06 for bone 1.
                float angle =
                    b == 0 ? heading(0) : heading(static_cast<int>(b)) - heading(static_cast<int>(b) - 1);
                // A turn bends the fish into a C: the nose toward the turn, and the body curling round most
                // behind the head, so that the tail swings to the same side.
                if (b == 0) {
                    angle += 0.3f * turn;
                } else if (static_cast<int>(b) < d.spineBones) {
                    const float n = static_cast<float>(d.spineBones - 1);
                    // The shares fall off linearly and add up to 1: with four spine bones they are
                    // 1/2, 1/3 and 1/6. A single spine bone never reaches this branch, so n is not
                    // zero.
                    const float share = 2.0f * (n + 1.0f - static_cast<float>(b)) / (n * (n + 1.0f));
                    angle -= 1.3f * turn * share;
                } else {
                    angle -= 0.1f * turn; // the tail fin trails round after the body
                }
                key.rotation = BendTowardMinusX(angle);
            } else {
                for (const PairedBone& p : paired) {
                    if (p.bone == static_cast<int>(b)) {
                        const FinDesign& fin = d.fins[static_cast<std::size_t>(p.fin)];
                        const float lag = fin.kind == FinKind::Pelvic ? 1.3f : 0.0f;
                        const float beatAngle = fin.beat * std::sin(phase + lag);
                        // The base axis lies in the fish's plane of symmetry, so reversing the
                        // angle by side mirrors the stroke.
                        key.rotation = AxisAngle(p.axis, p.side * beatAngle);
                    }
                }
            }
            track.keys.push_back(key);
        }
        a.tracks.push_back(std::move(track));
    }
    return a;
}

} // namespace

// Needs at least one station, in ascending s. The outline is interpolated, then closed to a point
// at the nose and at bodyEnd, which lets BuildBody cap each end with a single vertex.
BodyStation BodyAt(const FishDesign& d, float s)
{
    std::vector<float> xs, top, bottom, width;
    for (const BodyStation& b : d.body) {
        xs.push_back(b.s);
        top.push_back(b.top);
        bottom.push_back(b.bottom);
        width.push_back(b.halfWidth);
    }
    BodyStation out;
    out.s = s;
    out.top = Monotone(xs, top, s);
    out.bottom = Monotone(xs, bottom, s);
    out.halfWidth = Monotone(xs, width, s);
    float round = 1.0f;
    // A quarter ellipse: at s = 0.03 t is 0.5 and the outline keeps 0.866 of its size, at 0
    // nothing.
    if (s < kNoseRound) {
        const float t = 1.0f - std::max(s, 0.0f) / kNoseRound;
        round = std::sqrt(std::max(1.0f - t * t, 0.0f));
    } else if (s > d.bodyEnd - kEndRound) {
        const float t = std::min((s - (d.bodyEnd - kEndRound)) / kEndRound, 1.0f);
        round = std::sqrt(std::max(1.0f - t * t, 0.0f));
    }
    // Shrinking about the middle height leaves the axis where it was.
    const float zc = 0.5f * (out.top + out.bottom);
    const float h = 0.5f * (out.top - out.bottom) * round;
    out.top = zc + h;
    out.bottom = zc - h;
    out.halfWidth *= round;
    return out;
}

FishModel BuildFishModel(const FishDesign& d)
{
    FishModel m;
    m.bodyCell = {0.0f, 0.015f, 1.0f, 0.485f};
    // Fin cells: three across and two down in the lower half.
    for (std::size_t i = 0; i < d.fins.size(); ++i) {
        // Fin 4 gets column 1, row 1: u from 1/3 to 2/3 and v from 0.75 to 1. Six fins fill the
        // lower half.
        const float col = static_cast<float>(i % 3);
        const float row = static_cast<float>(i / 3);
        m.finCells.push_back({col / 3.0f, 0.5f + row * 0.25f, (col + 1.0f) / 3.0f, 0.75f + row * 0.25f});
    }

    const Chain chain = MakeChain(d);
    for (int k = 0; k < chain.Bones(); ++k) {
        FishBone b;
        const float s = chain.joints[static_cast<std::size_t>(k)];
        b.name = k == 0 ? "root" : (s < d.bodyEnd ? "spine" + std::to_string(k) : "tail" + std::to_string(k));
        b.position = ModelPoint(d, s, AxisZ(d, s), 0.0f);
        b.parent = k - 1;
        m.bones.push_back(b);
    }

    BuildBody(d, chain, m.bodyCell, m.body);

    std::vector<PairedBone> paired;
    std::vector<bool> locked;
    std::vector<Vec3> outward;
    for (std::size_t i = 0; i < d.fins.size(); ++i) {
        const FinDesign& fin = d.fins[i];
        const bool isPaired = fin.kind == FinKind::Pectoral || fin.kind == FinKind::Pelvic;
        for (float side : isPaired ? std::vector<float>{1.0f, -1.0f} : std::vector<float>{1.0f}) {
            int bone = -1;
            if (isPaired) {
                // BuildFin computes the same placement again, so the bone's pivot falls on the
                // fin's origin.
                const PairedPlacement place = PlacePairedFin(d, fin, side);
                FishBone b;
                b.name = std::string(fin.kind == FinKind::Pectoral ? "pectoral" : "pelvic") +
                         (side > 0 ? "_L" : "_R");
                b.position = place.origin;
                b.parent = 0;
                // Finds the last chain bone that starts at or ahead of the attachment: with joints
                // at 0.36, 0.47 and 0.58, a fin at 0.5 hangs on bone 1. Ahead of joint 1 it stays
                // on the root.
                for (int k = chain.Bones() - 1; k > 0; --k) {
                    if (fin.attach.x >= chain.joints[static_cast<std::size_t>(k)]) {
                        b.parent = k;
                        break;
                    }
                }
                bone = static_cast<int>(m.bones.size());
                m.bones.push_back(b);
                paired.push_back({bone, static_cast<int>(i), side, place.alongBase});
            }
            BuildFin(d, chain, static_cast<int>(i), m.finCells[i], side, bone, m.fins, locked, outward);
        }
    }
    // All fins share one part, so normals and the collapse plan wait until the last sheet has been
    // added.
    ComputeNormals(m.fins, outward);
    ApplyCollapsePlan(m.fins, locked);

    m.swim = MakeAnimation(d, chain, m.bones, paired, 1.0f, 0.0f);
    m.left = MakeAnimation(d, chain, m.bones, paired, 0.5f, d.swim.turnBend);
    m.right = MakeAnimation(d, chain, m.bones, paired, 0.5f, -d.swim.turnBend);
    return m;
}
