// The rotation conventions of the fish files and their animation: quaternions (x, y, z, w) with the Hamilton
// product, where in a (x) b the rotation a applies first; vector rotation, rotation matrices, linear and
// spherical interpolation; and the degree-based helpers that build a fish's world matrix.
#pragma once

#include "platform/D3DX.h"

struct Quat {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};

// A 3 x 3 rotation applied to column vectors: component i of M v is row i dotted with v.
struct Mat3 {
    float m[3][3] = {};
};

// The Hamilton product a (x) b.
Quat QuatMultiply(const Quat& a, const Quat& b);
// The vector part of q* (x) (v, 0) (x) q, q* = (-x, -y, -z, w); Rotate(Rotate(v, a), b) = Rotate(v, a (x) b).
D3DXVECTOR3 Rotate(const D3DXVECTOR3& v, const Quat& q);
// The matrix M with M v = Rotate(v, q) for a unit q.
Mat3 QuatMatrix(const Quat& q);
inline D3DXVECTOR3 Apply(const Mat3& m, const D3DXVECTOR3& v)
{
    return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z,
            m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
            m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}
// a + f (b - a) per component.
D3DXVECTOR3 Lerp(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float f);
// Spherical interpolation along the shorter arc (the second quaternion's weight is negated when a . b < 0),
// linear when the two are within 1e-6 of each other; the result is not renormalised.
Quat Slerp(const Quat& a, const Quat& b, float f);

// M = RotationX(degrees) x M, M = RotationY(degrees) x M and M = Scaling(sx, sy, sz) x M: the new transform
// applies to a vertex before those already in M.
void PreRotateX(D3DXMATRIX& m, float degrees);
void PreRotateY(D3DXMATRIX& m, float degrees);
void PreScale(D3DXMATRIX& m, float sx, float sy, float sz);
