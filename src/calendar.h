// Calendar core: proleptic Gregorian arithmetic on 32-bit indices, the limits
// of every index kind, and the microsecond rounding of seconds values.
//
// No R headers here: this file is also compiled alone into the fuzz harness
// and into C++ tests.
//
// Every function is defined for every int32 argument without undefined
// behaviour. Within the valid ranges below the results are the calendar's;
// outside them they are whatever the (wrapping, unsigned) arithmetic gives,
// which the routines either range-test or leave outside their contract.
#ifndef KALO_CALENDAR_H
#define KALO_CALENDAR_H

#include <cmath>
#include <cstdint>

namespace kalo {
namespace cal {

// ---- limits of every kind --------------------------------------------------
constexpr int kYearMin = 0;
constexpr int kYearMax = 9999;
constexpr int kQuarterMin = 0;
constexpr int kQuarterMax = 39999;
constexpr int kMonthMin = 0;
constexpr int kMonthMax = 119999;
constexpr int kWeekMin = -102789;  // ISO 0000-W01, Monday 0000-01-03
constexpr int kWeekMax = 418985;   // ISO 9999-W52, Monday 9999-12-27
constexpr int kDateMin = -719528;  // 0000-01-01
constexpr int kDateMax = 2932896;  // 9999-12-31
constexpr int kDateWeekMin = -719526;  // first date that has a week index
constexpr double kTimeMin = -62167165200.0;  // 0000-01-01 15:00:00 UTC
constexpr double kTimeMax = 253402246800.0;  // 9999-12-31 09:00:00 UTC
constexpr double kTodMin = 0.0;
constexpr double kTodMax = 86400.0;          // 24:00:00
constexpr int kJdnOffset = 2440588;          // Julian Day Number of 1970-01-01

// Spans of the integer kinds (last - first valid index); a time difference of
// a kind is valid in -span ... span + 1. Seconds are symmetric.
constexpr int kSpanYear = kYearMax - kYearMin;
constexpr int kSpanQuarter = kQuarterMax - kQuarterMin;
constexpr int kSpanMonth = kMonthMax - kMonthMin;
constexpr int kSpanWeek = kWeekMax - kWeekMin;
constexpr int kSpanDate = kDateMax - kDateMin;
constexpr double kSpanTime = kTimeMax - kTimeMin;  // 315569412000

// Zone offsets accepted by the parsers, seconds east of UTC.
constexpr int kZoneOffsetMax = 54000;

// The blocks of days that dates and date-times round to: every day (1),
// Monday, Wednesday and Friday (2), Monday and Thursday (3), Mondays (7), the
// 1st and 16th of months (15), the 1st (30).
constexpr int kDayBlocks[] = {1, 2, 3, 7, 15, 30};
constexpr bool is_day_block(int n) {
  for (int b : kDayBlocks) {
    if (b == n) return true;
  }
  return false;
}

// v lies in [lo, hi]: one unsigned comparison, which also rejects NA
// (INT_MIN) whenever lo > INT_MIN.
constexpr bool in_range(int v, int lo, int hi) {
  return static_cast<uint32_t>(v) - static_cast<uint32_t>(lo) <=
         static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo);
}

// ---- integer helpers ---------------------------------------------------------
// Floor division and modulo for a positive divisor, in 64 bits so that no
// int32 argument can overflow.
constexpr int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  return q - ((a % b) < 0);
}
constexpr int64_t floor_mod(int64_t a, int64_t b) {
  int64_t r = a % b;
  return r + (r < 0) * b;
}
// Narrow a 64-bit result to int32 only when it fits; otherwise the caller's NA.
constexpr bool fits_int(int64_t v) { return v > INT32_MIN && v <= INT32_MAX; }

// ---- leap years and month lengths --------------------------------------------
// Divisible by 400 is divisible by 100 and by 16; the masks test divisibility
// by 4 and 16 for negative years too, and the bitwise operators leave no
// branch to mispredict on random years.
constexpr bool is_leap(int y) {
  return ((y & 3) == 0) & ((y % 100 != 0) | ((y & 15) == 0));
}

// Bit mon of 0xA50 is set for the 30-day months (April, June, September,
// November); February is tested on its own.
// Written as arithmetic on truth values so that random months cost no
// mispredicted branch.
constexpr int month_length(int y, int mon) {
  return 31 - ((0xA50 >> (mon & 15)) & 1) - (mon == 2) * (3 - is_leap(y));
}

// ---- civil date <-> date index -------------------------------------------
// The conversions use the Euclidean affine functions of Neri and Schneider
// ("Euclidean affine functions and their application to calendar
// algorithms", 2022): unsigned arithmetic on a day count shifted so that it
// is positive over the whole valid range. The shift is 82 cycles of 400
// years; the literal Julian-day formulas give identical results over every
// valid date (checked exhaustively by the tests).
namespace eaf {
constexpr uint32_t kShiftCycles = 82;
constexpr uint32_t kShiftDays = 719468u + 146097u * kShiftCycles;  // 1970-01-01 from 0000-03-01, shifted
constexpr uint32_t kShiftYears = 400u * kShiftCycles;
}  // namespace eaf

