/*
 * Gives the math tests readable failures and comparisons with a tolerance. The PrintTo overloads
 * live in namespace Engine because gtest finds them there by argument-dependent lookup. The macros
 * pass ApproxEqual to EXPECT_PRED3, which prints the arguments of a failed check.
 */
#pragma once
#include <gtest/gtest.h>

#include <ostream>

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace Engine {
// gtest printers so failures show values.
inline void PrintTo(const Vector2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(const Vector3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
inline void PrintTo(const Vector4& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}
inline void PrintTo(const Quaternion& q, std::ostream* os) {
    *os << "Q(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
inline void PrintTo(const Color& c, std::ostream* os) { *os << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")"; }
}  // namespace Engine

// The lambda's commas must stay inside parentheses, or the preprocessor would split it into
// several macro arguments.
#define EXPECT_VEC3_NEAR(a, b, eps)                                                                \
    EXPECT_PRED3([](Engine::Vector3 x, Engine::Vector3 y, float tol) { return Engine::Vector3::ApproxEqual(x, y, tol); }, \
                 (a), (b), (eps))
// ApproxEqual accepts q and -q as equal, so this compares rotations, not components.
#define EXPECT_QUAT_NEAR(a, b, eps)                                                                          \
    EXPECT_PRED3([](Engine::Quaternion x, Engine::Quaternion y, float tol) {                                 \
        return Engine::Quaternion::ApproxEqual(x, y, tol);                                                     \
    }, (a), (b), (eps))
