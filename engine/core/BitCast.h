#pragma once
#include <type_traits>

namespace Engine {

// std::bit_cast, which the browser toolchain's libc++ lacks; both compilers'
// builtin does the same thing.
template <class To, class From>
constexpr To BitCast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
    return __builtin_bit_cast(To, from);
}

}  // namespace Engine
