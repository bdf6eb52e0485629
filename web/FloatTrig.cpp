// sinf, cosf and sincosf for the browser build, computed as the desktop's C library (glibc 2.28 and
// later) computes them, so that both builds move the game by the same floats: the browser's C library
// has other routines, whose results differ in the last bit for about one argument in 400, and a
// recorded run then drifts apart once such a value reaches the physics (a platform moved by a sine).
//
// The method: the argument in double precision, reduced by multiples of pi/2 (in double for |x| < 120,
// against 2/pi to 192 bits above that), then a polynomial of sine or cosine in double, rounded to float
// once. Every multiply-add is fused, as in the variant the desktop's library picks on a processor with
// FMA (any x86-64 of the last ten years); the browser has no such instruction, so std::fma computes them
// exactly in software, a few per call. All 2^32 float arguments give the desktop's results bit for bit.
// Linked in place of the C library's own functions (cmake/Web.cmake); without __EMSCRIPTEN__ only the
// Stride* names exist, for checks on the desktop.

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

struct SinCosTable {
    double sign[4];  // sign of the sine in each quadrant
    double hpiInv;   // 2/pi * 2^24
    double hpi;      // pi/2
    double c0, c1, s1, c2, s2, c3, s3, c4;
};

// [0] for quadrants 0 and 1, [1] for 2 and 3 (the polynomials' signs turned).
constexpr SinCosTable k_tables[2] = {
    {{1.0, -1.0, -1.0, 1.0}, 0x1.45f306dc9c883p+23, 0x1.921fb54442d18p+0, 0x1p+0, -0x1.ffffffd0c621cp-2,
     -0x1.555545995a603p-3, 0x1.55553e1068f19p-5, 0x1.1107605230bc4p-7, -0x1.6c087e89a359dp-10,
     -0x1.994eb3774cf24p-13, 0x1.99343027bf8c3p-16},
    {{1.0, -1.0, -1.0, 1.0}, 0x1.45f306dc9c883p+23, 0x1.921fb54442d18p+0, -0x1p+0, 0x1.ffffffd0c621cp-2,
     -0x1.555545995a603p-3, -0x1.55553e1068f19p-5, 0x1.1107605230bc4p-7, 0x1.6c087e89a359dp-10,
     -0x1.994eb3774cf24p-13, -0x1.99343027bf8c3p-16},
};

// 2/pi in windows of 32 bits, each 8 bits on from the last.
constexpr uint32_t k_invPio4[24] = {
    0xa2,       0xa2f9,     0xa2f983,   0xa2f9836e, 0xf9836e4e, 0x836e4e44, 0x6e4e4415, 0x4e441529,
    0x441529fc, 0x1529fc27, 0x29fc2757, 0xfc2757d1, 0x2757d1f5, 0x57d1f534, 0xd1f534dd, 0xf534ddc0,
    0x34ddc0db, 0xddc0db62, 0xc0db6295, 0xdb629599, 0x6295993c, 0x95993c43, 0x993c4390, 0x3c439041};

constexpr double k_pi63 = 0x1.921fb54442d18p-62;
constexpr float k_pio4 = 0x1.921fb6p-1f;

uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

uint32_t AbsTop12(float x) { return (Bits(x) >> 20) & 0x7ff; }

// The polynomial of sin (n even) or cos (n odd) at x, x2 = x*x.
float Poly(double x, double x2, const SinCosTable* p, int n) {
    if ((n & 1) == 0) {
        const double x3 = x * x2;
        const double s1 = std::fma(x2, p->s3, p->s2);
        const double x7 = x3 * x2;
        const double s = std::fma(x3, p->s1, x);
        return static_cast<float>(std::fma(x7, s1, s));
    }
    const double x4 = x2 * x2;
    const double c2 = std::fma(x2, p->c4, p->c3);
    const double c1 = std::fma(x2, p->c1, p->c0);
    const double x6 = x4 * x2;
    const double c = std::fma(x4, p->c2, c1);
    return static_cast<float>(std::fma(x6, c2, c));
}

void PolyBoth(double x, double x2, const SinCosTable* p, int n, float* sinp, float* cosp) {
    const double x4 = x2 * x2;
    const double x3 = x2 * x;
    const double c2 = std::fma(x2, p->c4, p->c3);
    const double s1 = std::fma(x2, p->s3, p->s2);
    float* const s_out = (n & 1) ? cosp : sinp;
    float* const c_out = (n & 1) ? sinp : cosp;
    const double c1 = std::fma(x2, p->c1, p->c0);
    const double x5 = x3 * x2;
    const double x6 = x4 * x2;
    const double s = std::fma(x3, p->s1, x);
    const double c = std::fma(x4, p->c2, c1);
    *s_out = static_cast<float>(std::fma(x5, s1, s));
    *c_out = static_cast<float>(std::fma(x6, c2, c));
}

