#pragma once
// Exact money and day arithmetic. Amounts, rates and day counts arrive as doubles, but the user
// typed them as decimals: each double is read back through its shortest decimal text (the text
// that reads back to the same double), so 0.1 is exactly 1/10 and 20.7 exactly 207/10. Sums,
// means, floors and roundings are then done on exact rationals and turned into a double only
// where a value leaves the calculation.
#include <gmpxx.h>

#include <QString>
#include <QtGlobal>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>

namespace korvel::exact {

// The exact value of the shortest decimal text of x. x must be finite.
mpq_class fromDouble(double x);

// Like fromDouble, but nullopt for NaN and the infinities.
std::optional<mpq_class> tryFromDouble(double x);

// Largest whole number <= q, smallest >= q, and q with its fraction dropped toward zero.
mpz_class floor(const mpq_class &q);
mpz_class ceil(const mpq_class &q);
mpz_class trunc(const mpq_class &q);

// Nearest whole number, halves away from zero.
mpz_class roundHalfAwayFromZero(const mpq_class &q);

// Nearest multiple of 10^-places, halves to the even neighbour (the usual decimal-format rounding).
mpq_class roundHalfEven(const mpq_class &q, int places);

// The double nearest to q (ties to even).
double toDouble(const mpq_class &q);
double toDouble(const mpz_class &z);

// A whole number as qint64 (saturating at the limits of the type).
qint64 toInt64(const mpz_class &z);

// The decimal digits of |q| with exactly `places` fraction digits, q first rounded to that many
// places by roundHalfEven: {whole part digits, fraction digits}. Used by the number formats.
struct DecimalDigits {
    bool negative = false;
    std::string whole;    // no sign, at least "0"
    std::string fraction; // exactly `places` digits
};
DecimalDigits toDecimalDigits(const mpq_class &q, int places);

// Fast exact arithmetic for the usual case: amounts with a few decimals and dates fit 128-bit
// integers, so sums and products need no allocation. Every operation reports overflow, and
// callers then fall back to the rationals above.
using int128 = __int128;

// x = mantissa / 10^scale read from its shortest decimal text; nullopt when that does not fit
// (more than 18 fraction digits or a mantissa beyond 64 bits) or x is not finite.
struct SmallDecimal {
    qint64 mantissa = 0;
    int scale = 0;
};
std::optional<SmallDecimal> smallDecimalOfFraction(double x);
inline std::optional<SmallDecimal> smallDecimal(double x)
{
    // Most amounts are whole: read here without a call; the rest (and NaN, the infinities) there.
    if (__builtin_fabs(x) < 0x1p63) { // false for NaN and the infinities
        const auto whole = static_cast<qint64>(x);
        if (static_cast<double>(whole) == x)
            return SmallDecimal{whole, 0};
    }
    return smallDecimalOfFraction(x);
}
// The same read through the written shortest text, for a finite x that is not whole (the general
// way smallDecimal falls back to).
std::optional<SmallDecimal> smallDecimalFromText(double x);

// x in hundredths, when |x| < 2^40 and x reads back from a whole number of hundredths: the amounts
// and rates people type (whole, or with one or two decimals) give the value smallDecimal gives, at
// scale 2. Without a branch: a group's amounts mix whole ones and decimals in no foreseeable order.
// Below 2^40 the whole number nearest to 100·|x| is the only one that can read back as |x|, so the
// read-back alone decides; hundredths is meaningless when the answer is false.
inline bool readHundredths(double x, qint64 &hundredths)
{
    const double magnitude = __builtin_fabs(x);
    // The nearest whole number by the adding trick (valid below 2^52).
    const double nearest = (magnitude * 100.0 + 0x1p52) - 0x1p52;
    const bool inRange = magnitude < 0x1p40; // false for NaN and the infinities
    const auto m = static_cast<qint64>(inRange ? nearest : 0.0);
    hundredths = x < 0 ? -m : m;
    return inRange & (nearest / 100.0 == magnitude);
}
// Reads n amounts, price(i) the i-th, into hundredths; true when every one of them reads so.
template<typename Price>
inline bool readAllHundredths(qsizetype n, Price price, qint64 *hundredths)
{
    bool all = true;
    for (qsizetype i = 0; i < n; ++i)
        all &= readHundredths(price(i), hundredths[i]);
    return all;
}

// 10^n for 0 <= n <= 38.
int128 pow10i(int n);

// 10^n for 0 <= n <= 18, the scales a SmallDecimal carries, read inline.
inline constexpr qint64 kPow10[] = {1LL, 10LL, 100LL, 1000LL, 10000LL, 100000LL, 1000000LL, 10000000LL,
                                    100000000LL, 1000000000LL, 10000000000LL, 100000000000LL,
                                    1000000000000LL, 10000000000000LL, 100000000000000LL,
                                    1000000000000000LL, 10000000000000000LL, 100000000000000000LL,
                                    1000000000000000000LL};

inline bool mulChecked(int128 a, int128 b, int128 &out) { return !__builtin_mul_overflow(a, b, &out); }
inline bool addChecked(int128 a, int128 b, int128 &out) { return !__builtin_add_overflow(a, b, &out); }
// Sums kept in units of 10^-scale brought to 10^-to (to > scale): each is multiplied by 10^(to -
// scale); false when one overflows.
inline bool raiseScale(int &scale, int to, std::initializer_list<int128 *> sums)
{
    const int128 up = kPow10[to - scale];
    for (int128 *sum : sums)
        if (!mulChecked(*sum, up, *sum))
            return false;
    scale = to;
    return true;
}

// Quotients of whole numbers, b > 0. Sums of a usual group fit 64 bits: those are divided inline,
// without the 128-bit division routine.
int128 floorDivOfLarge(int128 a, int128 b);
int128 roundHalfAwayDivOfLarge(int128 a, int128 b);

inline bool fits64(int128 v) { return v == static_cast<qint64>(v); }

inline int128 floorDiv(int128 a, int128 b)
{
    if (fits64(a) && fits64(b)) {
        const auto x = static_cast<qint64>(a), y = static_cast<qint64>(b);
        const qint64 q = x / y;
        return q - ((x % y != 0) && ((x < 0) != (y < 0)));
    }
    return floorDivOfLarge(a, b);
}
inline int128 ceilDiv(int128 a, int128 b) { return -floorDiv(-a, b); }
inline int128 truncDiv(int128 a, int128 b)
{
    if (fits64(a) && fits64(b) && a != std::numeric_limits<qint64>::min())
        return static_cast<qint64>(a) / static_cast<qint64>(b);
    return a / b;
}
inline int128 roundHalfAwayDiv(int128 a, int128 b)
{
    if (fits64(a) && fits64(b) && a != std::numeric_limits<qint64>::min()) {
        const auto x = static_cast<qint64>(a), y = static_cast<qint64>(b);
        const qint64 q = x / y, r = x % y;
        // |r| < y <= 2^63 - 1, so twice |r| fits in unsigned 64 bits.
        if (2 * static_cast<quint64>(r < 0 ? -r : r) >= static_cast<quint64>(y))
            return x < 0 ? q - 1 : q + 1;
        return q;
    }
    return roundHalfAwayDivOfLarge(a, b);
}

mpz_class toMpz(int128 v);
// The double nearest to num / den (den > 0).
double ratioToDoubleOfLarge(int128 num, int128 den);
inline double ratioToDouble(int128 num, int128 den)
{
    // Both exact in a double: IEEE division rounds the quotient correctly.
    constexpr int128 limit = int128(1) << 53;
    if (num < limit && num > -limit && den < limit)
        return static_cast<double>(static_cast<qint64>(num)) / static_cast<double>(static_cast<qint64>(den));
    return ratioToDoubleOfLarge(num, den);
}

// The exact sum of amounts as the user typed them (each read through its shortest decimal text),
// rounded once when read: 1000.1 three times is 3000.3, as the calculators give it, where a plain
// double loop gives 3000.2999999999997. Every sum a screen shows, copies or sorts by is this one.
// Sums in 128-bit integers while they fit, then in rationals; a non-finite amount makes the sum
// the plain double sum (infinite or not a number).
class ExactSum {
public:
    void add(double x);
    double value() const;

private:
    int128 _sum = 0; // scaled by 10^_scale while _fast
    int _scale = 0;
    bool _fast = true;
    bool _finite = true;
    mpq_class _exact;
    double _plain = 0;
};

// The exact sum of `amount(item)` over the items.
template <typename Items, typename Amount>
double exactSumOf(const Items &items, Amount amount)
{
    ExactSum sum;
    for (const auto &item : items)
        sum.add(amount(item));
    return sum.value();
}

} // namespace korvel::exact
