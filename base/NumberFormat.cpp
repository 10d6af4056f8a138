/*
 * Turns numbers into fixed-notation text by reducing a long double to an 18-digit integer with a
 * power of ten and then laying out its digits by hand. The reduction first tries a single 128-bit
 * product and falls back to slower digit generation, chosen by binary exponent, when that product
 * cannot be used. Rounding therefore happens twice, to 18 digits and then to the requested
 * decimals. The string functions wrap the buffer ones, and a parsed format hands its width and
 * decimals to the same path. Coordinates in double take a separate route through a scaled 64-bit
 * integer or to_chars. Calls share only constant tables.
 */
#include "base/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace grovanta {

namespace {

// Indexed by exponent. 10^19 is the largest power of ten below 2^64, so the table ends there.
constexpr uint64_t kPow10[20] = {1ULL,
                                 10ULL,
                                 100ULL,
                                 1000ULL,
                                 10000ULL,
                                 100000ULL,
                                 1000000ULL,
                                 10000000ULL,
                                 100000000ULL,
                                 1000000000ULL,
                                 10000000000ULL,
                                 100000000000ULL,
                                 1000000000000ULL,
                                 10000000000000ULL,
                                 100000000000000ULL,
                                 1000000000000000ULL,
                                 10000000000000000ULL,
                                 100000000000000000ULL,
                                 1000000000000000000ULL,
                                 10000000000000000000ULL};

// |value| as digits x 10^exp10 with digits < 10^18: the 18 significant
// digits, the 19th rounding the magnitude up when it is 5 or more.
struct Decimal18 {
    // For a nonzero value the first digit is nonzero too, so digits lies in 10^17 to 10^18 - 1.
    // The layout code relies on this when it counts digits.
    uint64_t digits = 0;
    int exp10 = 0;
};

using u128 = unsigned __int128;

// Rounds 19 collected significant digits to 18. first is the power of ten
// of the first digit plus one (value = 0.d1d2... x 10^first).
Decimal18 Round19(const unsigned char* dig, int first)
{
    // Needs dig[0] to dig[18] filled, so callers pad with zeros first. Only the 19th digit decides
    // the rounding; whatever followed it has already been cut.
    uint64_t d = 0;
    for (int i = 0; i < 18; ++i) d = d * 10 + dig[i];
    if (dig[18] >= 5) {
        ++d;
        // Eighteen nines rounded up give 10^18, which has 19 digits. It becomes 10^17 with the
        // exponent one higher, the same value in range again.
        if (d == kPow10[18]) {
            d = kPow10[17];
            ++first;
        }
    }
    // Eighteen digits read as an integer are 10^18 times 0.d1d2..., hence the 18 taken off. For
    // 0.0625, first is -1 and the result is 625000000000000000 x 10^-19.
    return {d, first - 18};
}

// Appends the fraction digits of m x 2^-q one by one (multiply by ten, take
// the integer part) until 19 significant digits or the fraction runs out.
template <class U>
void FractionDigits(uint64_t m, int q, unsigned char* dig, int& nd, int& first)
{
    // U must hold q + 4 bits, because the fraction is below 2^q and ten times it is below 2^(q +
    // 4). After the multiplication the bits from q upwards are the next digit, 0 to 9, and the
    // mask keeps the rest.
    const U mask = (U{1} << q) - 1;
    U f = U{m} & mask;
    while (nd < 19 && f != 0) {
        f *= 10;
        const auto d = static_cast<unsigned char>(f >> q);
        f &= mask;
        // Holds only while no digit has been stored, so zeros after an integer part are kept. For
        // 0.0625 the first digit is 0 and first drops to -1, then 6, 2 and 5 are stored and the
        // fraction is used up.
        if (nd == 0 && d == 0) { // leading zeros are not significant
            --first;
            continue;
        }
        dig[nd++] = d;
    }
}

// Exact digit generation for m x 2^-q with q <= 124 (fraction bits fit in
// 128 bits even after a multiplication by 10).
Decimal18 DecimalOfScaled(uint64_t m, int q)
{
    // Integer digits go in first, fraction digits after them, until there are 19. The value must
    // not be zero, or no leading digit would be found.
    unsigned char dig[20];
    int nd = 0;
    int first = 0;
    // Shifting a 64-bit value by 64 or more is undefined, and from q = 64 on the integer part is
    // zero anyway.
    uint64_t ip = q >= 64 ? 0 : (m >> q);
    if (ip != 0) {
        char tmp[20];
        int n = 0;
        while (ip != 0) {
            tmp[n++] = static_cast<char>(ip % 10);
            ip /= 10;
        }
        // An integer part of n digits puts the decimal point after digit n, so 0.d1d2... is scaled
        // by 10^n. Without an integer part first stays 0 and FractionDigits lowers it.
        first = n;
        for (int i = n - 1; i >= 0 && nd < 19; --i) dig[nd++] = static_cast<unsigned char>(tmp[i]);
    }
    if (nd < 19 && q > 0) {
        // The narrow type is only for speed; both instantiations produce the same digits wherever
        // both fit.
        if (q <= 60) // the fraction and its tenfold fit in 64 bits
            FractionDigits<uint64_t>(m, q, dig, nd, first);
        else
            FractionDigits<u128>(m, q, dig, nd, first);
    }
    while (nd < 19) dig[nd++] = 0;
    return Round19(dig, first);
}

// For whole values below 2^128, which have at most 39 digits. The digits come out lowest first and
// are read back from the top; those after the 19th count only through n, the exponent. v must not
// be zero.
Decimal18 DecimalOfInteger(u128 v)
{
    char tmp[40];
    int n = 0;
    while (v != 0) {
        tmp[n++] = static_cast<char>(v % 10);
        v /= 10;
    }
    unsigned char dig[19];
    int nd = 0;
    for (int i = n - 1; i >= 0 && nd < 19; --i) dig[nd++] = static_cast<unsigned char>(tmp[i]);
    while (nd < 19) dig[nd++] = 0;
    return Round19(dig, n);
}

// Magnitudes beyond 2^128 or below 2^-61: the C library's exact conversion
// to 41 significant digits, then our own rounding to 18.
Decimal18 DecimalOfExtreme(long double a)
{
    // One digit, a point, 40 digits and an exponent of at most four figures with its sign stay
    // well inside 80 characters.
    char text[80];
    std::snprintf(text, sizeof text, "%.40Le", a);
    unsigned char dig[19];
    int nd = 0;
    const char* p = text;
    // Only digits are picked up, so the decimal point may be whatever the locale prints.
    for (; *p != 0 && *p != 'e' && *p != 'E'; ++p)
        if (*p >= '0' && *p <= '9' && nd < 19) dig[nd++] = static_cast<unsigned char>(*p - '0');
    int e = 0;
    if (*p != 0) e = std::atoi(p + 1);
    while (nd < 19) dig[nd++] = 0;
    // The C notation has one digit before the point while Round19 expects none, so the exponent
    // grows by one: 6.25e-2 is 0.625 x 10^-1.
    return Round19(dig, e + 1);
}

// 5^k for k = 0..27, all below 2^64.
constexpr uint64_t kPow5[28] = {1ULL,
                                5ULL,
                                25ULL,
                                125ULL,
                                625ULL,
                                3125ULL,
                                15625ULL,
                                78125ULL,
                                390625ULL,
                                1953125ULL,
                                9765625ULL,
                                48828125ULL,
                                244140625ULL,
                                1220703125ULL,
                                6103515625ULL,
                                30517578125ULL,
                                152587890625ULL,
                                762939453125ULL,
                                3814697265625ULL,
                                19073486328125ULL,
                                95367431640625ULL,
                                476837158203125ULL,
                                2384185791015625ULL,
                                11920928955078125ULL,
                                59604644775390625ULL,
                                298023223876953125ULL,
                                1490116119384765625ULL,
                                7450580596923828125ULL};

// The usual magnitudes (about 1e-9 to 1e18): the first 19 digits come from
// one 64 x 64-bit product, floor(m x 2^-q x 10^k) = (m x 5^k) >> (q - k).
bool FastDecimal18(uint64_t m, int q, Decimal18& out)
{
    // Holds only when the top bit of m is set, which the caller checks. 1233/4096 approximates
    // log10(2), and the estimate of k may be off by one in either direction.
    const int e2 = 63 - q; // 2^e2 <= a < 2^(e2 + 1)
    // floor(log10(2^e2)), close enough to start; corrected below.
    int k = 18 - ((e2 * 1233) >> 12);
    // Looks for the k that gives n exactly 19 digits. For 12, e2 is 3 and k starts at 18, giving
    // 12 x 10^18, which is too large; k = 17 gives 1.2 x 10^18, so digits is 1.2 x 10^17 and exp10
    // is -16.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Keeps the index inside kPow5 and the shift inside 0 to 127. Returning false is no error:
        // the caller then uses a slower method.
        if (k < 0 || k > 27 || q - k < 0 || q - k >= 128) return false;
        const u128 prod = u128{m} * kPow5[k];
        const int shift = q - k;
        const u128 n128 = shift == 0 ? prod : (prod >> shift);
        // Compared in 128 bits, before narrowing, since the quotient may exceed 64 bits.
        if (n128 >= u128{kPow10[19]}) {
            --k;
            continue;
        }
        const uint64_t n = static_cast<uint64_t>(n128);
        if (n < kPow10[18]) {
            ++k;
            continue;
        }
        uint64_t d = n / 10;
        int exp10 = 1 - k;
        // The increment sits behind the first test, so d grows only when the 19th digit is 5 or
        // more. A carry to 10^18 is renormalised as in Round19.
        if (n % 10 >= 5 && ++d == kPow10[18]) {
            d = kPow10[17];
            ++exp10;
        }
        out = {d, exp10};
        return true;
    }
    return false;
}

