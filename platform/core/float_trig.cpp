// The C library's float trigonometry, defined here for the whole program, so that a simulation steps the
// same to the bit on every C library. The desktop's (glibc) and the browser's (musl) round about one
// result in a hundred differently, and the physics (Bullet, linked from the system on the desktop, calls
// these by name), the scripted driver and the game's own maths all feed on them; in a few hundred steps a
// drive parts ways. Computed in double with nothing but + - * / and sqrt, which round the same everywhere,
// then rounded once to float: within one unit in the last place.
//
// No maths header here: this file gives the definitions those headers declare.

#include <cstdint>
#include <cstring>

namespace {

constexpr double pi = 3.141592653589793238462643383279502884;
constexpr double half_pi = pi / 2;
constexpr double two_over_pi = 2 / pi;
// pi/2 in two parts, the first of 33 bits, so that n * its first part is exact for the n of any |x| < 2^20.
constexpr double half_pi_high = 1.57079632673412561417e+00;
constexpr double half_pi_low = 6.07710050650619224932e-11;
constexpr double two_pi = 2 * pi;
constexpr double exact_reduction_limit = 1 << 20;

bool finite(float x) {
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return (bits & 0x7f800000u) != 0x7f800000u;
}

double abs_of(double x) {
    return x < 0 ? -x : x;
}

double square_root(double x) {
    return __builtin_sqrt(x);
}

/// The series' coefficients, highest power first: -1/first!, +1/(first + 2)!, ... (atan's: -1/3, +1/5, ...).
template <int count>
struct Series {
    double c[count];
};

template <int count>
constexpr Series<count> series(int first, bool factorial) {
    Series<count> s{};
    for (int k = 0; k < count; ++k) {
        const int n = first + 2 * k;
        double d = factorial ? 1 : n;
        if (factorial)
            for (int m = 2; m <= n; ++m) d *= m;
        s.c[count - 1 - k] = (k % 2 ? 1 : -1) / d;
    }
    return s;
}

// To the term below a double's rounding: for |y| <= pi/4 (sin, cos) and t <= tan(pi/16) (atan).
constexpr auto sin_series = series<9>(3, true);   // y^3 .. y^19, after y
constexpr auto cos_series = series<10>(2, true);  // y^2 .. y^20, after 1
constexpr auto atan_series = series<11>(3, false);

template <int count>
double horner(const Series<count>& s, double z) {
    double sum = 0;
    for (double c : s.c) sum = c + z * sum;
    return sum;
}

double sin_kernel(double y) {
    // The series starts at -y^3/3!: sin = y + y z (-1/3! + z/5! ...).
    return y + y * (y * y) * horner(sin_series, y * y);
}

double cos_kernel(double y) {
    return 1 + (y * y) * horner(cos_series, y * y);
}

double fmod_two_pi(double x) {
    const double turns = x / two_pi;
    // Past 2^52 a double is a whole number already.
    const double whole =
        abs_of(turns) < 4503599627370496.0 ? static_cast<double>(static_cast<std::int64_t>(turns)) : turns;
    return x - whole * two_pi;
}

/// x = q * pi/2 + y with |y| <= pi/4 (a little more far out): {q mod 4, y}.
struct Reduced {
    int quadrant;
    double y;
};

Reduced reduce(double x) {
    // Far out (no game angle is), whole turns go first, a little less exactly; each pass leaves at most
    // 2^-51 of what it was given.
    while (abs_of(x) >= exact_reduction_limit) x = fmod_two_pi(x);
    const double q = x * two_over_pi;
    const auto n = static_cast<std::int64_t>(q < 0 ? q - 0.5 : q + 0.5);
    const double fn = static_cast<double>(n);
    return {static_cast<int>(n & 3), (x - fn * half_pi_high) - fn * half_pi_low};
}

struct SinCos {
    double sin, cos;
};

SinCos sin_cos(double x) {
    const Reduced r = reduce(x);
    const double s = sin_kernel(r.y), c = cos_kernel(r.y);
    switch (r.quadrant) {
        case 0:
            return {s, c};
        case 1:
            return {c, -s};
        case 2:
            return {-s, -c};
        default:
            return {-c, s};
    }
}

/// atan for t >= 0: past 1 from its reciprocal, then twice halved (tan(a/2) = t / (1 + sqrt(1 + t^2))) to
/// at most tan(pi/16), where its series is short.
double atan_positive(double t) {
    const bool inverted = t > 1;
    if (inverted) t = 1 / t;
    for (int i = 0; i < 2; ++i) t = t / (1 + square_root(1 + t * t));
    const double a = 4 * (t + t * (t * t) * horner(atan_series, t * t));
    return inverted ? half_pi - a : a;
}

double atan2_double(double y, double x) {
    const double a = atan_positive(abs_of(y) / abs_of(x));
    const double angle = x < 0 ? pi - a : a;
    return y < 0 ? -angle : angle;
}

bool negative(float x) {
    return __builtin_signbit(x);
}

/// NaN for any x that is not finite, 0 for one that is.
float nan_of(float x) {
    return x - x;
}

float clamp_unit(double v) {
    return static_cast<float>(v > 1 ? 1 : v < -1 ? -1 : v);
}

}  // namespace

extern "C" {

float sinf(float x) {
    if (x == 0) return x;  // keeps the sign of zero
    if (!finite(x)) return nan_of(x);
    return clamp_unit(sin_cos(x).sin);
}

float cosf(float x) {
    if (!finite(x)) return nan_of(x);
    return clamp_unit(sin_cos(x).cos);
}

void sincosf(float x, float* s, float* c) {
    *s = sinf(x);
    *c = cosf(x);
}

float tanf(float x) {
    if (x == 0) return x;
    if (!finite(x)) return nan_of(x);
    const SinCos sc = sin_cos(x);
    return static_cast<float>(sc.sin / sc.cos);
}

float atanf(float x) {
    if (x != x) return x;
    if (x == 0) return x;
    const double a = finite(x) ? atan_positive(abs_of(x)) : half_pi;
    return static_cast<float>(negative(x) ? -a : a);
}

float atan2f(float y, float x) {
    if (x != x || y != y) return x + y;
    const double sign = negative(y) ? -1 : 1;
    // Zeros and infinities, as the C standard has them.
    if (y == 0) return static_cast<float>(sign * (negative(x) ? pi : 0.0));
    if (x == 0) return static_cast<float>(sign * half_pi);
    if (!finite(x) && !finite(y)) return static_cast<float>(sign * (x < 0 ? 3 * pi / 4 : pi / 4));
    if (!finite(x)) return static_cast<float>(sign * (x < 0 ? pi : 0.0));
    if (!finite(y)) return static_cast<float>(sign * half_pi);
    return static_cast<float>(atan2_double(y, x));
}

float asinf(float x) {
    if (!(x >= -1 && x <= 1)) return nan_of(x) / nan_of(x);
    if (x == 0) return x;
    const double d = x;
    return static_cast<float>(atan2_double(d, square_root((1 - d) * (1 + d))));
}

float acosf(float x) {
    if (!(x >= -1 && x <= 1)) return nan_of(x) / nan_of(x);
    const double d = x;
    return static_cast<float>(atan2_double(square_root((1 - d) * (1 + d)), d));
}

}  // extern "C"