// x - n*pi/2 for |x| < 120.
double ReduceFast(double x, const SinCosTable* p, int* np) {
    const double r = x * p->hpiInv;
    const int n = (static_cast<int32_t>(r) + 0x800000) >> 24;
    *np = n;
    return std::fma(-static_cast<double>(n), p->hpi, x);
}

// The same for larger arguments, in fixed point against 2/pi.
double ReduceLarge(uint32_t xi, int* np) {
    const uint32_t* arr = &k_invPio4[(xi >> 26) & 15];
    const int shift = (xi >> 23) & 7;
    xi = (xi & 0xffffff) | 0x800000;
    xi <<= shift;
    uint64_t res0 = static_cast<uint32_t>(xi * arr[0]);
    const uint64_t res1 = static_cast<uint64_t>(xi) * arr[4];
    const uint64_t res2 = static_cast<uint64_t>(xi) * arr[8];
    res0 = (res2 >> 32) | (res0 << 32);
    res0 += res1;
    const uint64_t n = (res0 + (1ULL << 61)) >> 62;
    res0 -= n << 62;
    const double x = static_cast<double>(static_cast<int64_t>(res0));
    *np = static_cast<int>(n);
    return x * k_pi63;
}

}  // namespace

float StrideSinf(float y) {
    double x = y;
    int n = 0;
    const SinCosTable* p = &k_tables[0];
    if (AbsTop12(y) < AbsTop12(k_pio4)) {
        if (AbsTop12(y) < AbsTop12(0x1p-12f)) return y;
        return Poly(x, x * x, p, 0);
    }
    if (AbsTop12(y) < AbsTop12(120.0f)) {
        x = ReduceFast(x, p, &n);
        const double s = p->sign[n & 3];
        if (n & 2) p = &k_tables[1];
        return Poly(x * s, x * x, p, n);
    }
    if (AbsTop12(y) < AbsTop12(INFINITY)) {
        const uint32_t xi = Bits(y);
        const int sign = static_cast<int>(xi >> 31);
        x = ReduceLarge(xi, &n);
        const double s = p->sign[(n + sign) & 3];
        if ((n + sign) & 2) p = &k_tables[1];
        return Poly(x * s, x * x, p, n);
    }
    return (y - y) / (y - y);  // NaN for infinities and NaNs
}

float StrideCosf(float y) {
    double x = y;
    int n = 0;
    const SinCosTable* p = &k_tables[0];
    if (AbsTop12(y) < AbsTop12(k_pio4)) {
        if (AbsTop12(y) < AbsTop12(0x1p-12f)) return 1.0f;
        return Poly(x, x * x, p, 1);
    }
    if (AbsTop12(y) < AbsTop12(120.0f)) {
        x = ReduceFast(x, p, &n);
        const double s = p->sign[n & 3];
        if (n & 2) p = &k_tables[1];
        return Poly(x * s, x * x, p, n ^ 1);
    }
    if (AbsTop12(y) < AbsTop12(INFINITY)) {
        const uint32_t xi = Bits(y);
        const int sign = static_cast<int>(xi >> 31);
        x = ReduceLarge(xi, &n);
        const double s = p->sign[(n + sign) & 3];
        if ((n + sign) & 2) p = &k_tables[1];
        return Poly(x * s, x * x, p, n ^ 1);
    }
    return (y - y) / (y - y);
}

void StrideSincosf(float y, float* sinp, float* cosp) {
    double x = y;
    int n = 0;
    const SinCosTable* p = &k_tables[0];
    if (AbsTop12(y) < AbsTop12(k_pio4)) {
        const double x2 = x * x;
        if (AbsTop12(y) < AbsTop12(0x1p-12f)) {
            *sinp = y;
            *cosp = 1.0f;
            return;
        }
        PolyBoth(x, x2, p, 0, sinp, cosp);
        return;
    }
    if (AbsTop12(y) < AbsTop12(120.0f)) {
        x = ReduceFast(x, p, &n);
        const double s = p->sign[n & 3];
        if (n & 2) p = &k_tables[1];
        PolyBoth(x * s, x * x, p, n, sinp, cosp);
        return;
    }
    if (AbsTop12(y) < AbsTop12(INFINITY)) {
        const uint32_t xi = Bits(y);
        const int sign = static_cast<int>(xi >> 31);
        x = ReduceLarge(xi, &n);
        const double s = p->sign[(n + sign) & 3];
        if ((n + sign) & 2) p = &k_tables[1];
        PolyBoth(x * s, x * x, p, n, sinp, cosp);
        return;
    }
    *sinp = *cosp = (y - y) / (y - y);
}

#ifdef __EMSCRIPTEN__
extern "C" {
float sinf(float x) { return StrideSinf(x); }
float cosf(float x) { return StrideCosf(x); }
void sincosf(float x, float* s, float* c) { StrideSincosf(x, s, c); }
}
#endif
