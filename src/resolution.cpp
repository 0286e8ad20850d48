// Resolution, display units, ranges and limits of whole index vectors.
//
// Most resolutions are the largest step of a fixed table that divides a key of
// every element taken into account (every 10 years, every quarter, every 15
// minutes, ...). The tables and the one search that walks them are below; each
// routine states only how an element becomes a key and how it treats short
// vectors.
#include <cmath>
#include <numeric>

#include "calendar.h"
#include "routines.h"
#include "rvec.h"
#include "text_parse.h"

using namespace kalo;

namespace {

// ---- step tables -------------------------------------------------------------
// A step with what its divisibility test needs. n is a multiple of the step
// exactly when rotr(n * inv, shift) <= limit, where 2^shift is the power of two
// in the step and inv the inverse of its odd part modulo 2^64 (Granlund and
// Montgomery, "Division by invariant integers using multiplication", 1994,
// section 9): one multiplication instead of a division in the inner loops.
struct Step {
  int value;
  int shift;
  uint64_t inv;
  uint64_t limit;
};

// Inverse of an odd a modulo 2^64 by Newton's iteration: a is its own inverse
// modulo 8, and every round doubles the number of correct low bits (3, 6, 12,
// 24, 48, 96).
constexpr uint64_t inverse_mod64(uint64_t a) {
  uint64_t x = a;
  for (int i = 0; i < 5; ++i) x *= 2 - a * x;
  return x;
}

constexpr Step make_step(int value) {
  uint64_t odd = static_cast<uint64_t>(value);
  int shift = 0;
  while ((odd & 1u) == 0) {
    odd >>= 1;
    ++shift;
  }
  return Step{value, shift, inverse_mod64(odd), UINT64_MAX / static_cast<uint64_t>(value)};
}

// The step divides the magnitude n of a key.
constexpr bool divides(const Step& s, uint64_t n) {
  const uint64_t p = n * s.inv;
  return ((p >> s.shift) | (p << ((64 - s.shift) & 63))) <= s.limit;
}

// Ascending steps; the first is 1, which divides every key and so ends every
// search.
constexpr Step kYearSteps[] = {make_step(1),   make_step(2),   make_step(5),   make_step(10),
                               make_step(20),  make_step(25),  make_step(50),  make_step(100),
                               make_step(200), make_step(250), make_step(500), make_step(1000)};
constexpr Step kQuarterSteps[] = {make_step(1), make_step(2), make_step(4)};
constexpr Step kMonthSteps[] = {make_step(1), make_step(2), make_step(3),
                                make_step(4), make_step(6), make_step(12)};
constexpr Step kWeekSteps[] = {make_step(1),  make_step(2),  make_step(4),
                               make_step(13), make_step(26), make_step(52)};
// Seconds within the minute and minutes (of the hour).
constexpr Step kSixtySteps[] = {make_step(1),  make_step(2),  make_step(3),  make_step(4),
                                make_step(5),  make_step(6),  make_step(10), make_step(12),
                                make_step(15), make_step(20), make_step(30), make_step(60)};
constexpr Step kHourSteps[] = {make_step(1), make_step(2),  make_step(3),  make_step(4),
                               make_step(6), make_step(8), make_step(12), make_step(24)};
// Microseconds within the second.
constexpr Step kMicroSteps[] = {make_step(1),      make_step(2),      make_step(5),     make_step(10),
                                make_step(20),     make_step(50),     make_step(100),   make_step(200),
                                make_step(500),    make_step(1000),   make_step(2000),  make_step(5000),
                                make_step(10000),  make_step(20000),  make_step(50000), make_step(100000),
                                make_step(200000), make_step(500000)};

struct Table {
  const Step* step;
  int n;
};
template <int N>
constexpr Table table(const Step (&s)[N]) {
  return Table{s, N};
}
constexpr Table kYear = table(kYearSteps);
constexpr Table kQuarter = table(kQuarterSteps);
constexpr Table kMonth = table(kMonthSteps);
constexpr Table kWeek = table(kWeekSteps);
constexpr Table kSixty = table(kSixtySteps);
constexpr Table kHour = table(kHourSteps);
constexpr Table kMicro = table(kMicroSteps);

// The divisibility test agrees with the remainder for every step of a table,
// on small keys, around multiples of the step and at the top of the range.
constexpr bool divides_as_remainder(const Table& t) {
  for (int i = 0; i < t.n; ++i) {
    const Step& s = t.step[i];
    const uint64_t v = static_cast<uint64_t>(s.value);
    for (uint64_t n = 0; n <= 240; ++n) {
      if (divides(s, n) != (n % v == 0)) return false;
    }
    const uint64_t multiples[] = {1, 2, 3, 1000003, UINT64_MAX / v};
    for (uint64_t k : multiples) {
      for (uint64_t n = k * v - 1; n != k * v + 2; ++n) {
        if (divides(s, n) != (n % v == 0)) return false;
      }
    }
    for (uint64_t n = UINT64_MAX; n != UINT64_MAX - 64; --n) {
      if (divides(s, n) != (n % v == 0)) return false;
    }
  }
  return true;
}
static_assert(divides_as_remainder(kYear) && divides_as_remainder(kQuarter) && divides_as_remainder(kMonth) &&
                  divides_as_remainder(kWeek) && divides_as_remainder(kSixty) && divides_as_remainder(kHour) &&
                  divides_as_remainder(kMicro),
              "the multiplicative divisibility test");

// ---- the search ----------------------------------------------------------------
// Index of the largest step at or below index i that divides both a and b.
inline int largest_step(const Table& t, int i, uint64_t a, uint64_t b) {
  while (i > 0 && !(divides(t.step[i], a) && divides(t.step[i], b))) --i;
  return i;
}

// What reading one element gives: a key, nothing (the element is not taken
// into account), or an answer that ends the walk at once.
enum class Read { take, skip, stop };

struct Walk {
  int step;       // largest step dividing every key taken (the largest step of all when none was)
  bool taken;     // some element gave a key
  bool stopped;   // a read answered stop
  R_xlen_t next;  // first element not read
};

// The incremental search: keep the current step, beginning with the largest,
// and for every key it does not divide walk down to the largest step that
// divides both the key and the current step. That is the largest step dividing
// every key seen because in these tables every step divides the largest one
// and the least common multiple of two steps is again a step. A step of 1
// cannot change any more and ends the walk.
template <class F>
inline Walk walk(const Table& t, R_xlen_t n, F read) {
  int i = t.n - 1;
  Step cur = t.step[i];  // a local copy stays in registers across the loop
  bool taken = false;
  for (R_xlen_t k = 0; k < n; ++k) {
    uint64_t key = 0;
    const Read r = read(k, key);
    if (r == Read::skip) continue;
    if (r == Read::stop) return Walk{cur.value, taken, true, k + 1};
    taken = true;
    if (!divides(cur, key)) {
      i = largest_step(t, i - 1, key, static_cast<uint64_t>(cur.value));
      if (i == 0) return Walk{1, true, false, k + 1};
      cur = t.step[i];
    }
  }
  return Walk{cur.value, taken, false, n};
}

// A key that ends a walk at once with the answer 1.
constexpr int64_t kStopKey = INT64_MIN;


// Divisibility depends only on the magnitude of a key.
constexpr uint64_t magnitude(int64_t k) { return k < 0 ? 0 - static_cast<uint64_t>(k) : static_cast<uint64_t>(k); }

// Walk over an integer vector with key(v) for every non-NA element; the rule
// shared by years, quarters, months and weeks: fewer than two elements, or no
// element taken, give 1. key returns a negative value to stop with 1.
template <class K>
inline SEXP res_int(SEXP x, const Table& t, K key) {
  need_int(x, "x");
  const R_xlen_t n = XLENGTH(x);
  if (n < 2) return Rf_ScalarInteger(1);
  const int* in = INTEGER_RO(x);
  const Walk w = walk(t, n, [in, key](R_xlen_t k, uint64_t& out) {
    const int v = in[k];
    if (v == kNaInt) return Read::skip;
    const int64_t kv = key(v);
    if (kv == kStopKey) return Read::stop;
    out = magnitude(kv);
    return Read::take;
  });
  return Rf_ScalarInteger(w.taken && !w.stopped ? w.step : 1);
}

// ---- seconds -------------------------------------------------------------------
// Seconds within the minute. A value counts as a whole second when the
// microseconds of its fraction, round(u) with u = (x - floor(x)) * 1e6
// (cal::frac_us), are 0 or 1e6, that is when u < 0.5 or u >= 999999.5; its key
// is round((x / 60 - floor(x / 60)) * 60), 0 ... 60.
//
// Every step of the table divides 60, so only the key's remainder modulo 60
// matters. For |x| < 2^51 that remainder is the one of the whole second n
// nearest x: x lies within 5e-7 of n, x / 60 is off its exact value by at most
// |x| * 2^-53 / 60, so the value rounded is within 0.26 of the whole number
// n - 60 * floor(m), m being the computed quotient. The scan therefore reads n with integer arithmetic
// (no division, and no std::round, which R's default x86-64 flags turn into a
// library call) and keys it as n + kSecondShift, a non-negative number with
// n's remainder.
constexpr double kExactSeconds = 0x1p51;
constexpr int64_t kSecondShift = int64_t{60} << 46;  // a multiple of 60 above 2^51

inline Read second_of_minute(double x, uint64_t& key) {
  if (std::fabs(x) < kExactSeconds) {
    const int64_t t = static_cast<int64_t>(x);     // trunc(x)
    const double fr = x - static_cast<double>(t);  // exact, in (-1, 1)
    if (fr == 0.0) {  // a whole number: the common case, and a short one
      key = static_cast<uint64_t>(t + kSecondShift);
      return Read::take;
    }
    // x - floor(x) is fr, or fr + 1 below zero, rounded as the subtraction
    // x - floor(x) itself would round.
    const bool below = fr < 0.0;
    const double u = (below ? fr + 1.0 : fr) * 1000000.0;
    const bool up = u >= 999999.5;
    if (!(u < 0.5 || up)) return Read::stop;
    key = static_cast<uint64_t>(t - below + up + kSecondShift);
    return Read::take;
  }
  if (!std::isfinite(x)) return Read::skip;
  // Beyond 2^51 the rule is followed as written (fractions of 0.5 still occur
  // below 2^52).
  const double u = (x - std::floor(x)) * 1000000.0;
  if (!(u < 0.5 || u >= 999999.5)) return Read::stop;
  const double m = x / 60.0;
  key = static_cast<uint64_t>(std::round((m - std::floor(m)) * 60.0));
  return Read::take;
}

// |trunc(trunc(x) / unit)| for a finite x. Beyond 2^62 (where x is a whole
// number and does not fit an int64) only the remainder modulo `period` units is
// kept: the tables' steps divide the period, so divisibility is unchanged.
inline uint64_t unit_key(double x, uint64_t unit, uint64_t period) {
  const double a = std::fabs(x);
  if (a < 0x1p62) return static_cast<uint64_t>(a) / unit;
  return static_cast<uint64_t>(std::fmod(a, static_cast<double>(unit * period))) / unit;
}

SEXP pair_int(int lo, int hi) {
  SEXP out = Rf_allocVector(INTSXP, 2);
  INTEGER(out)[0] = lo;
  INTEGER(out)[1] = hi;
  return out;
}
SEXP pair_dbl(double lo, double hi) {
  SEXP out = Rf_allocVector(REALSXP, 2);
  REAL(out)[0] = lo;
  REAL(out)[1] = hi;
  return out;
}

}  // namespace

