// Time zones as tables of transitions: local dates and times of instants,
// instants of local wall-clock times, zone abbreviations, and floors and
// ceilings of date-times on their local calendar and clock.
//
// A zone's table is built once in R from R's own time-zone database: `at`,
// the sorted instants (UTC seconds) of the transitions, and `off`, the
// offsets in seconds east of UTC of the segments between them: off[0]
// before at[0], off[k] from at[k - 1] up to (not including) at[k]. Segment k
// of a table of K transitions is [at[k - 1], at[k]) with at[-1] = -Inf and
// at[K] = +Inf. The table need only be exact over the span of the data
// (with a few days' margin), which is all R builds.
//
// Every routine first tests whether its input is sorted (unsorted input
// shows it within a few elements). Sorted input then looks each segment up
// through a cursor, the segment of the previous element or the one after it,
// and so walks the table once; unsorted input halves the table for each.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "blocks.h"
#include "calendar.h"
#include "routines.h"
#include "rvec.h"
#include "sorted.h"

using namespace kalo;

namespace {

constexpr double kDay = 86400.0;
constexpr double kInf = std::numeric_limits<double>::infinity();
// Offsets are far less than two days, so every instant whose local time is
// within a day of l lies within two days of l.
constexpr double kReach = 2.0 * kDay;

struct Zone {
  const double* at;
  const int* off;
  R_xlen_t K;  // number of transitions
  mutable R_xlen_t hint = 0;
  bool walk = true;  // try the cursor first (sorted input); else halve at once

