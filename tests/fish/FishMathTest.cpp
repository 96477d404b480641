// The rotation conventions: composition order, matrix form, interpolation end points, and the order in which
// the degree helpers put their transforms.
#include <gtest/gtest.h>

#include <cmath>

#include "fish/FishMath.h"

namespace {

Quat AxisAngle(float x, float y, float z, float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    const float l = std::sqrt(x * x + y * y + z * z);
    const float s = std::sin(half) / l;
    return {x * s, y * s, z * s, std::cos(half)};
}

void ExpectNear(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

const Quat kRotations[] = {AxisAngle(0, 0, 1, 90), AxisAngle(1, 0, 0, -30), AxisAngle(1, 2, 3, 71),
                           AxisAngle(0, 1, 0, 180), Quat{}};

TEST(FishMathTest, RotationsComposeWithTheFirstFactorAppliedFirst)
{
    const D3DXVECTOR3 v(0.3f, -1.2f, 2.5f);
    for (const Quat& a : kRotations) {
        for (const Quat& b : kRotations) {
            ExpectNear(Rotate(Rotate(v, a), b), Rotate(v, QuatMultiply(a, b)));
            ExpectNear(Apply(QuatMatrix(a), v), Rotate(v, a));
        }
    }
    // q* (v, 0) q: a quarter turn about +z takes +x to -y (the inverse of the q v q* convention).
    ExpectNear(Rotate({1, 0, 0}, AxisAngle(0, 0, 1, 90)), {0, -1, 0});
}

TEST(FishMathTest, SlerpEndPointsShorterArcAndNoRenormalising)
{
    const Quat a = AxisAngle(0, 1, 0, 20);
    const Quat b = AxisAngle(1, 0, 0, 100);
    const Quat at0 = Slerp(a, b, 0.0f);
    const Quat at1 = Slerp(a, b, 1.0f);
    EXPECT_NEAR(at0.x, a.x, 1e-6f);
    EXPECT_NEAR(at0.w, a.w, 1e-6f);
    EXPECT_NEAR(at1.x, b.x, 1e-6f);
    EXPECT_NEAR(at1.w, b.w, 1e-6f);
    // Against the negated second rotation the path is the same rotation, with the sign of a.
    const Quat negated{-b.x, -b.y, -b.z, -b.w};
    const Quat mid = Slerp(a, b, 0.5f);
    const Quat midNegated = Slerp(a, negated, 0.5f);
    EXPECT_NEAR(mid.x, midNegated.x, 1e-6f);
    EXPECT_NEAR(mid.w, midNegated.w, 1e-6f);
    // Nearly equal rotations blend linearly; two different unit inputs in that range give a result that
    // is not scaled back to length 1.
    const Quat p{0.0f, 0.0f, 0.0f, 1.0f};
    const Quat q{0.0f, 0.001f, 0.0f, 0.9999995f};
    const Quat lin = Slerp(p, q, 0.5f);
    EXPECT_FLOAT_EQ(lin.y, 0.0005f);
    EXPECT_FLOAT_EQ(lin.w, 0.5f * 1.0f + 0.5f * 0.9999995f);
}

TEST(FishMathTest, PreHelpersApplyBeforeTheMatrixTheyChange)
{
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, 10.0f, 0.0f, 0.0f);
    PreScale(m, 2.0f, 2.0f, 2.0f);
    PreRotateY(m, 90.0f);
    D3DXVECTOR3 out;
    const D3DXVECTOR3 v(0.0f, 0.0f, 1.0f);
    D3DXVec3TransformCoord(&out, &v, &m);
    // Rotated first (+z to +x, left-handed), then scaled, then translated.
    ExpectNear(out, {12.0f, 0.0f, 0.0f});
    D3DXMATRIX x;
    D3DXMatrixIdentity(&x);
    PreRotateX(x, 90.0f);
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXVec3TransformCoord(&out, &up, &x);
    ExpectNear(out, {0.0f, 0.0f, 1.0f});
}

} // namespace
