// FishMath: quaternion and matrix helpers of the skinned fish.
#include "fish/FishMath.h"

#include <cmath>

namespace {

// Supplies the arithmetic for posing bones and the steps that build a world matrix. The quaternion
// functions feed each other: Rotate is two products, and QuatMatrix is its matrix form. Nothing
// here normalises its input, so quaternions must arrive with unit length.
constexpr double kRadiansPerDegree = 0.017453292519943295;

} // namespace

Quat QuatMultiply(const Quat& a, const Quat& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

D3DXVECTOR3 Rotate(const D3DXVECTOR3& v, const Quat& q)
{
    const Quat conjugate{-q.x, -q.y, -q.z, q.w};
    const Quat r = QuatMultiply(QuatMultiply(conjugate, Quat{v.x, v.y, v.z, 0.0f}), q);
    return {r.x, r.y, r.z};
}

// For z = w = 0.7071 and x = y = 0, m[0][1] is 1, m[1][0] is -1 and the diagonal is 0, 0, 1, so
// (1, 0, 0) goes to (0, -1, 0), just as Rotate sends it.
Mat3 QuatMatrix(const Quat& q)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    Mat3 m;
    m.m[0][0] = 1.0f - 2.0f * y * y - 2.0f * z * z;
    m.m[0][1] = 2.0f * x * y + 2.0f * z * w;
    m.m[0][2] = 2.0f * x * z - 2.0f * y * w;
    m.m[1][0] = 2.0f * x * y - 2.0f * z * w;
    m.m[1][1] = 1.0f - 2.0f * x * x - 2.0f * z * z;
    m.m[1][2] = 2.0f * y * z + 2.0f * x * w;
    m.m[2][0] = 2.0f * x * z + 2.0f * y * w;
    m.m[2][1] = 2.0f * y * z - 2.0f * x * w;
    m.m[2][2] = 1.0f - 2.0f * x * x - 2.0f * y * y;
    return m;
}

D3DXVECTOR3 Lerp(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float f)
{
    return {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z)};
}

Quat Slerp(const Quat& a, const Quat& b, float f)
{
    float c = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    float sign = 1.0f;
    if (c < 0.0f) {
        c = -c;
        sign = -1.0f;
    }
    float k0 = 0.0f;
    float k1 = 0.0f;
    // Nearly equal rotations make sin(theta) vanish, so linear weights avoid the division. The
    // test also catches a c that rounding has pushed just above 1, where acos would give NaN.
    if (1.0f - c < 0.000001f) {
        k0 = 1.0f - f;
        k1 = f;
    } else {
        const float theta = std::acos(c);
        const float s = std::sin(theta);
        k0 = std::sin((1.0f - f) * theta) / s;
        k1 = std::sin(f * theta) / s;
    }
    // A dot product of -0.5 becomes 0.5, theta is 60 degrees, and f = 0.5 gives k0 = 0.577 and k1
    // = -0.577.
    k1 *= sign;
    return {k0 * a.x + k1 * b.x, k0 * a.y + k1 * b.y, k0 * a.z + k1 * b.z, k0 * a.w + k1 * b.w};
}

void PreRotateX(D3DXMATRIX& m, float degrees)
{
    D3DXMATRIX r;
    D3DXMatrixRotationX(&r, static_cast<float>(degrees * kRadiansPerDegree));
    D3DXMatrixMultiply(&m, &r, &m);
}

void PreRotateY(D3DXMATRIX& m, float degrees)
{
    D3DXMATRIX r;
    D3DXMatrixRotationY(&r, static_cast<float>(degrees * kRadiansPerDegree));
    D3DXMatrixMultiply(&m, &r, &m);
}

void PreScale(D3DXMATRIX& m, float sx, float sy, float sz)
{
    D3DXMATRIX s;
    D3DXMatrixScaling(&s, sx, sy, sz);
    D3DXMatrixMultiply(&m, &s, &m);
}