struct Ymd {
  int y;
  int m;
  int d;
};

// The computational calendar of the conversions begins on 1 March, so that
// February, with its leap day, ends the year. mar_split gives, for a date
// index, the shifted March-based year, the day within that year (0 ... 365), the month (3 ... 14, where 13
// and 14 are January and February of the next civil year) and the day of the
// month (0-based). Every date routine takes what it needs from it; the
// compiler drops the rest.
struct MarDate {
  uint32_t year;     // March-based year + kShiftYears
  uint32_t doy;      // day within the March-based year, 0 ... 365
  uint32_t month;    // 3 ... 14
  uint32_t day0;     // day of the month - 1
};

constexpr MarDate mar_split(int n) {
  const uint32_t nu = static_cast<uint32_t>(n) + eaf::kShiftDays;
  const uint32_t n1 = 4u * nu + 3u;
  const uint32_t c = n1 / 146097u;
  const uint32_t nc = n1 % 146097u / 4u;
  const uint32_t n2 = 4u * nc + 3u;
  const uint64_t p2 = uint64_t(2939745u) * n2;
  const uint32_t z = static_cast<uint32_t>(p2 >> 32);
  const uint32_t ny = static_cast<uint32_t>(p2) / 2939745u / 4u;
  const uint32_t n3 = 2141u * ny + 197913u;
  return MarDate{100u * c + z, ny, n3 >> 16, (n3 & 65535u) / 2141u};
}

// Date index -> (year, month, day).
constexpr Ymd d2ymd(int n) {
  const MarDate t = mar_split(n);
  const uint32_t j = t.doy >= 306u;  // January or February: next civil year
  return Ymd{static_cast<int>(t.year - eaf::kShiftYears + j), static_cast<int>(j ? t.month - 12u : t.month),
             static_cast<int>(t.day0 + 1u)};
}

// Year of a date index.
constexpr int d2y(int n) {
  const MarDate t = mar_split(n);
  return static_cast<int>(t.year - eaf::kShiftYears + (t.doy >= 306u));
}

// Day of the month 1 ... 31.
constexpr int d2day(int n) { return static_cast<int>(mar_split(n).day0 + 1u); }

// Month index (12 * year + month - 1) of a date index. With the March-based
// month running to 14, 12 * year + month - 1 needs no carry into the year.
constexpr int d2m(int n) {
  const MarDate t = mar_split(n);
  return static_cast<int>(12u * (t.year - eaf::kShiftYears) + t.month - 1u);
}

// Quarter index (4 * year + quarter - 1): the month index divided by 3.
constexpr int d2q(int n) {
  const MarDate t = mar_split(n);
  return static_cast<int>(4u * (t.year - eaf::kShiftYears) + (t.month - 1u) / 3u);
}

// (year, month, day) -> date index. Arguments are a valid civil date; other
// values give a wrapped result without undefined behaviour.
constexpr int ymd2d(int y, int mon, int day) {
  const uint32_t j = static_cast<uint32_t>(mon) <= 2u;
  const uint32_t yy = static_cast<uint32_t>(y) + eaf::kShiftYears - j;
  const uint32_t mm = j ? static_cast<uint32_t>(mon) + 12u : static_cast<uint32_t>(mon);
  const uint32_t c = yy / 100u;
  const uint32_t ystar = 1461u * yy / 4u - c + c / 4u;
  const uint32_t mstar = (979u * mm - 2919u) / 32u;
  return static_cast<int>(ystar + mstar + static_cast<uint32_t>(day) - 1u - eaf::kShiftDays);
}

// Date index of 1 January of year y.
constexpr int jan1(int y) { return ymd2d(y, 1, 1); }

// First day of month index m (m >= 0).
constexpr int m2d(int m) {
  const uint32_t um = static_cast<uint32_t>(m);
  return ymd2d(static_cast<int>(um / 12u), static_cast<int>(um % 12u + 1u), 1);
}

// ---- weekdays and days of the year --------------------------------------
// ISO weekday 1 (Monday) ... 7 (Sunday). 1970-01-01 (index 0) is a Thursday.
// The shift by a multiple of 7 above 2^31 makes the dividend positive for
// every int32, so unsigned 64-bit modulo is floor modulo.
constexpr int wday(int n) {
  return static_cast<int>((static_cast<uint64_t>(static_cast<int64_t>(n) + 3 + 7 * 306783379LL)) % 7u) + 1;
}

// Day of the year 1 ... 366: the distance from 1 January of the date's year
// (unsigned, so that no int32 can overflow).
constexpr int yday(int n) {
  return static_cast<int>(static_cast<uint32_t>(n) - static_cast<uint32_t>(jan1(d2y(n))) + 1u);
}

// Weekday 1 ... 7 of 1 January of year y.
constexpr int jan1_wday(int y) { return wday(jan1(y)); }