  double start(R_xlen_t k) const { return k == 0 ? -kInf : at[k - 1]; }
  double end(R_xlen_t k) const { return k == K ? kInf : at[k]; }
  // The segment of instant t (not NaN): the number of transitions at or
  // before t.
  R_xlen_t seg(double t) const {
    if (walk) {
      const R_xlen_t k = hint;
      if ((k == 0 || at[k - 1] <= t) && (k == K || t < at[k])) return k;
      if (k < K && at[k] <= t && (k + 1 == K || t < at[k + 1])) return hint = k + 1;
    }
    // Halving without branches on the comparisons, which random input
    // would mispredict half the time.
    const double* first = at;
    R_xlen_t n = K;
    while (n > 0) {
      const R_xlen_t half = n >> 1;
      const bool right = !(t < first[half]);
      first = right ? first + half + 1 : first;
      n = right ? n - half - 1 : half;
    }
    return hint = first - at;
  }
};

// The table's arguments, checked before anything is allocated.
Zone read_zone(SEXP at, SEXP off) {
  need_dbl(at, "at");
  need_int(off, "off");
  if (XLENGTH(off) != XLENGTH(at) + 1) Rf_error("'off' must be one longer than 'at' (one offset per segment)");
  return Zone{REAL(at), INTEGER(off), XLENGTH(at)};
}

// Whether x is sorted (missing values aside): the cursor then walks the
// table. Unsorted input usually shows it within its first elements.
bool sorted(const double* x, R_xlen_t n) {
  double last = -kInf;
  for (R_xlen_t i = 0; i < n; ++i) {
    const double v = x[i];
    if (v < last) return false;
    if (v == v) last = v;
  }
  return true;
}

inline double valid_t(double v) { return v >= cal::kTimeMin && v <= cal::kTimeMax ? cal::round_us(v) : NA_REAL; }

// ---- blocks of seconds on the local clock -------------------------------------
// The grid of blocks of n seconds counted from each local midnight, with the
// rounding of the time-of-day routines: floor and ceiling of a time of day h
// in whole blocks on the microsecond grid, the ceiling past the day's last
// block being the next midnight (86400).
struct Grid {
  double n, n_us, last;
  int64_t whole;  // n in whole seconds, or 0 when it has a fraction
  explicit Grid(double unit) : n(unit), n_us(cal::round_away(unit * 1000000.0)), last(0), whole(0) {
    last = floor(kDay - 1e-6);
    if (n == std::floor(n)) whole = static_cast<int64_t>(n);
  }
  double floor(double h) const { return cal::round_us(std::floor(cal::round_away(h * 1000000.0) / n_us) * n); }
  double ceil(double h) const {
    const double r = cal::round_us(std::ceil(cal::round_away(h * 1000000.0) / n_us) * n);
    return r > kDay ? kDay : r;
  }
};

// The latest grid instant at or before x (segment k, offset o): on x's own
// segment when it holds one; else the end of a gap (clocks set forward) that
// skipped a grid time; else the same search, strictly before, in the segment
// before.
// Whole seconds (below 2^50, which every valid date-time is) on a grid of
// whole seconds take integer arithmetic, exact and the same as the general
// rounding: the grid time on x's own segment, when it lies there.
inline bool whole_secs(double x, const Grid& g) { return g.whole && x == std::floor(x) && std::fabs(x) < 1e15; }

// Inlined into each caller: as a call per element its Zone would live in
// memory (zone_round's loop slowed by a seventh when a second caller came).
#if defined(__GNUC__) || defined(__clang__)
__attribute__((always_inline))
#endif
inline double grid_floor(const Zone& z, const Grid& g, double x, R_xlen_t k) {
  double P = x;
  int o = z.off[k];
  if (whole_secs(x, g)) {
    const int64_t L = static_cast<int64_t>(x) + o;
    const int64_t r = cal::floor_mod(cal::floor_mod(L, 86400), g.whole);
    const double cand = x - static_cast<double>(r);
    if (cand >= z.start(k)) return cand;
  }
  bool strict = false;
  for (int step = 0; step < 64; ++step) {
    const double L = P + o;
    const double day = std::floor(L / kDay) * kDay;
    const double h = cal::round_us(L - day);
    double b = g.floor(h);
    if (strict && b == h) b = h == 0 ? g.last - kDay : b - g.n;
    b += day;
    const double cand = P + (b - day - h);
    const double lim = z.start(k);
    if (cand >= lim) return cand;
    const int ob = z.off[k - 1];
    if (o > ob && b >= lim + ob) return lim;
    P = lim;
    o = ob;
    --k;
    strict = true;
  }
  return NA_REAL;
}

// The earliest grid instant at or after x, by the same walk forward.
double grid_ceiling(const Zone& z, const Grid& g, double x, R_xlen_t k) {
  int o = z.off[k];
  // x at the end of a gap that skipped a grid time is itself a boundary.
  if (k > 0 && x == z.at[k - 1] && o > z.off[k - 1]) {
    const double lb = z.at[k - 1] + z.off[k - 1];
    const double day = std::floor(lb / kDay) * kDay;
    if (day + g.ceil(lb - day) <= x + o) return x;
  }
  if (whole_secs(x, g)) {
    const int64_t h = cal::floor_mod(static_cast<int64_t>(x) + o, 86400);
    const int64_t r = h % g.whole;
    const int64_t b = std::min<int64_t>(r == 0 ? h : h - r + g.whole, 86400);
    const double cand = x + static_cast<double>(b - h);
    if (cand < z.end(k)) return cand;
  }
  double P = x;
  for (int step = 0; step < 64; ++step) {
    const double L = P + o;
    const double day = std::floor(L / kDay) * kDay;
    const double h = cal::round_us(L - day);
    const double b = g.ceil(h);
    const double cand = P + (b - h);
    const double lim = z.end(k);
    if (cand < lim) return cand;
    const int oa = z.off[k + 1];
    if (oa > o && day + b <= lim + oa) return lim;
    P = lim;
    o = oa;
    ++k;
  }
  return NA_REAL;
}

// The floor (with ceil, the ceiling) of the date-time v on the grid g of
// zone z, valid or NA: NA where v is not finite or its local date lies
// outside the dates. The segment found becomes the cursor's hint. Inlined
// into each caller, as grid_floor is.
#if defined(__GNUC__) || defined(__clang__)
__attribute__((always_inline))
#endif
inline double round_on_grid(Zone& z, const Grid& g, double v, bool ceil) {
  double r = NA_REAL;
  if (std::isfinite(v)) {
    const R_xlen_t k = z.seg(v);
    const double dd = std::floor((v + z.off[k]) / kDay);
    if (dd >= cal::kDateMin && dd <= cal::kDateMax) {
      r = ceil ? grid_ceiling(z, g, v, k) : grid_floor(z, g, v, k);
      z.hint = k;
    }
  }
  return std::isnan(r) ? NA_REAL : valid_t(r);
}

// ---- days on the local calendar --------------------------------------------------
// A local day D starts at the first instant from which the local date stays
// on D or later: the latest, over the segments, of the end of the instants
// whose local date is before D. A midnight shown once is that instant; one
// skipped by a gap gives the end of the gap; of a midnight shown twice, the
// first when the clocks went back to it or later on the same day, the second
// when they went back across it into the day before.
double day_start(const Zone& z, int D) {
  const double Lm = static_cast<double>(D) * kDay;
  R_xlen_t k = z.seg(Lm - kReach);
  double r = -kInf;
  for (; k <= z.K && z.start(k) <= Lm + kReach; ++k) {
    const double u = Lm - z.off[k];
    if (z.start(k) < u) r = std::max(r, std::min(z.end(k), u));
  }
  return r;
}

// The lowest local date shown from instant x (segment k, local date d) on:
// local dates grow within a segment, so it is the least of d and the first
// dates of the segments that start within two days of x (later segments show
// later dates whatever their offset). With before = true, from just before x
// on; h is x's local time of day.
int lowest_date(const Zone& z, double x, R_xlen_t k, int d, double h, bool before) {
  // In doubles, so that no table value, however wild, is cast out of range.
  double m = d;
  if (before) {
    if (x > z.start(k)) {
      m = d - (h == 0);
    } else {  // x starts its segment: the date just before is the previous segment's
      m = std::min(m, std::ceil((z.at[k - 1] + z.off[k - 1]) / kDay) - 1);
    }
  }
  for (R_xlen_t j = k; j < z.K && z.at[j] < x + kReach; ++j) {
    m = std::min(m, std::floor((z.at[j] + z.off[j + 1]) / kDay));
  }
  return m >= cal::kDateMin - 2 ? static_cast<int>(m) : kNaInt;
}

inline int narrow(int64_t r) { return cal::fits_int(r) ? static_cast<int>(r) : kNaInt; }
inline int64_t ceil_div(int64_t a, int64_t b) { return -cal::floor_div(-a, b); }

// Weeks starting on weekday s (1 Monday ... 7 Sunday), numbered as ISO weeks:
// week 1 holds January 4.
inline int64_t week_start_date(int64_t d, int s) {
  return d - cal::floor_mod(cal::wday(static_cast<int>(d)) - s, 7);
}
inline int64_t week1_start(int y, int s) { return week_start_date(static_cast<int64_t>(cal::jan1(y)) + 3, s); }
inline int valid_d(int64_t d) { return d >= cal::kDateMin && d <= cal::kDateMax ? static_cast<int>(d) : kNaInt; }

int floor_weeks(int d, int n, int s) {
  int64_t w = week_start_date(d, s);
  if (n != 1) {
    const int64_t w1 = week1_start(cal::d2y(static_cast<int>(w + 3)), s);
    const int64_t k = std::min<int64_t>(cal::floor_div(w - w1, 7), 51);
    w = w1 + 7 * (k - cal::floor_mod(k, n));
  }
  return valid_d(w);
}
int ceiling_weeks(int d, int n, int s) {
  const int f = floor_weeks(d, n, s);
  if (f == kNaInt) return kNaInt;
  if (f == d) return d;
  const int y = cal::d2y(f + 3);
  const int64_t w1 = week1_start(y, s);
  const int64_t k = cal::floor_div(f - w1, 7) + n;
  const int64_t nxt = k > 51 && n != 1 ? week1_start(y + 1, s) : w1 + 7 * k;
  return valid_d(nxt);
}

// Day blocks: n = 2 starts on Monday, Wednesday, Friday; 3 on Monday and
// Thursday; 7 on Monday; 15 on the 1st and 16th; 30 on the 1st.
int64_t floor_day(int v, int n) {
  const int u = cal::wday(v) - 1;
  switch (n) {
    case 1: return v;
    case 2:
    case 3: return u == 6 ? static_cast<int64_t>(v) - 1 - 5 % n : static_cast<int64_t>(v) - u % n;
    case 7: return static_cast<int64_t>(v) - u;
    case 15: {
      const int day = cal::d2ymd(v).d;
      return static_cast<int64_t>(v) - (day - 1) + (day > 15 ? 15 : 0);
    }
    default: return static_cast<int64_t>(v) - (cal::d2ymd(v).d - 1);
  }
}
int64_t ceiling_day(int v, int n) {
  const int u = cal::wday(v) - 1;
  switch (n) {
    case 1: return v;
    case 2:
    case 3:
      if (u == 0) return v;
      return static_cast<int64_t>(v) + (6 - u) % n + (u >= 5 || (n == 3 && u == 4));
    case 7: return u == 0 ? static_cast<int64_t>(v) : static_cast<int64_t>(v) - u + 7;
    default: {
      const cal::Ymd t = cal::d2ymd(v);
      if (t.d == 1) return v;
      if (n == 15 && t.d <= 16) return static_cast<int64_t>(v) + 16 - t.d;
      return static_cast<int64_t>(v) + cal::month_length(t.y, t.m) + 1 - t.d;
    }
  }
}

// The first date of the block of n units (letter l) that holds date v
// (floor), or of the first block starting on or after v (ceiling); NA outside
// the limits. Years, quarters and months count blocks from year 0, fiscal
// years (fs != 1) from fiscal year 0; weeks restart at week 1 of every week
// year, week 53 joining the block of week 52.
struct Blocks {
  char l;
  int n, ws, fs;
  int round(int64_t v64, bool up) const {
    if (!(v64 >= cal::kDateMin - 1 && v64 <= cal::kDateMax + 1)) return kNaInt;
    const int v = static_cast<int>(v64);
    if (fs != 1 && (l == 'y' || l == 'q')) {
      const int64_t h = fs - 13;
      const int64_t k = (l == 'y' ? 12 : 3) * static_cast<int64_t>(n);
      const int m = cal::d2m(v);
      int64_t w = m - h;
      if (up) w += cal::m2d(m) != v;
      const int64_t r = (up ? ceil_div(w, k) : cal::floor_div(w, k)) * k + h;
      return r >= cal::kMonthMin && r <= cal::kMonthMax ? cal::m2d(static_cast<int>(r)) : kNaInt;
    }
    switch (l) {
      case 'd': {
        const int64_t r = up ? ceiling_day(v, n) : floor_day(v, n);
        return valid_d(r);
      }
      // Weeks starting on any weekday, by one rule (ISO weeks are its
      // Monday case).
      case 'w': return up ? ceiling_weeks(v, n, ws) : floor_weeks(v, n, ws);
      default: {
        // Years, quarters and months: the unit's index, its block, and back.
        int64_t u, hi;
        if (l == 'y') {
          u = cal::d2y(v);
          hi = cal::kYearMax;
        } else if (l == 'q') {
          u = cal::d2q(v);
          hi = cal::kQuarterMax;
        } else {
          u = cal::d2m(v);
          hi = cal::kMonthMax;
        }
        auto back = [this](int64_t b) {
          const int i = static_cast<int>(b);
          if (l == 'y') return cal::jan1(i);
          if (l == 'q') return cal::ymd2d(static_cast<int>(cal::floor_div(i, 4)), 3 * static_cast<int>(cal::floor_mod(i, 4)) + 1, 1);
          return cal::m2d(i);
        };
        int64_t r;
        if (up) {
          u += back(u) != v;
          if (u < 0 || u > hi) return kNaInt;
          const int64_t f = cal::floor_div(u, n) * n;
          r = f == u ? f : f + n;
          if (r > hi) return kNaInt;
        } else {
          if (u < 0 || u > hi) return kNaInt;
          r = cal::floor_div(u, n) * n;
        }
        return back(r);
      }
    }
  }
};

// The instant of local wall-clock time v (finite) by the rules of zone_utc
// (see there), without a kept offset: the instants of the segments within
// two days of v that show it.
#if defined(__GNUC__) || defined(__clang__)
__attribute__((always_inline))
#endif
inline double utc_of(const Zone& z, double v, int amb, int non) {
  double first = NA_REAL, last = NA_REAL, gap = NA_REAL;
  R_xlen_t k = z.seg(v - kReach);
  const R_xlen_t hint = k;
  for (; k <= z.K && z.start(k) <= v + kReach; ++k) {
    const double u = v - z.off[k];
    if (z.start(k) <= u && u < z.end(k)) {
      if (std::isnan(first)) first = u;
      last = u;
    } else if (k > 0 && std::isnan(gap) && z.off[k] > z.off[k - 1] && z.at[k - 1] + z.off[k - 1] <= v &&
               v < z.at[k - 1] + z.off[k]) {
      gap = v - z.off[k - 1];
    }
  }
  z.hint = hint;
  if (std::isnan(first)) return non == 1 ? gap : NA_REAL;
  if (first == last) return first;
  return amb == 1 ? first : amb == 2 ? last : NA_REAL;
}

// What a local-parts call gives.
enum Part { kDate, kTime, kOffset };

}  // namespace