// ---- integer kinds ---------------------------------------------------------------
extern "C" SEXP res_y(SEXP x) {
  return res_int(x, kYear, [](int v) { return int64_t{v}; });
}
// The position of a quarter or month in its year, by truncated remainder.
extern "C" SEXP res_q(SEXP x) {
  return res_int(x, kQuarter, [](int v) { return int64_t{v % 4}; });
}
extern "C" SEXP res_m(SEXP x) {
  return res_int(x, kMonth, [](int v) { return int64_t{v % 12}; });
}
// Weeks count from week 1 of their ISO year; a year with week 53 breaks every
// pattern, so its first appearance settles the answer.
extern "C" SEXP res_w(SEXP x) {
  return res_int(x, kWeek, [](int v) {
    const int k = cal::iso_week(v);
    return k == 53 ? kStopKey : int64_t{k} - 1;
  });
}

// ---- dates ----------------------------------------------------------------------
namespace {

// The days of the month repeat every 400 years (146097 days), so res_d, which
// needs the day of every element, reads it from a table of one cycle that
// starts on 0000-01-01: one division by a constant and one byte load, where
// the full conversion takes half a dozen multiplications. Indices outside the
// valid range take cal::d2ymd itself.
constexpr uint32_t kCycleDays = 146097;

// res_d's answers for dates that are all 1sts of months and all Mondays: the
// resolution then continues with the months or the weeks of the dates.
constexpr int kResMonthStarts = 30;
constexpr int kResMondays = 7;

struct CycleDays {
  unsigned char day[kCycleDays];  // day of the month, 1 ... 31
  uint32_t filled;
};
constexpr CycleDays cycle_days() {
  CycleDays t{};
  for (int y = 0; y < 400; ++y) {
    for (int mon = 1; mon <= 12; ++mon) {
      for (int day = 1; day <= cal::month_length(y, mon); ++day) t.day[t.filled++] = static_cast<unsigned char>(day);
    }
  }
  return t;
}
constexpr CycleDays kCycle = cycle_days();
static_assert(kCycle.filled == kCycleDays && cal::jan1(400) - cal::kDateMin == static_cast<int>(kCycleDays),
              "400 years are 146097 days");

// Bit d for a date on the d-th day of its month; 0 for NA. cal::d2ymd gives a
// day 1 ... 31 for any int32.
inline uint32_t day_bit(int v) {
  if (cal::in_range(v, cal::kDateMin, cal::kDateMax))
    return 1u << kCycle.day[static_cast<uint32_t>(v - cal::kDateMin) % kCycleDays];
  return v == kNaInt ? 0u : 1u << (cal::d2ymd(v).d & 31);
}

constexpr R_xlen_t kDayBlock = 1024;
constexpr uint32_t kFirstOrHalf = (1u << 1) | (1u << 16);

}  // namespace

