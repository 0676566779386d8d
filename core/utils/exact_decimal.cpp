#include "utils/exact_decimal.h"

#include <array>
#include <charconv>
#include <iterator>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace korvel::exact {

namespace {

// 10^n for the exponents a double's shortest text can carry (|n| <= 342).
const mpz_class &powerOfTen(unsigned long n)
{
    // Built once, on first use. 10^0 to 10^399 covers every exponent fromDouble asks for.
    static const std::vector<mpz_class> table = [] {
        std::vector<mpz_class> t(400);
        t[0] = 1;
        for (size_t i = 1; i < t.size(); ++i)
            t[i] = t[i - 1] * 10;
        return t;
    }();
    // Above the table the power goes into a per-thread value returned by reference, so that
    // reference holds only until the same thread's next call with n of 400 or more.
    if (n < table.size())
        return table[n];
    thread_local mpz_class big;
    mpz_ui_pow_ui(big.get_mpz_t(), 10, n);
    return big;
}

// 2^63: a whole double below it in magnitude fits qint64.
constexpr double kTwo63 = 9223372036854775808.0;

} // namespace

mpq_class fromDouble(double x)
{
    if (!std::isfinite(x))
        throw std::invalid_argument("not a finite number");
    // Whole numbers (most amounts and every date) need no decimal text.
    if (x == std::trunc(x) && std::fabs(x) < kTwo63)
        return mpq_class(mpz_class(static_cast<signed long>(static_cast<qint64>(x))));

    char buf[64];
    // With no precision, to_chars writes the shortest text that reads back to x. For example, 20.7
    // gives "2.07e+01".
    auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    const char *p = buf;
    const char *end = res.ptr;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    std::string digits;
    int fractionDigits = 0;
    bool afterPoint = false;
    // Collects the mantissa digits without the point. For "2.07e+01" this gives digits "207" and
    // fractionDigits 2.
    for (; p < end && *p != 'e'; ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        digits.push_back(*p);
        if (afterPoint)
            ++fractionDigits;
    }
    int exponent = 0;
    // from_chars takes no leading '+', so it is skipped before parsing.
    if (p < end && *p == 'e')
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
    // After this, the exponent is the power of ten of the last digit. For 20.7 that is 1 - 2 = -1,
    // so the value is 207 / 10^1.
    exponent -= fractionDigits;

    mpz_class mantissa(digits, 10);
    if (negative)
        mantissa = -mantissa;
    if (exponent >= 0)
        return mpq_class(mantissa * powerOfTen(static_cast<unsigned long>(exponent)));
    mpq_class q(mantissa, powerOfTen(static_cast<unsigned long>(-exponent)));
    // The mpq_class constructor does not reduce, and GMP's rational operations expect canonical
    // form. For example, 0.5 arrives as 5/10 and becomes 1/2.
    q.canonicalize();
    return q;
}

std::optional<mpq_class> tryFromDouble(double x)
{
    if (!std::isfinite(x))
        return std::nullopt;
    return fromDouble(x);
}