// Local date, time of day or offset of each instant t (see the table above).
// A local date outside the date limits is NA, and so is its time of day.
extern "C" SEXP zone_local(SEXP t, SEXP at, SEXP off, SEXP what) {
  need_dbl(t, "t");
  Zone z = read_zone(at, off);
  const char w = scalar_code(what);
  if (w != 'd' && w != 'h' && w != 'o' && w != 'a') Rf_error("'what' must be \"d\", \"h\", \"o\" or \"a\"");
  const R_xlen_t n = XLENGTH(t);
  const double* x = REAL(t);
  z.walk = sorted(x, n);
  SEXP out = PROTECT(Rf_allocVector(VECSXP, 3));
  int* od = nullptr;
  double* oh = nullptr;
  int* oo = nullptr;
  if (w == 'd' || w == 'a') od = INTEGER(SET_VECTOR_ELT(out, kDate, Rf_allocVector(INTSXP, n)));
  if (w == 'h' || w == 'a') oh = REAL(SET_VECTOR_ELT(out, kTime, Rf_allocVector(REALSXP, n)));
  if (w == 'o' || w == 'a') oo = INTEGER(SET_VECTOR_ELT(out, kOffset, Rf_allocVector(INTSXP, n)));
  for (R_xlen_t i = 0; i < n; ++i) {
    const double v = x[i];
    int d = kNaInt, o = kNaInt;
    double h = NA_REAL;
    if (std::isfinite(v)) {
      o = z.off[z.seg(v)];
      const double L = v + o;
      const double dd = std::floor(L / kDay);
      if (dd >= cal::kDateMin && dd <= cal::kDateMax) {
        d = static_cast<int>(dd);
        const double r = L - dd * kDay;
        h = r >= cal::kTodMin && r <= cal::kTodMax ? cal::round_us(r) : NA_REAL;
      }
    }
    if (od) od[i] = d;
    if (oh) oh[i] = h;
    if (oo) oo[i] = o;
  }
  SEXP res = w == 'a' ? out : VECTOR_ELT(out, w == 'd' ? kDate : w == 'h' ? kTime : kOffset);
  if (w != 'a') copy_names(t, res);
  UNPROTECT(1);
  return res;
}