// Month starts (30), half-month starts (15), Mondays (7) or days (1). The
// dates are read in blocks; a test is dropped at the end of the block in which
// a date failed it, and the scan ends once no answer but 1 is left.
extern "C" SEXP res_d(SEXP x) {
  need_int(x, "x");
  const R_xlen_t n = XLENGTH(x);
  if (n < 2) return Rf_ScalarInteger(1);
  const int* in = INTEGER_RO(x);
  uint32_t days = 0;  // bit d: some date is the d-th of its month
  unsigned not_monday = 0;
  for (R_xlen_t k = 0; k < n; k += kDayBlock) {
    const R_xlen_t end = n - k > kDayBlock ? k + kDayBlock : n;
    if ((days & ~kFirstOrHalf) == 0) {
      for (R_xlen_t j = k; j < end; ++j) days |= day_bit(in[j]);
    }
    if (!not_monday) {
      for (R_xlen_t j = k; j < end; ++j) not_monday |= (in[j] != kNaInt) & (cal::wday(in[j]) != 1);
    }
    if ((days & ~kFirstOrHalf) != 0 && not_monday) return Rf_ScalarInteger(1);
  }
  // Once the day test is dropped some date was not NA, so days is not 0.
  const int res = days == 0                       ? 1
                  : days == (1u << 1)             ? kResMonthStarts
                  : (days & ~kFirstOrHalf) == 0   ? 15
                  : !not_monday                   ? kResMondays
                                                  : 1;
  return Rf_ScalarInteger(res);
}

