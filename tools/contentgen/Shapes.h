// Shapes: signed distances of the simple figures the painters build with (negative inside), and the
// anti-aliased coverage of a distance.
#pragma once

#include <algorithm>
#include <cmath>

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
};

inline Vec2 operator+(Vec2 a, Vec2 b)
{
    return {a.x + b.x, a.y + b.y};
}
inline Vec2 operator-(Vec2 a, Vec2 b)
{
    return {a.x - b.x, a.y - b.y};
}
inline Vec2 operator*(Vec2 a, float s)
{
    return {a.x * s, a.y * s};
}
inline float Dot(Vec2 a, Vec2 b)
{
    return a.x * b.x + a.y * b.y;
}
inline float Length(Vec2 a)
{
    return std::sqrt(a.x * a.x + a.y * a.y);
}
inline Vec2 Normalised(Vec2 a)
{
    const float l = Length(a);
    return l > 0.0f ? a * (1.0f / l) : Vec2{0.0f, 1.0f};
}
inline Vec2 Rotated(Vec2 a, float radians)
{
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return {a.x * c - a.y * s, a.x * s + a.y * c};
}

inline float Smoothstep(float e0, float e1, float x)
{
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Coverage of a pixel whose centre lies `distance` from an edge, for an edge softness of `width`.
inline float Coverage(float distance, float width)
{
    return std::clamp(0.5f - distance / width, 0.0f, 1.0f);
}

inline float DiscDistance(Vec2 p, Vec2 centre, float radius)
{
    return Length(p - centre) - radius;
}

// Distance to a segment from a to b, and (through t) where along it the nearest point lies, 0 at a, 1 at b.
inline float SegmentDistance(Vec2 p, Vec2 a, Vec2 b, float* t = nullptr)
{
    const Vec2 ab = b - a;
    const float len2 = Dot(ab, ab);
    const float h = len2 > 0.0f ? std::clamp(Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    if (t != nullptr) {
        *t = h;
    }
    return Length(p - (a + ab * h));
}

// A capsule whose radius goes from ra at a to rb at b.
inline float TaperedCapsuleDistance(Vec2 p, Vec2 a, Vec2 b, float ra, float rb, float* t = nullptr)
{
    float h = 0.0f;
    const float d = SegmentDistance(p, a, b, &h);
    if (t != nullptr) {
        *t = h;
    }
    return d - (ra + (rb - ra) * h);
}

inline float RoundedBoxDistance(Vec2 p, Vec2 centre, Vec2 half, float radius)
{
    const Vec2 q{std::fabs(p.x - centre.x) - half.x + radius, std::fabs(p.y - centre.y) - half.y + radius};
    const Vec2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
    return Length(outside) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

// Distance to a closed polygon (any winding), negative inside.
inline float PolygonDistance(Vec2 p, const Vec2* corners, int count)
{
    float d = Dot(p - corners[0], p - corners[0]);
    float sign = 1.0f;
    for (int i = 0, j = count - 1; i < count; j = i, ++i) {
        const Vec2 e = corners[j] - corners[i];
        const Vec2 w = p - corners[i];
        const float h = std::clamp(Dot(w, e) / Dot(e, e), 0.0f, 1.0f);
        const Vec2 b = w - e * h;
        d = std::min(d, Dot(b, b));
        const bool c1 = p.y >= corners[i].y;
        const bool c2 = p.y < corners[j].y;
        const bool c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) {
            sign = -sign;
        }
    }
    return sign * std::sqrt(d);
}
