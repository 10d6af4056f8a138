#pragma once
// Extended-precision (80-bit x87) elementary functions and constants. The
// pattern is defined by the x87 results, so on x86-64 the x87 instructions
// are used directly; other targets fall back to the C library.
#include <cmath>

namespace grovanta {

#if !defined(__x86_64__) && !defined(__i386__)
#warning "Patterns are only bit-identical on x86 with 80-bit long double"
#endif

// The x87 control word while a scope runs: 64-bit significands, rounding
// to nearest, whatever the thread started with, and the caller's word again
// after. The pattern is defined by extended arithmetic at full precision,
// and threads do not all start there: on Windows a thread made by the
// system (as Qt makes its pool's) starts at 53 bits, and every drawing
// would differ.
#if defined(__x86_64__) || defined(__i386__)
inline unsigned short X87ControlWord()
{
    unsigned short w;
    __asm__ __volatile__("fnstcw %0" : "=m"(w));
    return w;
}
inline void SetX87ControlWord(unsigned short w) { __asm__ __volatile__("fldcw %0" : : "m"(w)); }
#else
inline unsigned short X87ControlWord() { return 0; }
inline void SetX87ControlWord(unsigned short) {}
#endif

class ExtendedPrecision {
public:
    ExtendedPrecision() : FSaved(X87ControlWord())
    {
        // Precision control (bits 8-9) 11: 64 bits; rounding (10-11) 00: nearest.
        const unsigned short full = static_cast<unsigned short>((FSaved & ~0x0F00u) | 0x0300u);
        if (full != FSaved) SetX87ControlWord(full);
    }
    ~ExtendedPrecision()
    {
        if (X87ControlWord() != FSaved) SetX87ControlWord(FSaved);
    }
    ExtendedPrecision(const ExtendedPrecision&) = delete;
    ExtendedPrecision& operator=(const ExtendedPrecision&) = delete;

private:
    unsigned short FSaved;
};

// Nearest extended value to pi (mantissa C90FDAA22168C235), and the
// nearest double, for the geometry done in doubles.
constexpr long double kPi = 3.14159265358979323846264338327950288L;
constexpr double kPiDouble = 3.14159265358979323846;
static_assert(kPiDouble == double(kPi));

// Millimetre scales: the extended values nearest to the exact quotients.
// 25.4 is not representable, so the quotients are formed from integers.
constexpr long double kPointsPerMM = 720.0L / 254.0L; // 72 / 25.4
constexpr long double kPixelsPerMM = 1000.0L / 254.0L; // 100 / 25.4
constexpr long double kInchPerMM = 10.0L / 254.0L;     // 1 / 25.4
constexpr long double kMMPerInch = 25.4L;

inline long double ExtLn(long double x)
{
#if defined(__x86_64__) || defined(__i386__)
    long double r;
    // ln(x) = log2(x) x ln(2), one fyl2x with y = ln 2.
    __asm__("fldln2\n\tfxch\n\tfyl2x" : "=t"(r) : "0"(x) : "st(1)");
    return r;
#else
    return std::log(x);
#endif
}

inline long double ExtSin(long double x)
{
#if defined(__x86_64__) || defined(__i386__)
    long double r;
    __asm__("fsin" : "=t"(r) : "0"(x));
    return r;
#else
    return std::sin(x);
#endif
}

inline long double ExtCos(long double x)
{
#if defined(__x86_64__) || defined(__i386__)
    long double r;
    __asm__("fcos" : "=t"(r) : "0"(x));
    return r;
#else
    return std::cos(x);
#endif
}

inline long double ExtSqrt(long double x) { return std::sqrt(x); }

// The angle of (x, y) from the x axis, -pi to pi: one fpatan.
inline long double ExtAtan2(long double y, long double x)
{
#if defined(__x86_64__) || defined(__i386__)
    long double r;
    __asm__("fpatan" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
    return r;
#else
    return std::atan2(y, x);
#endif
}

inline long double ExtTan(long double x)
{
#if defined(__x86_64__) || defined(__i386__)
    long double r;
    // fptan pushes 1 after the tangent: popped.
    __asm__("fptan\n\tfstp %%st(0)" : "=t"(r) : "0"(x));
    return r;
#else
    return std::tan(x);
#endif
}

// acos from the angle of (x, sqrt(1 - x^2)).
inline long double ExtAcos(long double x) { return ExtAtan2(ExtSqrt((1 - x) * (1 + x)), x); }

// The length of (x, y) in extended precision, rounded once to double: the
// same bits wherever the x87 unit computes it, unlike the C libraries'
// hypot. (Lengths of page-sized vectors: no overflow to fear.)
inline double ExtHypot(double x, double y)
{
    const long double lx = x, ly = y;
    return static_cast<double>(ExtSqrt(lx * lx + ly * ly));
}

// Geometry that reaches a file takes its trigonometry from here, so that
// every platform writes the same bytes; these are the double forms.
inline double Atan2Double(double y, double x) { return static_cast<double>(ExtAtan2(y, x)); }
inline double SinDouble(double x) { return static_cast<double>(ExtSin(x)); }
inline double CosDouble(double x) { return static_cast<double>(ExtCos(x)); }
inline double TanDouble(double x) { return static_cast<double>(ExtTan(x)); }
inline double AcosDouble(double x) { return static_cast<double>(ExtAcos(x)); }

// Value limited to the range between the two bounds, whichever is smaller.
inline long double ClampOrdered(long double value, long double bound1, long double bound2)
{
    const long double lower = bound2 > bound1 ? bound1 : bound2;
    const long double upper = bound2 >= bound1 ? bound2 : bound1;
    if (value < lower) return lower;
    if (value > upper) return upper;
    return value;
}

} // namespace grovanta