// Greatest common divisor of the magnitudes of the non-NA elements.
extern "C" SEXP res_i(SEXP x) {
  need_int(x, "x");
  const R_xlen_t n = XLENGTH(x);
  const int* in = INTEGER_RO(x);
  uint32_t g = 0;
  for (R_xlen_t k = 0; k < n && g != 1; ++k) {
    const int v = in[k];
    if (v == NA_INTEGER) continue;
    g = std::gcd(g, static_cast<uint32_t>(magnitude(v)));
  }
  return Rf_ScalarInteger(g > 1 && n > 1 ? static_cast<int>(g) : 1);
}

// ---- steps ----------------------------------------------------------------------------
// The regular step of a vector: the greatest common divisor of the differences
// between neighbours that are both present, found with integer arithmetic
// only. Seconds are counted in whole microseconds first, by the rule that
// reads every fraction of a second (whole seconds plus cal::frac_us of the
// fraction), so the answer is exact on the microsecond grid and needs no
// tolerance.
namespace {

// Below 2^42 s (some 139,000 years, far beyond every kind's limits) a count
// of microseconds fits an int64 with room for the difference of two counts.
constexpr double kStepSecondsMax = 0x1p42;

// Microseconds of seconds v with |v| < 2^42: floor(v) * 1e6 plus
// round((v - floor(v)) * 1e6), the fraction as cal::frac_us reads it. The
// floor comes from truncation (no library call): v - trunc(v) is exact, and
// below zero so is its sum with 1, which is v - floor(v).
inline int64_t micros(double v) {
  const int64_t t = static_cast<int64_t>(v);
  const double fr = v - static_cast<double>(t);
  if (fr == 0.0) return t * 1000000;
  const bool below = fr < 0.0;
  const double u = cal::round_half_away((below ? fr + 1.0 : fr) * 1000000.0);
  return (t - below) * 1000000 + static_cast<int64_t>(u);
}

// One pass over the elements: key(k, c) gives element k as an integer count c,
// or false for an element that is not present. Returns the divisor (0 when
// every difference is 0), or -1 when no two neighbours are both present.
// The divisor only falls, and each time at least by half, so nearly every
// difference is a multiple of the divisor so far: that test is one
// multiplication by the inverse of the divisor's odd part (as the step tables
// above test it), and Euclid's algorithm runs only when it fails. A divisor
// of 1 cannot fall further.
template <class K>
inline int64_t step_walk(R_xlen_t n, K key) {
  uint64_t g = 0;
  Step s{0, 0, 0, 0};  // the test for g, once g > 0
  bool prev_ok = false, any = false;
  int64_t prev = 0;
  for (R_xlen_t k = 0; k < n; ++k) {
    int64_t c;
    if (!key(k, c)) {
      prev_ok = false;
      continue;
    }
    if (prev_ok) {
      any = true;
      const uint64_t d = magnitude(c - prev);
      if (d != 0 && (g == 0 || !divides(s, d))) {
        g = std::gcd(d, g);
        if (g == 1) return 1;
        uint64_t odd = g;
        int shift = 0;
        while ((odd & 1u) == 0) {
          odd >>= 1;
          ++shift;
        }
        s = Step{0, shift, inverse_mod64(odd), UINT64_MAX / g};
      }
    }
    prev = c;
    prev_ok = true;
  }
  return any ? static_cast<int64_t>(g) : -1;
}

}  // namespace