mpz_class floor(const mpq_class &q)
{
    mpz_class r;
    // The denominator of a canonical rational is positive, so mpz_fdiv_q rounds toward minus
    // infinity and gives the floor.
    mpz_fdiv_q(r.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
    return r;
}

mpz_class ceil(const mpq_class &q)
{
    mpz_class r;
    mpz_cdiv_q(r.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
    return r;
}

mpz_class trunc(const mpq_class &q)
{
    mpz_class r;
    mpz_tdiv_q(r.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
    return r;
}

mpz_class roundHalfAwayFromZero(const mpq_class &q)
{
    const mpq_class half(1, 2);
    // The negative side mirrors the positive one. For example, 2.5 gives floor(3) = 3, and -2.5
    // gives -floor(3) = -3.
    if (sgn(q) >= 0)
        return floor(q + half);
    return -floor(-q + half);
}

mpq_class roundHalfEven(const mpq_class &q, int places)
{
    // places is used as the exponent of ten, so it must not be negative.
    const mpz_class &scale = powerOfTen(static_cast<unsigned long>(places));
    const mpq_class scaled = q * scale;
    mpz_class f = floor(scaled);
    const mpq_class rest = scaled - f;
    const int cmpHalf = cmp(rest, mpq_class(1, 2));
    // Only an exact half goes to the even neighbour. At places 2, 0.125 scales to 12.5 and stays
    // 12, giving 0.12; 0.135 scales to 13.5, and 13 is odd, so it becomes 14, giving 0.14.
    if (cmpHalf > 0 || (cmpHalf == 0 && mpz_odd_p(f.get_mpz_t())))
        f += 1;
    mpq_class r(f, scale);
    r.canonicalize();
    return r;
}

double toDouble(const mpz_class &z)
{
    // Up to 53 bits the integer is exact in a double. Larger ones go through the rational path,
    // which rounds to nearest.
    if (mpz_sizeinbase(z.get_mpz_t(), 2) <= 53)
        return z.get_d();
    return toDouble(mpq_class(z));
}

double toDouble(const mpq_class &q)
{
    // Both parts exact in a double: IEEE division rounds the quotient correctly.
    if (mpz_sizeinbase(q.get_num_mpz_t(), 2) <= 53 && mpz_sizeinbase(q.get_den_mpz_t(), 2) <= 53)
        return q.get_num().get_d() / q.get_den().get_d();
    // mpq_get_d truncates; pick whichever neighbour is nearer, ties to the even mantissa.
    const double d = q.get_d();
    if (std::isinf(d))
        return d;
    // get_d truncates toward zero, so q lies between d and its neighbour one step farther from
    // zero.
    const double away = std::nextafter(d, sgn(q) >= 0 ? std::numeric_limits<double>::infinity()
                                                      : -std::numeric_limits<double>::infinity());
    // d is already the largest finite double of that sign.
    if (std::isinf(away))
        return d;
    // Both candidates are read as exact rationals, so the two distances compare without rounding.
    const mpq_class exactD(d);
    const mpq_class exactAway(away);
    const mpq_class distD = abs(q - exactD);
    const mpq_class distAway = abs(exactAway - q);
    const int c = cmp(distD, distAway);
    if (c < 0)
        return d;
    if (c > 0)
        return away;
    int e = 0;
    // frexp gives m in [0.5, 1). Scaling m by 2^53 yields the 53-bit integer mantissa, whose
    // lowest bit tells which candidate is even.
    const double m = std::frexp(d, &e);
    const auto bits = static_cast<qint64>(std::ldexp(std::fabs(m), 53));
    return (bits & 1) == 0 ? d : away;
}

qint64 toInt64(const mpz_class &z)
{
    // Any value outside the range of signed long saturates to the qint64 limit of its sign.
    if (mpz_fits_slong_p(z.get_mpz_t()))
        return static_cast<qint64>(z.get_si());
    return sgn(z) < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

DecimalDigits toDecimalDigits(const mpq_class &q, int places)
{
    DecimalDigits out;
    out.negative = sgn(q) < 0;
    // Rounding works on |q| and the sign is kept apart, so -2.675 rounds the same as 2.675 with a
    // minus sign.
    const mpq_class rounded = roundHalfEven(abs(q), places);
    const mpz_class &scale = powerOfTen(static_cast<unsigned long>(places));
    // The rounded value's denominator divides 10^places, so n is the value in units of 10^-places.
    // For example, 3.1 at places 2 is 31/10, giving n = 31 · 10 = 310, whole "3" and fraction
    // "10".
    const mpz_class n = rounded.get_num() * (scale / rounded.get_den());
    mpz_class whole, fraction;
    mpz_tdiv_qr(whole.get_mpz_t(), fraction.get_mpz_t(), n.get_mpz_t(), scale.get_mpz_t());
    out.whole = whole.get_str(10);
    if (places > 0) {
        std::string f = fraction.get_str(10);
        // Leading zeros the integer text loses are restored. A fraction of 5 at places 2 becomes
        // "05".
        out.fraction = std::string(static_cast<size_t>(places) - f.size(), '0') + f;
    }
    // A value that rounds to zero carries no sign.
    if (sgn(n) == 0)
        out.negative = false;
    return out;
}

std::optional<SmallDecimal> smallDecimalOfFraction(double x)
{
    if (!std::isfinite(x))
        return std::nullopt;
    // Whole values need no search. Whole values at or above 2^63 have no qint64 mantissa.
    if (x == std::trunc(x)) {
        if (std::fabs(x) < kTwo63)
            return SmallDecimal{static_cast<qint64>(x), 0};
        return std::nullopt;
    }
    // A few decimals, as amounts and rates are typed: the shortest text of x has k fraction digits
    // for the least k at which some whole m reads back as m / 10^k == x (no fewer digits can, and
    // while x·10^k < 2^52 at most one m lies that close). The division is exact IEEE rounding of
    // m / 10^k, so the test is the read-back itself, without writing the text.
    static constexpr double kScales[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    const double magnitude = std::fabs(x);
    // k starts at 1 because k = 0 is the whole case handled above.
    for (int k = 1; k < int(std::size(kScales)); ++k) {
        const double scaled = magnitude * kScales[k];
        // At 2^52 and above, the adding trick no longer finds the nearest whole number, so the
        // text decides.
        if (!(scaled < 0x1p52))
            break;
        // The nearest whole number by the adding trick (0 <= scaled < 2^52): no call into libm.
        const double nearest = (scaled + 0x1p52) - 0x1p52;
        if (scaled < 0x1p40) {
            // Here the m sought lies within 2^-12 of scaled (the read-back interval and the
            // product's rounding are both far smaller), so only the nearest can be it.
            if (std::fabs(scaled - nearest) < 0x1p-12 && nearest / kScales[k] == magnitude) {
                const auto mantissa = static_cast<qint64>(nearest);
                return SmallDecimal{x < 0 ? -mantissa : mantissa, k};
            }
            continue;
        }
        // Between 2^40 and 2^52, the rounding of the product can land next to the sought m, so its
        // two neighbours are tried as well. For example, 0.1 at k = 1 scales to 1.0, and 1 / 10 ==
        // 0.1 gives {1, 1}.
        for (const double m : {nearest, nearest - 1, nearest + 1}) {
            if (m / kScales[k] == magnitude) {
                const auto mantissa = static_cast<qint64>(m);
                return SmallDecimal{x < 0 ? -mantissa : mantissa, k};
            }
        }
    }
    // Also reached when no k up to 6 reads back.
    return smallDecimalFromText(x);
}

std::optional<SmallDecimal> smallDecimalFromText(double x)
{
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    const char *p = buf;
    const char *end = res.ptr;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    qint64 mantissa = 0;
    int fractionDigits = 0;
    bool afterPoint = false;
    for (; p < end && *p != 'e'; ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        mantissa = mantissa * 10 + (*p - '0'); // at most 17 digits: no overflow
        if (afterPoint)
            ++fractionDigits;
    }
    int exponent = 0;
    if (p < end && *p == 'e')
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
    // For example, 1.5e-7 is written "1.5e-07": mantissa 15, one fraction digit, exponent -7, so
    // scale is 8 and the value is 15 / 10^8.
    int scale = fractionDigits - exponent; // not whole, so scale > 0
    // Scales above 18 have no entry in kPow10.
    if (scale > 18)
        return std::nullopt;
    // Drops trailing zero digits, so the scale is the least one that holds the value.
    while (scale > 0 && mantissa % 10 == 0) {
        mantissa /= 10;
        --scale;
    }
    return SmallDecimal{negative ? -mantissa : mantissa, scale};
}

int128 pow10i(int n)
{
    static const auto table = [] {
        std::array<int128, 39> t{};
        t[0] = 1;
        for (size_t i = 1; i < t.size(); ++i)
            t[i] = t[i - 1] * 10;
        return t;
    }();
    // 10^38 is the largest power of ten below 2^127. at() throws std::out_of_range for any other
    // n.
    return table.at(static_cast<size_t>(n));
}

int128 floorDivOfLarge(int128 a, int128 b)
{
    int128 q = a / b;
    // Integer division truncates toward zero. When the remainder is nonzero and the signs differ,
    // one is subtracted. For example, -7 / 2 gives -3, then -4.
    if (a % b != 0 && (a < 0) != (b < 0))
        --q;
    return q;
}

int128 roundHalfAwayDivOfLarge(int128 a, int128 b)
{
    const int128 q = a / b;
    const int128 r = a % b;
    const int128 twice = (r < 0 ? -r : r) * 2;
    // Relies on b > 0. For example, 7 / 2 gives q = 3 and r = 1; twice r is 2 >= 2, so the result
    // is 4. -7 / 2 gives -4.
    if (twice >= b)
        return a < 0 ? q - 1 : q + 1;
    return q;
}

mpz_class toMpz(int128 v)
{
    const bool negative = v < 0;
    // Negating v + 1 and adding 1 afterwards keeps the minimum int128 value from overflowing on
    // negation.
    unsigned __int128 u = negative ? static_cast<unsigned __int128>(-(v + 1)) + 1 : static_cast<unsigned __int128>(v);
    // mpz_class has no 128-bit constructor, so the magnitude is split into two 64-bit halves and
    // rejoined by a shift.
    const auto high = static_cast<unsigned long>(u >> 64);
    const auto low = static_cast<unsigned long>(u);
    mpz_class z(high);
    z <<= 64;
    z += low;
    return negative ? mpz_class(-z) : z;
}

double ratioToDoubleOfLarge(int128 num, int128 den)
{
    mpq_class q(toMpz(num), toMpz(den));
    q.canonicalize();
    return toDouble(q);
}

void ExactSum::add(double x)
{
    // The plain sum is kept from the first term on, so a non-finite term can return it unchanged.
    _plain += x;
    if (!_finite)
        return;
    if (!std::isfinite(x)) {
        _finite = false;
        return;
    }
    if (_fast) {
        if (const auto d = smallDecimal(x)) {
            int128 scaled = _sum, term = d->mantissa;
            bool fits = true;
            // Both parts go to the larger scale. For example, a sum of 1000 at scale 0 plus 0.25
            // ({25, 2}) becomes 100000 + 25 = 100025 at scale 2.
            if (d->scale > _scale)
                fits = mulChecked(_sum, pow10i(d->scale - _scale), scaled);
            else
                fits = mulChecked(term, pow10i(_scale - d->scale), term);
            int128 next = 0;
            if (fits && addChecked(scaled, term, next)) {
                _sum = next;
                _scale = std::max(_scale, d->scale);
                return;
            }
        }
        // No longer fits 128 bits: carry on in rationals from what was summed so far.
        _exact = mpq_class(toMpz(_sum), toMpz(pow10i(_scale)));
        _exact.canonicalize();
        _fast = false;
    }
    _exact += fromDouble(x);
}

double ExactSum::value() const
{
    if (!_finite)
        return _plain;
    // 1000.1 three times sums to 30003 at scale 1, and ratioToDouble(30003, 10) gives 3000.3.
    if (_fast)
        return ratioToDouble(_sum, pow10i(_scale));
    return toDouble(_exact);
}

} // namespace korvel::exact