// Takes the number apart by its x87 layout: eight bytes of mantissa with an explicit top bit, then
// two bytes of sign and exponent. Another long double format would be misread even if it passed
// the size check.
Decimal18 ToDecimal18(long double a) // a > 0, finite
{
    uint64_t m;
    uint16_t se;
    static_assert(sizeof(long double) >= 10, "80-bit extended long double expected");
    std::memcpy(&m, &a, 8);
    std::memcpy(&se, reinterpret_cast<const char*>(&a) + 8, 2);
    // 16383 is the exponent bias, and 63 more comes off because m is read as an integer instead of
    // as 1.xxx. For 1.0, m is 2^63 and e is -63.
    int e = (se & 0x7fff) - 16383 - 63; // a = m x 2^e
    Decimal18 fast;
    // Subnormal numbers lack the top bit, which FastDecimal18 assumes; they go on to
    // DecimalOfExtreme.
    if ((m >> 63) != 0 && FastDecimal18(m, -e, fast)) return fast;
    if (e >= 0) {
        // A 64-bit mantissa shifted by up to 64 still fits in 128 bits.
        if (e <= 64) return DecimalOfInteger(u128{m} << e);
        return DecimalOfExtreme(a);
    }
    if (-e <= 124) return DecimalOfScaled(m, -e);
    return DecimalOfExtreme(a);
}