// Integers: the divisor itself. Doubles (seconds): the divisor of the
// microsecond counts, in seconds; non-finite values and values beyond 2^42 s
// are not present. Either way a double: 0 when every difference is 0, NA when
// no two neighbours are both present.
extern "C" SEXP res_step(SEXP x) {
  need_num(x, "x");
  const R_xlen_t n = XLENGTH(x);
  int64_t g;
  if (TYPEOF(x) == REALSXP) {
    const double* in = REAL_RO(x);
    g = step_walk(n, [in](R_xlen_t k, int64_t& c) {
      const double v = in[k];
      if (!(std::fabs(v) < kStepSecondsMax)) return false;  // also NaN
      c = micros(v);
      return true;
    });
    return Rf_ScalarReal(g < 0 ? NA_REAL : static_cast<double>(g) / 1000000.0);
  }
  const int* in = INTEGER_RO(x);
  g = step_walk(n, [in](R_xlen_t k, int64_t& c) {
    c = in[k];
    return in[k] != kNaInt;
  });
  return Rf_ScalarReal(g < 0 ? NA_REAL : static_cast<double>(g));
}

// ---- seconds -----------------------------------------------------------------------
// Seconds within the minute. Values that are not whole seconds answer the
// integer 0, wherever they are in the vector; so after the step reaches 1 the
// rest is still searched for them.
extern "C" SEXP res_s(SEXP x) {
  need_dbl(x, "x");
  const R_xlen_t n = XLENGTH(x);
  if (n == 0) return Rf_ScalarReal(1.0);
  const double* in = REAL_RO(x);
  const auto read = [in](R_xlen_t k, uint64_t& key) { return second_of_minute(in[k], key); };
  const Walk w = walk(kSixty, n, read);
  if (w.stopped) return Rf_ScalarInteger(0);
  for (R_xlen_t k = w.next; k < n; ++k) {
    uint64_t key;
    if (read(k, key) == Read::stop) return Rf_ScalarInteger(0);
  }
  // One element: the whole minute (key 0, or 60 where the rounding carried)
  // or nothing.
  if (n == 1) return Rf_ScalarReal(w.taken && w.step == 60 ? 60.0 : 1.0);
  return Rf_ScalarReal(w.taken ? w.step : 1.0);
}

