/*
 * Stores a callable in a buffer inside the wrapper and reaches it through a table of four
 * functions made for its type. _ops is the only record of the state: null means the buffer holds
 * no object, non-null means it holds a live object of the type the table belongs to. The
 * constructors build the object and then set _ops; Reset destroys it and clears _ops. Copies and
 * moves go through the same table, as the wrapper's own type does not name the callable.
 */
#pragma once
#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace Engine {

template <class Signature, std::size_t Capacity = 48>
class InplaceFunction;

// A copyable callable wrapper like std::function that never allocates: the
// callable lives in `Capacity` bytes inside the wrapper. A callable that does
// not fit is a compile error, not a silent heap fallback, so starting a tween
// with callbacks stays allocation-free. Capture a pointer to a larger state.
template <class R, class... Args, std::size_t Capacity>
class InplaceFunction<R(Args...), Capacity> {
public:
    static constexpr std::size_t capacity = Capacity;

    InplaceFunction() noexcept = default;
    InplaceFunction(std::nullptr_t) noexcept {}

    // The wrapper's own type is excluded so that copying a non-const wrapper picks the copy
    // constructor instead of nesting one wrapper inside another.
    template <class F, class D = std::decay_t<F>>
        requires(!std::is_same_v<D, InplaceFunction> && !std::is_same_v<D, std::nullptr_t> &&
                 std::is_invocable_r_v<R, D&, Args...>)
    InplaceFunction(F&& f) {
        // With the default capacity, a lambda capturing six 8-byte pointers just fits.
        static_assert(sizeof(D) <= Capacity,
                      "callable too large for InplaceFunction: capture a pointer or reference to the state instead");
        static_assert(alignof(D) <= alignof(std::max_align_t), "callable over-aligned for InplaceFunction");
        // The wrapper's move operations are noexcept, so a throwing move would end the program.
        static_assert(std::is_nothrow_move_constructible_v<D>, "callable must be nothrow move constructible");
        // The table instantiates copy for every callable, so move-only ones, such as a lambda
        // owning a std::unique_ptr, are refused here.
        static_assert(std::is_copy_constructible_v<D>, "callable must be copy constructible");
        if constexpr (std::is_pointer_v<D> || std::is_member_pointer_v<D> || IsStdFunction<D>::value) {
            // A null pointer or empty std::function leaves the wrapper empty, so operator bool
            // reports false instead of hiding a target that cannot be called.
            if (f == nullptr) return;
        }
        ::new (static_cast<void*>(_storage)) D(std::forward<F>(f));
        _ops = &kOps<D>;
    }

    InplaceFunction(const InplaceFunction& other) {
        if (other._ops) {
            other._ops->copy(_storage, other._storage);
            _ops = other._ops;
        }
    }
    InplaceFunction(InplaceFunction&& other) noexcept {
        if (other._ops) {
            other._ops->move(_storage, other._storage);
            _ops = other._ops;
            // A moved-from wrapper is definitely empty, as the callable's move alone leaves an
            // object that still needs destroying.
            other.Reset();
        }
    }
    InplaceFunction& operator=(const InplaceFunction& other) {
        if (this != &other) {
            // The copy may throw, so it is made aside first; the old callable is given up only in
            // the move, which cannot fail.
            InplaceFunction copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    InplaceFunction& operator=(InplaceFunction&& other) noexcept {
        // Without this test a self-move would destroy the callable before moving it.
        if (this != &other) {
            Reset();
            if (other._ops) {
                other._ops->move(_storage, other._storage);
                _ops = other._ops;
                other.Reset();
            }
        }
        return *this;
    }
    InplaceFunction& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }
    ~InplaceFunction() { Reset(); }

    explicit operator bool() const noexcept { return _ops != nullptr; }

    // Calling an empty wrapper throws std::bad_function_call, as std::function does.
    R operator()(Args... args) const {
        if (!_ops) throw std::bad_function_call();
        // The callable runs as non-const even through a const wrapper, so a mutable lambda can
        // change its captured state.
        return _ops->invoke(const_cast<unsigned char*>(_storage), std::forward<Args>(args)...);
    }

    void Reset() noexcept {
        if (_ops) {
            _ops->destroy(_storage);
            _ops = nullptr;
        }
    }

private:
    template <class T>
    struct IsStdFunction : std::false_type {};
    template <class S>
    struct IsStdFunction<std::function<S>> : std::true_type {};

    struct Ops {
        R (*invoke)(void*, Args&&...);
        void (*copy)(void* dst, const void* src);
        void (*move)(void* dst, void* src) noexcept;
        void (*destroy)(void*) noexcept;
    };

    // One table per callable type, with static lifetime, so wrappers can share the pointer and
    // copy it freely.
    template <class D>
    static constexpr Ops kOps{
        [](void* self, Args&&... args) -> R {
            // A void wrapper drops whatever the callable returns.
            if constexpr (std::is_void_v<R>)
                std::invoke(*static_cast<D*>(self), std::forward<Args>(args)...);
            else
                return std::invoke(*static_cast<D*>(self), std::forward<Args>(args)...);
        },
        [](void* dst, const void* src) { ::new (dst) D(*static_cast<const D*>(src)); },
        [](void* dst, void* src) noexcept {
            ::new (dst) D(std::move(*static_cast<D*>(src)));
        },
        [](void* self) noexcept { static_cast<D*>(self)->~D(); },
    };

    // Left uninitialised; its bytes mean something only while _ops is set. The alignment matches
    // the limit checked in the constructor.
    alignas(std::max_align_t) unsigned char _storage[Capacity];
    const Ops* _ops = nullptr;
};

}  // namespace Engine