// Zone abbreviation of each instant: abbr[k] for segment k; "" for NA.
extern "C" SEXP zone_abbr(SEXP t, SEXP at, SEXP abbr) {
  need_dbl(t, "t");
  need_dbl(at, "at");
  need_chr(abbr, "abbr");
  if (XLENGTH(abbr) != XLENGTH(at) + 1) Rf_error("'abbr' must be one longer than 'at' (one abbreviation per segment)");
  Zone z{REAL(at), nullptr, XLENGTH(at)};
  const R_xlen_t n = XLENGTH(t);
  const double* x = REAL(t);
  z.walk = sorted(x, n);
  SEXP out = PROTECT(Rf_allocVector(STRSXP, n));
  SEXP empty = PROTECT(Rf_mkChar(""));
  for (R_xlen_t i = 0; i < n; ++i) {
    SET_STRING_ELT(out, i, std::isfinite(x[i]) ? STRING_ELT(abbr, z.seg(x[i])) : empty);
  }
  copy_names(t, out);
  UNPROTECT(2);
  return out;
}

// The instant of each local wall-clock time l (local seconds since 1970): the
// one instant that shows it; of two, the earlier (ambiguous 1), the later (2)
// or NA (3); of none (inside a gap), the time read with the offset before the
// gap (nonexistent 1), or NA (2). With `keep` (offsets, recycled; NULL for
// none), a time shown with the offset keep[i] is that instant whatever the
// rule: a local time moved by a calendar shift keeps its own offset where it
// can.
extern "C" SEXP zone_utc(SEXP l, SEXP at, SEXP off, SEXP ambiguous, SEXP nonexistent, SEXP keep) {
  need_dbl(l, "l");
  Zone z = read_zone(at, off);
  const int amb = scalar_int_param(ambiguous, "ambiguous");
  const int non = scalar_int_param(nonexistent, "nonexistent");
  if (amb < 1 || amb > 3) Rf_error("'ambiguous' must be 1, 2 or 3");
  if (non < 1 || non > 2) Rf_error("'nonexistent' must be 1 or 2");
  if (keep != R_NilValue) need_int(keep, "keep");
  const R_xlen_t nk = keep == R_NilValue ? 0 : XLENGTH(keep);
  const int* kp = nk ? INTEGER(keep) : nullptr;
  const R_xlen_t n = XLENGTH(l);
  const double* x = REAL(l);
  z.walk = sorted(x, n);
  SEXP out = PROTECT(Rf_allocVector(REALSXP, n));
  double* o = REAL(out);
  R_xlen_t ki = 0;
  for (R_xlen_t i = 0; i < n; ++i) {
    const double v = x[i];
    const int ko = nk ? kp[ki] : kNaInt;
    if (nk && ++ki == nk) ki = 0;
    if (!std::isfinite(v)) {
      o[i] = NA_REAL;
      continue;
    }
    if (ko != kNaInt) {
      const double u = v - ko;
      if (z.off[z.seg(u)] == ko) {
        o[i] = u;
        continue;
      }
    }
    o[i] = utc_of(z, v, amb, non);
  }
  copy_names(l, out);
  UNPROTECT(1);
  return out;
}