// Whole minutes, of the hour.
extern "C" SEXP res_min(SEXP x) {
  need_dbl(x, "x");
  const R_xlen_t n = XLENGTH(x);
  const double* in = REAL_RO(x);
  const Walk w = walk(kSixty, n, [in](R_xlen_t k, uint64_t& key) {
    const double v = in[k];
    if (!std::isfinite(v)) return Read::skip;
    key = unit_key(v, 60, 60);
    return Read::take;
  });
  // One element: every minute, or the hour when it is a whole hour.
  if (n == 1) return Rf_ScalarInteger(w.taken && w.step != 60 ? 1 : 60);
  return Rf_ScalarInteger(w.step);
}

// Whole hours, of the day.
extern "C" SEXP res_h(SEXP x) {
  need_dbl(x, "x");
  const R_xlen_t n = XLENGTH(x);
  if (n < 2) return Rf_ScalarInteger(1);
  const double* in = REAL_RO(x);
  const Walk w = walk(kHour, n, [in](R_xlen_t k, uint64_t& key) {
    const double v = in[k];
    if (!std::isfinite(v)) return Read::skip;
    key = unit_key(v, 3600, 24);
    return Read::take;
  });
  return Rf_ScalarInteger(w.step);
}

// Microseconds within the second. 200000 does not divide 500000, so the
// incremental search does not apply: the answer is the largest step that
// divides the greatest common divisor of 1000000 and every key, which does not
// depend on the order of the elements.
extern "C" SEXP res_subs(SEXP x) {
  need_dbl(x, "x");
  const R_xlen_t n = XLENGTH(x);
  const double* in = REAL_RO(x);
  uint32_t g = 1000000;
  for (R_xlen_t k = 0; k < n && g != 1; ++k) {
    const double v = in[k];
    if (!std::isfinite(v)) continue;
    g = std::gcd(g, static_cast<uint32_t>(cal::frac_us(v)));
  }
  const int i = largest_step(kMicro, kMicro.n - 1, g, 0);
  return Rf_ScalarReal(kMicro.step[i].value * 0.000001);
}