// Number of ISO weeks of year y: 53 when 1 January is a Thursday, or a
// Wednesday in a leap year.
constexpr int iso_weeks(int y) {
  const int j = jan1_wday(y);
  return 52 + (j == 4 || (j == 3 && is_leap(y)));
}

// Week index of a date: floor((d + 3) / 7). The shift by 102790 weeks makes
// the dividend positive, so unsigned division is floor division, for every
// n >= -719533 (all dates that have a week index, and every larger int32);
// earlier values wrap without undefined behaviour and are rejected by callers.
constexpr int d2w(int n) { return static_cast<int>((static_cast<uint32_t>(n) + 719533u) / 7u) - 102790; }

// Week index of ISO week 1 of year y: the week that holds 4 January.
constexpr int iso_week1(int y) { return d2w(ymd2d(y, 1, 4)); }

// Thursday (date index) of week w, wrapping for out-of-range weeks.
constexpr int week_thursday(int w) {
  return static_cast<int>(7u * static_cast<uint32_t>(w));
}

// Monday (date index) of week w.
constexpr int week_monday(int w) {
  return static_cast<int>(7u * static_cast<uint32_t>(w) - 3u);
}

// ISO year of week w: the calendar year of its Thursday.
constexpr int iso_year(int w) { return d2y(week_thursday(w)); }

// ISO week number 1 ... 53 of week w within its ISO year. Week 1 holds the
// year's first Thursday, so week k's Thursday is day 7k - 6 ... 7k of the year.
// The division by 7 is a multiplication: (x * 9363) >> 16 equals x / 7 for
// every x up to 372 (checked by the exhaustive week tests).
constexpr int iso_week(int w) {
  return static_cast<int>(((static_cast<uint32_t>(yday(week_thursday(w))) + 6u) * 9363u) >> 16);
}

// Week index of ISO week k of ISO year y.
constexpr int yw2w(int y, int k) {
  return static_cast<int>(static_cast<uint32_t>(iso_week1(y)) + static_cast<uint32_t>(k) - 1u);
}

// ---- microsecond rounding ----------------------------------------------------
// The fixed order of operations matters for the last bit: floor, round the
// fraction to whole microseconds (halves away from zero), then multiply by the
// double nearest 1e-6 and add. So 0.1 becomes 0.09999999999999999, and a
// fraction that rounds to a whole second carries into the whole part.
//
// round_half_away is std::round for the non-negative values met here, without
// the library call: truncation through int64 is exact below 2^52, and so is
// the difference y - t, so the comparison with 0.5 decides as round() does.
// Other values (negative, huge, NaN) take std::round.
inline double round_half_away(double y) {
  if (y >= 0.0 && y < 4503599627370496.0) {
    const double t = static_cast<double>(static_cast<int64_t>(y));
    return t + static_cast<double>(y - t >= 0.5);
  }
  return std::round(y);
}

// std::round (halves away from zero) without the library call, for every
// double: below 2^52 in magnitude the truncation through int64 is exact, and
// so is the difference a - t, so the comparison with 0.5 decides as round()
// does; the sign is y's, as round() keeps it (-0.3 gives -0). Larger
// magnitudes, infinities and NaN are their own rounding.
inline double round_away(double y) {
  const double a = std::fabs(y);
  if (!(a < 4503599627370496.0)) return y;
  const double t = static_cast<double>(static_cast<int64_t>(a));
  return std::copysign(t + static_cast<double>(a - t >= 0.5), y);
}

inline double round_us(double x) {
  const double f = std::floor(x);
  return round_half_away((x - f) * 1000000.0) * 0.000001 + f;
}

// Microseconds of the fraction of x, 0 ... 1000000 (1000000 when the fraction
// rounds up to a whole second).
inline double frac_us(double x) { return round_half_away((x - std::floor(x)) * 1000000.0); }

// Significant fraction digits of a microsecond count f in 0 ... 999999:
// 0 for 0, else 6 minus the trailing decimal zeros of f written as six digits.
constexpr int frac_digits(int f) {
  return f == 0 ? 0
         : f % 100000 == 0 ? 1
         : f % 10000 == 0  ? 2
         : f % 1000 == 0   ? 3
         : f % 100 == 0    ? 4
         : f % 10 == 0     ? 5
                           : 6;
}

// The double 1e-6 as the threshold below which seconds within the minute
// count as zero.
constexpr double kMicro = 0.000001;

// ---- time differences ----------------------------------------------------------
// A difference of an integer kind of span S is valid in -S ... S + 1: any
// difference of two valid indices, and up to the count of units from the
// first to the last valid index inclusive. One unsigned comparison, which
// also rejects NA.
constexpr bool tdiff_ok(int v, int span) { return in_range(v, -span, span + 1); }

// A difference in seconds is valid when |x| <= kSpanTime; the comparison is
// false for NaN and the infinities, so it also rejects every missing value.
inline bool tdiff_t_ok(double x) { return std::fabs(x) <= kSpanTime; }

}  // namespace cal
}  // namespace kalo

#endif  // KALO_CALENDAR_H