// The date-times of local dates d (integer) and times of day h (double
// seconds) read in a zone: validate_t(zone_utc(d * 86400 + h, ...)) without
// a kept offset, in one pass and one result, the local seconds formed as R
// forms them (NA where d or h is).
extern "C" SEXP zone_utc_dh(SEXP d, SEXP h, SEXP at, SEXP off, SEXP ambiguous, SEXP nonexistent) {
  need_int(d, "d");
  need_dbl(h, "h");
  if (XLENGTH(h) != XLENGTH(d)) Rf_error("'h' must be as long as 'd'");
  Zone z = read_zone(at, off);
  const int amb = scalar_int_param(ambiguous, "ambiguous");
  const int non = scalar_int_param(nonexistent, "nonexistent");
  if (amb < 1 || amb > 3) Rf_error("'ambiguous' must be 1, 2 or 3");
  if (non < 1 || non > 2) Rf_error("'nonexistent' must be 1 or 2");
  const R_xlen_t n = XLENGTH(d);
  const int* dv = INTEGER(d);
  const double* hv = REAL(h);
  auto local = [dv, hv](R_xlen_t i) { return dv[i] == kNaInt ? NA_REAL : static_cast<double>(dv[i]) * kDay + hv[i]; };
  // Whether the local times are sorted, as sorted() tells (it stops early
  // for unsorted input): the cursor then walks the table.
  double last = -kInf;
  z.walk = true;
  for (R_xlen_t i = 0; i < n; ++i) {
    const double v = local(i);
    if (v < last) {
      z.walk = false;
      break;
    }
    if (v == v) last = v;
  }
  SEXP out = PROTECT(Rf_allocVector(REALSXP, n));
  double* o = REAL(out);
  for (R_xlen_t i = 0; i < n; ++i) {
    const double v = local(i);
    o[i] = valid_t(std::isfinite(v) ? utc_of(z, v, amb, non) : NA_REAL);
  }
  UNPROTECT(1);
  return out;
}

