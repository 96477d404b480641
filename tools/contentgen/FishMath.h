// FishMath: the vectors and quaternions the fish files are written in, with the program's conventions:
// quaternions (x, y, z, w); rotate(v, q) is the vector part of q* (v, 0) q, so in Mul(a, b) a is applied
// first. Fish model space: the nose points along +y, the back along +z, the fish's right side is -x.
#pragma once

#include <cmath>

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

inline Vec3 operator+(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(Vec3 a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}
inline float Dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 Cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(Vec3 a)
{
    return std::sqrt(Dot(a, a));
}
inline Vec3 Normalised(Vec3 a)
{
    const float l = Length(a);
    return l > 0.0f ? a * (1.0f / l) : Vec3{0.0f, 0.0f, 1.0f};
}

struct Quat {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};

// The Hamilton product.
inline Quat Mul(Quat a, Quat b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
inline Quat Conjugate(Quat q)
{
    return {-q.x, -q.y, -q.z, q.w};
}
inline Vec3 Rotate(Vec3 v, Quat q)
{
    const Quat r = Mul(Mul(Conjugate(q), Quat{v.x, v.y, v.z, 0.0f}), q);
    return {r.x, r.y, r.z};
}
// A right-handed turn of `radians` about the unit `axis` under Rotate.
inline Quat AxisAngle(Vec3 axis, float radians)
{
    const float s = std::sin(radians * 0.5f);
    return {-axis.x * s, -axis.y * s, -axis.z * s, std::cos(radians * 0.5f)};
}
// A turn about the back (+z) that moves the nose (+y) toward -x by `radians` (the fish's right side);
// negative angles move it toward +x.
inline Quat BendTowardMinusX(float radians)
{
    return AxisAngle(Vec3{0.0f, 0.0f, 1.0f}, radians);
}
