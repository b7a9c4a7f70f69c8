#pragma once
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace Engine {

// 4x4 float matrix, column-major: element (row r, column c) is m[c * 4 + r], so
// the 16 floats can go straight to glUniformMatrix4fv(..., GL_FALSE, m).
// Matrices act on column vectors: M * v, and (A * B) * v == A * (B * v).
//
// Projection / view conventions (OpenGL clip space, left-handed view space):
//  - View space: x right, y up, looking along +z (same handedness as the world).
//  - Perspective / Ortho map view z = zNear to NDC z = -1 and z = zFar to +1;
//    NDC x, y in [-1, 1]. Perspective puts clip w = +z_view.
//  - LookAt(eye, target, up) is the world-to-view matrix of a camera at eye
//    looking at target: target ends up on the +z axis, `up` towards +y. It is
//    the inverse of TRS(eye, Quaternion::LookRotation(target - eye, up), one).
struct Matrix4x4 {
    float m[16] = {};  // default-constructs to all zeros

    constexpr float& operator()(int r, int c) { return m[c * 4 + r]; }
    constexpr float operator()(int r, int c) const { return m[c * 4 + r]; }

    static constexpr Matrix4x4 zero() { return {}; }
    static constexpr Matrix4x4 identity() {
        Matrix4x4 r;
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
        return r;
    }

    // Translation * Rotation * Scale: scales first, then rotates, then translates.
    static Matrix4x4 TRS(Vector3 pos, Quaternion rot, Vector3 scale);
    static Matrix4x4 Translate(Vector3 v);
    static Matrix4x4 Rotate(Quaternion q);
    static Matrix4x4 Scale(Vector3 v);
    static Matrix4x4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    static Matrix4x4 LookAt(Vector3 eye, Vector3 target, Vector3 up = Vector3::up());

    friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
    friend Vector4 operator*(const Matrix4x4& a, Vector4 v);
    Matrix4x4& operator*=(const Matrix4x4& o) { return *this = *this * o; }

    // Full transform with perspective divide by the resulting w.
    Vector3 MultiplyPoint(Vector3 p) const;
    // Affine transform: ignores the bottom row (no divide). Faster for TRS matrices.
    Vector3 MultiplyPoint3x4(Vector3 p) const;
    // Upper 3x3 only: no translation.
    Vector3 MultiplyVector(Vector3 v) const;

    // General inverse; returns zero() when the matrix is singular.
    Matrix4x4 inverse() const;
    Matrix4x4 transpose() const;
    float determinant() const;

    constexpr Vector4 GetColumn(int c) const { return {m[c * 4], m[c * 4 + 1], m[c * 4 + 2], m[c * 4 + 3]}; }
    constexpr Vector4 GetRow(int r) const { return {m[r], m[4 + r], m[8 + r], m[12 + r]}; }
    constexpr void SetColumn(int c, Vector4 v) {
        m[c * 4] = v.x; m[c * 4 + 1] = v.y; m[c * 4 + 2] = v.z; m[c * 4 + 3] = v.w;
    }
    constexpr void SetRow(int r, Vector4 v) { m[r] = v.x; m[4 + r] = v.y; m[8 + r] = v.z; m[12 + r] = v.w; }
    // Translation part (column 3).
    constexpr Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }

    friend bool operator==(const Matrix4x4& a, const Matrix4x4& b);
    friend bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !(a == b); }
    static bool ApproxEqual(const Matrix4x4& a, const Matrix4x4& b, float eps = 1e-5f);
};

}  // namespace Engine