// Floor (up = FALSE) or ceiling (TRUE) of date-times t to blocks of n units
// of letter `unit` on the local calendar and clock: blocks of n seconds
// ("t", n <= 86400) from each local midnight, or blocks of days ("d": n of
// 1, 2, 3, 7, 15, 30), weeks starting on weekday week_start ("w"), months,
// quarters and years ("m", "q", "y"; fiscal years starting in month
// fiscal_start). A boundary is every instant whose local time is on the grid
// (both instants of a time shown twice), the first instant after a gap that
// skipped a grid time, and for calendar units the start of each block's first
// day (see day_start). The floor is the latest boundary at or before t, the
// ceiling the earliest at or after. NA outside the date-time limits, and where
// t's local date is outside the date limits.
extern "C" SEXP zone_round(SEXP t, SEXP at, SEXP off, SEXP unit, SEXP n, SEXP up, SEXP week_start,
                           SEXP fiscal_start) {
  need_dbl(t, "t");
  Zone z = read_zone(at, off);
  const char l = scalar_code(unit);
  if (l != 't' && l != 'd' && l != 'w' && l != 'm' && l != 'q' && l != 'y')
    Rf_error("'unit' must be one of \"t\", \"d\", \"w\", \"m\", \"q\", \"y\"");
  const bool ceil = scalar_int(up) == 1;
  if (TYPEOF(up) != LGLSXP || XLENGTH(up) != 1 || scalar_int(up) == NA_LOGICAL) Rf_error("'up' must be TRUE or FALSE");
  const int ws = scalar_int_param(week_start, "week_start");
  const int fs = scalar_int_param(fiscal_start, "fiscal_start");
  if (ws < 1 || ws > 7) Rf_error("'week_start' must be 1 ... 7");
  if (fs < 1 || fs > 12) Rf_error("'fiscal_start' must be 1 ... 12");
  double nd = NA_REAL;
  int ni = kNaInt;
  if (l == 't') {
    nd = TYPEOF(n) == REALSXP ? scalar_dbl(n) : is_int_like(n) && scalar_int(n) != kNaInt ? scalar_int(n) : NA_REAL;
    if (!(nd >= 1e-6 && nd <= kDay)) Rf_error("'n' must be a number of seconds in [1e-6, 86400]");
  } else {
    ni = scalar_int_param(n, "n");
    if (ni < 1) Rf_error("'n' must be a positive whole number");
    if (l == 'd' && !cal::is_day_block(ni))
      Rf_error("'n' must be 1, 2, 3, 7, 15 or 30 for days");
  }
  const R_xlen_t len = XLENGTH(t);
  const double* x = REAL(t);
  z.walk = sorted(x, len);
  SEXP out = PROTECT(Rf_allocVector(REALSXP, len));
  double* o = REAL(out);
  if (l == 't') {
    const Grid g(nd);
    for (R_xlen_t i = 0; i < len; ++i) o[i] = round_on_grid(z, g, x[i], ceil);
  } else {
    const Blocks b{l, ni, ws, fs};
    // The result depends only on the lowest local date m: a direct-mapped
    // cache of m's results serves the repeats (all but a few elements,
    // sorted or not, since data span far fewer days than they have elements).
    constexpr uint32_t kSlots = 4096;
    int cache_m[kSlots];
    double cache_r[kSlots];
    for (uint32_t j = 0; j < kSlots; ++j) {
      cache_m[j] = kNaInt;
      cache_r[j] = NA_REAL;
    }
    for (R_xlen_t i = 0; i < len; ++i) {
      const double v = x[i];
      double r = NA_REAL;
      if (std::isfinite(v)) {
        const R_xlen_t k = z.seg(v);
        const double L = v + z.off[k];
        const double dd = std::floor(L / kDay);
        if (dd >= cal::kDateMin && dd <= cal::kDateMax) {
          const double h = cal::round_us(L - dd * kDay);
          const int m = lowest_date(z, v, k, static_cast<int>(dd), h, ceil);
          if (m == kNaInt) {
            o[i] = NA_REAL;
            continue;
          }
          const uint32_t slot = static_cast<uint32_t>(m) & (kSlots - 1);
          if (cache_m[slot] == m) {
            r = cache_r[slot];
          } else {
            const int D = b.round(ceil ? static_cast<int64_t>(m) + 1 : m, ceil);
            r = D == kNaInt ? NA_REAL : valid_t(day_start(z, D));
            cache_m[slot] = m;
            cache_r[slot] = r;
          }
          z.hint = k;
        }
      }
      o[i] = r;
    }
  }
  UNPROTECT(1);
  return out;
}