// The largest of hours, minutes and seconds in which every nonzero finite
// value is a whole number (to 1e-4 of the unit).
extern "C" SEXP tunit(SEXP x) {
  need_dbl(x, "x");
  const R_xlen_t n = XLENGTH(x);
  const double* in = REAL_RO(x);
  bool any = false, hours = true;
  for (R_xlen_t k = 0; k < n; ++k) {
    const double v = in[k];
    if (!std::isfinite(v) || v == 0.0) continue;
    const double c = std::fabs(v);
    if (std::fmod(std::round((c - std::trunc(c)) * 1000000.0), 1000000.0) != 0.0) return Rf_mkString("s");
    any = true;
    if (hours) {
      const double h = c / 3600.0;
      if (h - std::trunc(h) > 0.0001) hours = false;
    }
    if (!hours) {
      const double m = c / 60.0;
      if (m - std::trunc(m) > 0.0001) return Rf_mkString("s");
    }
  }
  return Rf_mkString(!any ? "s" : hours ? "h" : "min");
}

// ---- ranges and limits ---------------------------------------------------------------
namespace {

// The remove-missing flag: true unless its first element is a non-missing
// zero, so an empty flag reads as missing, which means true.
bool flag_true(SEXP f) {
  if (f == R_NilValue || is_int_like(f)) return scalar_int(f) != 0;
  if (TYPEOF(f) == REALSXP) return !(scalar_dbl(f) == 0.0);
  Rf_error("'na.rm' must be a logical or numeric flag");
}

SEXP range_int(const int* in, R_xlen_t n, bool skip_na) {
  int lo = INT32_MAX, hi = INT32_MIN;
  bool any = false;
  for (R_xlen_t k = 0; k < n; ++k) {
    const int v = in[k];
    if (v == NA_INTEGER) {
      if (!skip_na) return pair_int(NA_INTEGER, NA_INTEGER);
      continue;
    }
    any = true;
    lo = v < lo ? v : lo;
    hi = v > hi ? v : hi;
  }
  return any ? pair_int(lo, hi) : pair_int(NA_INTEGER, NA_INTEGER);
}

// Only R's NA is missing; another NaN is a value without order, which makes
// the range NaN (unless a missing value already made it NA).
SEXP range_dbl(const double* in, R_xlen_t n, bool skip_na) {
  double lo = R_PosInf, hi = R_NegInf;
  bool any = false, nan = false;
  for (R_xlen_t k = 0; k < n; ++k) {
    const double v = in[k];
    if (std::isnan(v)) {
      if (!R_IsNA(v)) {
        nan = true;
      } else if (!skip_na) {
        return pair_dbl(NA_REAL, NA_REAL);
      }
      continue;
    }
    any = true;
    lo = v < lo ? v : lo;
    hi = v > hi ? v : hi;
  }
  if (nan) return pair_dbl(R_NaN, R_NaN);
  return any ? pair_dbl(lo, hi) : pair_dbl(NA_REAL, NA_REAL);
}

}  // namespace

extern "C" SEXP range(SEXP x, SEXP na_rm) {
  need_num(x, "x");
  const bool skip_na = flag_true(na_rm);
  if (TYPEOF(x) == REALSXP) return range_dbl(REAL_RO(x), XLENGTH(x), skip_na);
  return range_int(INTEGER_RO(x), XLENGTH(x), skip_na);
}