// v / 10^k with a constant divisor per case, which compiles to a multiply.
uint64_t DivPow10(uint64_t v, int k)
{
    // k must not be negative. Anything above 18 is divided by 10^19, so 19 is the largest exponent
    // with a correct result.
    switch (k) {
    case 0: return v;
    case 1: return v / 10ULL;
    case 2: return v / 100ULL;
    case 3: return v / 1000ULL;
    case 4: return v / 10000ULL;
    case 5: return v / 100000ULL;
    case 6: return v / 1000000ULL;
    case 7: return v / 10000000ULL;
    case 8: return v / 100000000ULL;
    case 9: return v / 1000000000ULL;
    case 10: return v / 10000000000ULL;
    case 11: return v / 100000000000ULL;
    case 12: return v / 1000000000000ULL;
    case 13: return v / 10000000000000ULL;
    case 14: return v / 100000000000000ULL;
    case 15: return v / 1000000000000000ULL;
    case 16: return v / 10000000000000000ULL;
    case 17: return v / 100000000000000000ULL;
    case 18: return v / 1000000000000000000ULL;
    default: return v / kPow10[19];
    }
}

// Writes no terminator and returns the length, at most 20. The do loop makes zero come out as "0"
// and not as nothing.
size_t WriteUnsigned(char* out, uint64_t v)
{
    char tmp[24];
    int n = 0;
    do {
        tmp[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    for (int i = 0; i < n; ++i) out[i] = tmp[n - 1 - i];
    return static_cast<size_t>(n);
}

} // namespace

// Computes the full length before touching buf, so a text that does not fit leaves the buffer
// unchanged. No terminator is written. A successful result has at least one digit, which leaves 0
// free to mean failure.
size_t FormatFixedTo(char* buf, size_t capacity, long double value, int decimals, int minWidth,
                     char separator)
{
    // Negative arguments count as zero; later casts to size_t would turn them into huge lengths.
    if (decimals < 0) decimals = 0;
    if (minWidth < 0) minWidth = 0;
    if (std::isnan(value) || std::isinf(value)) {
        const char* t = std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
        const size_t n = std::strlen(t);
        const size_t pad = static_cast<size_t>(minWidth) > n ? static_cast<size_t>(minWidth) - n : 0;
        if (pad + n > capacity) return 0;
        std::memset(buf, ' ', pad);
        std::memcpy(buf + pad, t, n);
        return pad + n;
    }
    const bool negative = std::signbit(value);
    const long double a = negative ? -value : value;

    // q x 10^(zeros - decimals) is the written value.
    uint64_t q = 0;
    // Zeros to append after the digits of q when the value has more places than 18 digits cover.
    // With 2 decimals, 1e20 has exp10 = 3, so zeros is 5.
    long zeros = 0;
    if (a != 0) {
        const Decimal18 d = ToDecimal18(a);
        if (d.exp10 >= -decimals) {
            q = d.digits;
            zeros = d.exp10 + decimals;
        } else {
            // How many of the 18 digits lie beyond the last decimal, at least 1 here. For 0.0625
            // with 3 decimals drop is 16: t is 625, q becomes 62, and the dropped 5 raises it to
            // 63.
            const long drop = -static_cast<long>(d.exp10) - decimals;
            // With more than 18 digits to drop, the value is below a tenth of the last decimal, so
            // q stays 0.
            if (drop <= 18) {
                const uint64_t t = DivPow10(d.digits, static_cast<int>(drop - 1)); // keeps the first dropped digit
                q = t / 10;
                if (t % 10 >= 5) ++q;
            }
        }
    }

    char digits[24];
    // Zero counts as having no digits at all; the padding zeros in digitAt then write "0" or
    // "0.000".
    size_t nq = q == 0 && zeros == 0 ? 0 : WriteUnsigned(digits, q);
    const size_t total = nq + static_cast<size_t>(zeros); // digits of value x 10^decimals
    // Decided after rounding, so -0.0004 with 3 decimals gives "0.000" without a sign.
    const bool sign = negative && total != 0 && q != 0;
    // At least one digit stands before the separator. With q = 63 and 3 decimals total is 2, so
    // intDigits is 1, len is 4 and lead is 2, which gives "0.063".
    const size_t intDigits = total > static_cast<size_t>(decimals) ? total - decimals : 1;
    const size_t body = (sign ? 1 : 0) + intDigits + (decimals > 0 ? 1 + decimals : 0);
    const size_t pad = static_cast<size_t>(minWidth) > body ? minWidth - body : 0;
    if (pad + body > capacity) return 0;

    char* o = buf;
    std::memset(o, ' ', pad);
    o += pad;
    if (sign) *o++ = '-';
    // Digit k (0-based from the left) of the zero-extended string of length
    // max(total, decimals + 1).
    const size_t len = intDigits + decimals;
    const size_t lead = len - total; // leading zeros
    auto digitAt = [&](size_t k) -> char {
        if (k < lead) return '0';
        k -= lead;
        // Past the digits of q come the appended zeros, which are never stored.
        return k < nq ? digits[k] : '0';
    };
    size_t k = 0;
    for (; k < intDigits; ++k) *o++ = digitAt(k);
    if (decimals > 0) {
        *o++ = separator;
        for (; k < len; ++k) *o++ = digitAt(k);
    }
    return static_cast<size_t>(o - buf);
}

// Tries a stack buffer first and allocates a large one only when the text is longer than 128
// characters.
std::string FormatFixed(long double value, int decimals, int minWidth, char separator)
{
    char small[128];
    size_t n = FormatFixedTo(small, sizeof small, value, decimals, minWidth, separator);
    if (n != 0) return std::string(small, n);
    // The largest 80-bit value has 4933 integer digits, so 6000 leaves room for them, the sign and
    // the separator.
    std::string big(static_cast<size_t>(6000 + decimals + minWidth), '\0');
    n = FormatFixedTo(big.data(), big.size(), value, decimals, minWidth, separator);
    big.resize(n);
    return big;
}

size_t FormatIntTo(char* buf, long long value, int minWidth)
{
    char tmp[24];
    size_t n = 0;
    const bool negative = value < 0;
    // Negated in unsigned arithmetic, because the smallest long long has no positive counterpart
    // and negating it directly would overflow.
    unsigned long long u = negative ? 0ULL - static_cast<unsigned long long>(value)
                                    : static_cast<unsigned long long>(value);
    if (negative) tmp[n++] = '-';
    n += WriteUnsigned(tmp + n, u);
    const size_t pad = minWidth > 0 && static_cast<size_t>(minWidth) > n ? minWidth - n : 0;
    std::memset(buf, ' ', pad);
    std::memcpy(buf + pad, tmp, n);
    return pad + n;
}

std::string FormatInt(long long value, int minWidth)
{
    // Sized for the longest number plus the padding, as FormatIntTo checks no capacity, then cut
    // to the length written.
    std::string s(static_cast<size_t>(24 + (minWidth > 0 ? minWidth : 0)), '\0');
    s.resize(FormatIntTo(s.data(), value, minWidth));
    return s;
}

// Literal text collects in prefix until the placeholder is read, then in suffix. "%5.1f mm" gives
// width 5, decimals 1 and suffix " mm". Text without a placeholder comes back with valid still
// false and the text in prefix.
RealFormat ParseRealFormat(const std::string& format)
{
    RealFormat f;
    std::string* literal = &f.prefix;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%') {
            *literal += c;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            *literal += '%';
            ++i;
            continue;
        }
        if (f.valid) return RealFormat{}; // a second placeholder is not supported
        size_t j = i + 1;
        int width = 0;
        // The bound stops the number before it can overflow. A digit left over is then not 'f', so
        // "%12345f" is rejected.
        while (j < format.size() && format[j] >= '0' && format[j] <= '9' && width < 1000)
            width = width * 10 + (format[j++] - '0');
        // As in printf, no precision means 6, while a point without digits means 0.
        int decimals = 6;
        if (j < format.size() && format[j] == '.') {
            ++j;
            decimals = 0;
            while (j < format.size() && format[j] >= '0' && format[j] <= '9' && decimals < 100)
                decimals = decimals * 10 + (format[j++] - '0');
        }
        // Flags, length modifiers and other conversions all end here, as does a lone percent sign
        // at the end.
        if (j >= format.size() || format[j] != 'f') return RealFormat{};
        f.width = width;
        f.decimals = decimals;
        f.valid = true;
        literal = &f.suffix;
        i = j;
    }
    return f;
}