// The periods of date-times x (sorted, for them to be periods) in blocks of
// `block` seconds on the local clock of a zone: list(start, period), the
// positions where the floor changes (the first 1) and the floor there. The
// floor is zone_round's ("t", n = block, floor) and the positions are those
// of run_starts over the floors, read only at the candidates of block_runs
// (between two of them every element has the floor of the first): what
// block_starts, zone_round on its candidates and run_starts give together,
// in one call without the intermediate vectors.
extern "C" SEXP zone_periods(SEXP x, SEXP block, SEXP at, SEXP off) {
  need_dbl(x, "x");
  need_int_positions(x, "x");
  const double u_us = block_args(block, at, off);
  const double nd = scalar_dbl(block);
  if (!(nd >= 1e-6 && nd <= kDay)) Rf_error("'block' must be a number of seconds from 0.000001 to 86400");
  Zone z = read_zone(at, off);
  const R_xlen_t n = XLENGTH(x);
  const double* xv = REAL(x);
  // Scratch room, freed by R when the call returns: the candidates and their
  // values, copied as the walk meets them (while x[i] is at hand), then
  // floored in a second, short loop; both commonly far fewer than x. The
  // period starts and floors are written over them.
  int* st_buf = n > 0 ? reinterpret_cast<int*>(R_alloc(static_cast<size_t>(n), sizeof(int))) : nullptr;
  double* fl = n > 0 ? reinterpret_cast<double*>(R_alloc(static_cast<size_t>(n), sizeof(double))) : nullptr;
  R_xlen_t k = 0;
  block_runs(xv, n, u_us, z.at, z.K, z.off, [&](R_xlen_t i) {
    st_buf[k] = static_cast<int>(i + 1);
    fl[k++] = xv[i];
  });
  const Grid g(nd);
  R_xlen_t m = 0;
  for (R_xlen_t j = 0; j < k; ++j) {
    const double r = round_on_grid(z, g, fl[j], false);
    // A run of equal floors continues (NaN never equals, so each starts one).
    if (m > 0 && r == fl[m - 1]) continue;
    fl[m] = r;
    st_buf[m] = st_buf[j];
    ++m;
  }
  SEXP out = PROTECT(Rf_allocVector(VECSXP, 2));
  SEXP st = SET_VECTOR_ELT(out, 0, Rf_allocVector(INTSXP, m));
  SEXP pd = SET_VECTOR_ELT(out, 1, Rf_allocVector(REALSXP, m));
  if (m > 0) {
    std::memcpy(INTEGER(st), st_buf, static_cast<size_t>(m) * sizeof(int));
    std::memcpy(REAL(pd), fl, static_cast<size_t>(m) * sizeof(double));
  }
  UNPROTECT(1);
  return out;
}