// The limits of a kind by the first letter of its code; R NULL for a code of
// no kind (including an empty or missing one).
extern "C" SEXP tlimits(SEXP type) {
  need_chr(type, "type");
  switch (scalar_code(type)) {
    case 't': return pair_dbl(cal::kTimeMin, cal::kTimeMax);
    case 'h': return pair_dbl(cal::kTodMin, cal::kTodMax);
    case 'd': return pair_int(cal::kDateMin, cal::kDateMax);
    case 'w': return pair_int(cal::kWeekMin, cal::kWeekMax);
    case 'm': return pair_int(cal::kMonthMin, cal::kMonthMax);
    case 'q': return pair_int(cal::kQuarterMin, cal::kQuarterMax);
    case 'y': return pair_int(cal::kYearMin, cal::kYearMax);
    default: return R_NilValue;
  }
}

// The constants of the engine that the R layer needs as well, so that it
// restates none of them: the limits of every kind by its letter (as tlimits
// gives them), the code step of zone names in parsed date-times, the blocks
// of days that days round to, and for the resolution routine of each unit
// the answers at which every element also starts a coarser unit: the top
// steps of the quarter, month and week tables (a year), res_d's month starts
// and Mondays (a month, a week), and the top steps of seconds, minutes and
// hours (a minute, an hour, a day).
namespace {
SEXP int_vector(const int* v, int n) {
  SEXP out = Rf_allocVector(INTSXP, n);
  for (int i = 0; i < n; ++i) INTEGER(out)[i] = v[i];
  return out;
}
template <int N>
SEXP top_step(const Step (&s)[N]) {
  return Rf_ScalarInteger(s[N - 1].value);
}
// Sets element i of list `out` to `value` (protected here) and its name.
void set_entry(SEXP out, SEXP names, int i, const char* name, SEXP value) {
  PROTECT(value);
  SET_VECTOR_ELT(out, i, value);
  SET_STRING_ELT(names, i, Rf_mkChar(name));
  UNPROTECT(1);
}
}  // namespace

extern "C" SEXP engine_facts() {
  static const char* const kCodes[] = {"y", "q", "m", "w", "d", "t", "h"};
  SEXP limits = PROTECT(Rf_allocVector(VECSXP, 7));
  SEXP limit_names = PROTECT(Rf_allocVector(STRSXP, 7));
  for (int i = 0; i < 7; ++i) {
    SEXP code = PROTECT(Rf_mkString(kCodes[i]));
    set_entry(limits, limit_names, i, kCodes[i], tlimits(code));
    UNPROTECT(1);
  }
  Rf_setAttrib(limits, R_NamesSymbol, limit_names);

  SEXP res = PROTECT(Rf_allocVector(VECSXP, 7));
  SEXP res_names = PROTECT(Rf_allocVector(STRSXP, 7));
  const int day_codes[] = {kResMonthStarts, kResMondays};
  set_entry(res, res_names, 0, "q", top_step(kQuarterSteps));
  set_entry(res, res_names, 1, "m", top_step(kMonthSteps));
  set_entry(res, res_names, 2, "w", top_step(kWeekSteps));
  set_entry(res, res_names, 3, "d", int_vector(day_codes, 2));
  set_entry(res, res_names, 4, "s", top_step(kSixtySteps));
  set_entry(res, res_names, 5, "min", top_step(kSixtySteps));
  set_entry(res, res_names, 6, "h", top_step(kHourSteps));
  Rf_setAttrib(res, R_NamesSymbol, res_names);

  SEXP out = PROTECT(Rf_allocVector(VECSXP, 4));
  SEXP names = PROTECT(Rf_allocVector(STRSXP, 4));
  set_entry(out, names, 0, "limits", limits);
  set_entry(out, names, 1, "zone_name_step", Rf_ScalarInteger(text::kZoneNameStep));
  set_entry(out, names, 2, "day_blocks",
            int_vector(cal::kDayBlocks, static_cast<int>(sizeof cal::kDayBlocks / sizeof cal::kDayBlocks[0])));
  set_entry(out, names, 3, "res_full", res);
  Rf_setAttrib(out, R_NamesSymbol, names);
  UNPROTECT(6);
  return out;
}