// Does not look at valid: a default RealFormat prints the bare number with six decimals, so
// callers test valid first.
std::string ApplyRealFormat(const RealFormat& format, long double value, char separator)
{
    return format.prefix + FormatFixed(value, format.decimals, format.width, separator) + format.suffix;
}

namespace {
// "00" to "99": two digits per division in the loops that write numbers.
constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";
} // namespace

void AppendDecimal(std::string& out, double v, int decimals)
{
    // The usual magnitudes: the value in units of the last decimal, rounded
    // half away from zero as every number the program writes, then digits.
    static const long double kScale[] = {1, 10, 100, 1000, 1e4L, 1e5L, 1e6L};
    // Below 1e12 with at most 6 decimals the scaled value stays below about 1e18, which fits a
    // long long. NaN and infinities fail the first test and go to to_chars.
    if (std::isfinite(v) && std::fabs(v) < 1e12 && decimals >= 0 && decimals <= 6) {
        // Below 2^62 adding a half is exact in extended precision, so the
        // truncation gives what llround gives, without its library call.
        const long double x = static_cast<long double>(v) * kScale[decimals];
        const long long q = x >= 0 ? static_cast<long long>(x + 0.5L) : -static_cast<long long>(-x + 0.5L);
        unsigned long long u = q < 0 ? 0ULL - static_cast<unsigned long long>(q) : static_cast<unsigned long long>(q);
        char buf[40];
        char* const end = buf + sizeof buf;
        // Filled from the end backwards, since the lowest digits come first. For -1.5 with 3
        // decimals u is 1500: "00", then "5", the point, "1" and the sign give "-1.500".
        char* p = end;
        int i = 0;
        for (; i + 1 < decimals; i += 2, u /= 100) {
            p -= 2;
            std::memcpy(p, kDigitPairs + 2 * (u % 100), 2);
        }
        // An odd number of decimals leaves one digit that has no pair.
        if (i < decimals) *--p = char('0' + u % 10), u /= 10;
        if (decimals > 0) *--p = '.';
        while (u >= 100) {
            p -= 2;
            std::memcpy(p, kDigitPairs + 2 * (u % 100), 2);
            u /= 100;
        }
        if (u >= 10) {
            p -= 2;
            std::memcpy(p, kDigitPairs + 2 * u, 2);
        } else {
            *--p = char('0' + u);
        }
        // Tests the rounded integer and not v, so a small negative value that rounds to zero gets
        // no sign.
        if (q < 0) *--p = '-';
        out.append(p, size_t(end - p));
        return;
    }
    char buf[400];
    // to_chars ignores the locale, so the separator is a point here as well.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    const char* begin = buf;
    // A minus followed by nothing but zeros and the point is skipped, to match the branch above.
    if (buf[0] == '-' && std::all_of(buf + 1, r.ptr, [](char c) { return c == '0' || c == '.'; })) ++begin;
    out.append(begin, size_t(r.ptr - begin));
}

} // namespace grovanta