// Floor (up = FALSE) or ceiling (TRUE) of dates v to blocks of n units of
// letter `unit` ("d", "w", "m", "q", "y"), weeks starting on weekday
// week_start and years in month fiscal_start, by the rules of zone_round's
// calendar units.
extern "C" SEXP round_dates(SEXP v, SEXP unit, SEXP n, SEXP up, SEXP week_start, SEXP fiscal_start) {
  need_int(v, "v");
  const char l = scalar_code(unit);
  if (l != 'd' && l != 'w' && l != 'm' && l != 'q' && l != 'y')
    Rf_error("'unit' must be one of \"d\", \"w\", \"m\", \"q\", \"y\"");
  if (TYPEOF(up) != LGLSXP || XLENGTH(up) != 1 || scalar_int(up) == NA_LOGICAL) Rf_error("'up' must be TRUE or FALSE");
  const bool ceil = scalar_int(up) == 1;
  const int ws = scalar_int_param(week_start, "week_start");
  const int fs = scalar_int_param(fiscal_start, "fiscal_start");
  const int ni = scalar_int_param(n, "n");
  if (ws < 1 || ws > 7) Rf_error("'week_start' must be 1 ... 7");
  if (fs < 1 || fs > 12) Rf_error("'fiscal_start' must be 1 ... 12");
  if (ni < 1) Rf_error("'n' must be a positive whole number");
  if (l == 'd' && !cal::is_day_block(ni))
    Rf_error("'n' must be 1, 2, 3, 7, 15 or 30 for days");
  const Blocks b{l, ni, ws, fs};
  return map_int_na(v, [&b, ceil](int d) { return b.round(d, ceil); });
}

// Week numbers of dates d in weeks starting on weekday week_start, numbered
// as ISO weeks are (what "w": 1 ... 53; week 1 holds 4 January, and a week
// belongs to the year of its start + 3, given by what "y"), or numbered
// within the calendar year from the week that holds 1 January (what "u":
// 1 ... 54, US weeks when week_start is 7).
extern "C" SEXP date_weeks(SEXP d, SEXP week_start, SEXP what) {
  need_int(d, "d");
  const int ws = scalar_int_param(week_start, "week_start");
  if (ws < 1 || ws > 7) Rf_error("'week_start' must be 1 ... 7");
  const char w = scalar_code(what);
  if (w != 'w' && w != 'y' && w != 'u') Rf_error("'what' must be \"w\", \"y\" or \"u\"");
  return map_int_na(d, [ws, w](int v) {
    if (w == 'u') {
      const int64_t jan1 = static_cast<int64_t>(v) - cal::yday(v) + 1;
      return narrow(cal::floor_div(v - week_start_date(jan1, ws), 7) + 1);
    }
    const int64_t s = week_start_date(v, ws);
    const int y = cal::d2y(static_cast<int>(s + 3));
    if (w == 'y') return y;
    return narrow(cal::floor_div(s - week1_start(y, ws), 7) + 1);
  });
}
