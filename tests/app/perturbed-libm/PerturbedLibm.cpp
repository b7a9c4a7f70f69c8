// A stand-in for another platform's maths library: loaded before the real one
// (LD_PRELOAD), every sine, cosine, exponential, logarithm and power it hands
// out is one unit in the last place above the real result. Libraries differ
// by about that much between platforms; a game played with this one must
// trace exactly what it traces with the real one, or something the leaderboard
// server re-simulates hangs on the maths library.
//
// No maths header: it declares these same functions with noexcept and
// attributes of its own, which would clash with the definitions below.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

template <class F>
F Real(const char* name) {
    void* found = dlsym(RTLD_NEXT, name);
    if (!found) {
        std::fprintf(stderr, "perturbed maths library: no %s to wrap\n", name);
        std::abort();
    }
    return reinterpret_cast<F>(found);
}

float Nudge(float v) { return __builtin_isfinite(v) ? __builtin_nextafterf(v, __builtin_inff()) : v; }
double Nudge(double v) { return __builtin_isfinite(v) ? __builtin_nextafter(v, __builtin_inf()) : v; }

}  // namespace

#define PERTURB_UNARY(name)                                                   \
    float name##f(float x) {                                                  \
        static const auto real = Real<float (*)(float)>(#name "f");           \
        return Nudge(real(x));                                                \
    }                                                                         \
    double name(double x) {                                                   \
        static const auto real = Real<double (*)(double)>(#name);             \
        return Nudge(real(x));                                                \
    }
#define PERTURB_BINARY(name)                                                  \
    float name##f(float x, float y) {                                         \
        static const auto real = Real<float (*)(float, float)>(#name "f");    \
        return Nudge(real(x, y));                                             \
    }                                                                         \
    double name(double x, double y) {                                         \
        static const auto real = Real<double (*)(double, double)>(#name);     \
        return Nudge(real(x, y));                                             \
    }

extern "C" {
PERTURB_UNARY(sin)
PERTURB_UNARY(cos)
PERTURB_UNARY(tan)
PERTURB_UNARY(asin)
PERTURB_UNARY(acos)
PERTURB_UNARY(atan)
PERTURB_UNARY(exp)
PERTURB_UNARY(exp2)
PERTURB_UNARY(log)
PERTURB_UNARY(log2)
PERTURB_UNARY(cbrt)
PERTURB_BINARY(atan2)
PERTURB_BINARY(pow)

// Compilers join a sine and a cosine of one angle into a single call.
void sincosf(float x, float* s, float* c) {
    static const auto real = Real<void (*)(float, float*, float*)>("sincosf");
    real(x, s, c);
    *s = Nudge(*s);
    *c = Nudge(*c);
}
void sincos(double x, double* s, double* c) {
    static const auto real = Real<void (*)(double, double*, double*)>("sincos");
    real(x, s, c);
    *s = Nudge(*s);
    *c = Nudge(*c);
}
}
