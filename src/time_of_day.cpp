// Seconds-valued kinds: validation and microsecond rounding of date-times and
// times of day, times of day from hours, minutes and seconds and back, rounding
// to blocks of seconds, and the helpers on broken-down (POSIXlt) components.
#include "calendar.h"
#include "routines.h"
#include "rvec.h"

using namespace kalo;

namespace {

// A whole double as an int32, or NA when it lies outside (INT_MIN, INT_MAX]
// (INT_MIN is NA itself). The test comes before the cast, and NaN fails it.
inline int whole_to_int(double v) {
  return v > -2147483648.0 && v <= 2147483647.0 ? static_cast<int>(v) : NA_INTEGER;
}

inline int narrow(int64_t v) { return cal::fits_int(v) ? static_cast<int>(v) : NA_INTEGER; }

// ---- broken-down components ----------------------------------------------------
// The R side passes year - 1900 and month 0 ... 11, and nothing is
// range-tested, so the day count is the Julian-day formula with truncating
// division run on whatever arrives (it stays linear in the day: day 0 is the
// last day of the previous month). Done in 64 bits, where no int32 input can
// overflow; an NA component gives kNoDay.
constexpr int64_t kNoDay = INT64_MIN;

inline int64_t lt_day_count(int year, int month, int day) {
  if (year == NA_INTEGER || month == NA_INTEGER || day == NA_INTEGER) return kNoDay;
  const int64_t a = (13 - static_cast<int64_t>(month)) / 12;  // 1 for January and February
  const int64_t y = static_cast<int64_t>(year) + 6700 - a;     // 6700 = 1900 + 4800
  const int64_t m = static_cast<int64_t>(month) + 1 + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 2472633;
}

// hour * 3600 + minute * 60 as an int32 quantity plus the rounded second; NA
// when a component is missing, the second is not finite, or the whole
// hours and minutes leave int32.
inline double lt_seconds(int hour, int minute, double sec) {
  if (hour == NA_INTEGER || minute == NA_INTEGER || !R_finite(sec)) return NA_REAL;
  const int64_t hm = static_cast<int64_t>(hour) * 3600 + static_cast<int64_t>(minute) * 60;
  if (!cal::fits_int(hm)) return NA_REAL;
  return static_cast<double>(hm) + cal::round_us(sec);
}

// The names object becomes the result's names as it is, so it must be NULL or
// a character vector of the result's length (a shorter one would make a
// malformed vector).
inline void need_names_for(SEXP names, SEXP first) {
  need_chr_or_null(names, "names");
  if (names != R_NilValue && XLENGTH(names) != XLENGTH(first))
    Rf_error("'names' must be NULL or as long as the first argument");
}

// ---- rounding to blocks of seconds -------------------------------------------
// The unit is worked in whole microseconds; k counts units and stays a double
// (whole, exact up to 2^53), so no value is ever cast to an integer. A result
// that is not finite (x not finite, or so large that x * 10^6 overflows) is NA.
// A unit that is missing, not finite, or under half a microsecond (so zero or
// negative once rounded) gives no block at all: every element is NA.
template <class Whole>
SEXP to_blocks(SEXP x, SEXP unit, Whole whole) {
  need_dbl(x, "x");
  const double u = scalar_dbl(unit);
  const double u_us = std::round(u * 1000000.0);
  if (!(R_finite(u_us) && u_us >= 1.0)) return na_like(x, REALSXP);
  return map_dbl(x, [u, u_us, whole](double v) {
    const double k = whole(std::round(v * 1000000.0) / u_us);
    const double r = cal::round_us(k * u);
    return R_finite(r) ? r : NA_REAL;
  });
}

}  // namespace

// ---- validation -----------------------------------------------------------------
// The closed range test is false for NaN, so it also rejects NA and +-Inf.
extern "C" SEXP validate_t(SEXP x) {
  return map_dbl(x, [](double v) { return v >= cal::kTimeMin && v <= cal::kTimeMax ? cal::round_us(v) : NA_REAL; });
}
extern "C" SEXP validate_h(SEXP x) {
  return map_dbl(x, [](double v) { return v >= cal::kTodMin && v <= cal::kTodMax ? cal::round_us(v) : NA_REAL; });
}

// Hours 0 ... 24, minutes 0 ... 59, seconds in [0, 60); 24:00:00 exactly is the
// end of the day. A second that rounds up to 60 carries into the minute, so
// 23:59:59.9999996 is 86400.
extern "C" SEXP validate_hms(SEXP hour, SEXP minute, SEXP second) {
  return recycle<REALSXP, INTSXP, INTSXP, REALSXP>(
      [](int h, int m, double s) {
        if (!(cal::in_range(h, 0, 24) && cal::in_range(m, 0, 59))) return NA_REAL;
        if (h == 24) return m == 0 && s == 0.0 ? cal::kTodMax : NA_REAL;
        if (!(s >= 0.0 && s < 60.0)) return NA_REAL;  // also rejects NaN and Inf
        return static_cast<double>(h * 3600 + m * 60) + cal::round_us(s);
      },
      {"hour", "minute", "second"}, hour, minute, second);
}

// ---- broken-down components --------------------------------------------------
// These run over their first argument and read the same position of the
// others; a shorter companion reads as NA past its end.
extern "C" SEXP plt_ymd2d(SEXP year, SEXP month, SEXP day, SEXP names) {
  need_int(year, "year");
  need_int(month, "month");
  need_int(day, "day");
  need_names_for(names, year);
  const R_xlen_t n = XLENGTH(year);
  const padded<INTSXP> y(year), m(month), d(day);
  SEXP out = PROTECT(Rf_allocVector(INTSXP, n));
  int* o = INTEGER(out);
  for (R_xlen_t i = 0; i < n; ++i) {
    const int64_t r = lt_day_count(y[i], m[i], d[i]);
    o[i] = r == kNoDay ? NA_INTEGER : narrow(r);
  }
  if (names != R_NilValue) Rf_setAttrib(out, R_NamesSymbol, names);
  UNPROTECT(1);
  return out;
}

extern "C" SEXP plt_hms2h(SEXP hour, SEXP minute, SEXP second, SEXP names) {
  need_int(hour, "hour");
  need_int(minute, "minute");
  need_dbl(second, "second");
  need_names_for(names, hour);
  const R_xlen_t n = XLENGTH(hour);
  const padded<INTSXP> h(hour), m(minute);
  const padded<REALSXP> s(second);
  SEXP out = PROTECT(Rf_allocVector(REALSXP, n));
  double* o = REAL(out);
  for (R_xlen_t i = 0; i < n; ++i) o[i] = lt_seconds(h[i], m[i], s[i]);
  if (names != R_NilValue) Rf_setAttrib(out, R_NamesSymbol, names);
  UNPROTECT(1);
  return out;
}

// Seconds of the broken-down moment from the midnight that begins `date`: one
// day less whenever the components name another day (the moment belongs to
// the day before or after, as around a change of the clocks).
extern "C" SEXP plt_midnightdiff(SEXP date, SEXP year, SEXP month, SEXP day, SEXP hour, SEXP minute,
                                 SEXP second) {
  need_int(date, "date");
  need_int(year, "year");
  need_int(month, "month");
  need_int(day, "day");
  need_int(hour, "hour");
  need_int(minute, "minute");
  need_dbl(second, "second");
  const R_xlen_t n = XLENGTH(date);
  const padded<INTSXP> dt(date), y(year), mo(month), d(day), h(hour), mi(minute);
  const padded<REALSXP> s(second);
  SEXP out = PROTECT(Rf_allocVector(REALSXP, n));
  double* o = REAL(out);
  for (R_xlen_t i = 0; i < n; ++i) {
    const double secs = lt_seconds(h[i], mi[i], s[i]);
    const int64_t count = lt_day_count(y[i], mo[i], d[i]);
    const int dd = dt[i];
    o[i] = count == kNoDay || dd == NA_INTEGER ? NA_REAL : secs - (count != dd ? 86400.0 : 0.0);
  }
  UNPROTECT(1);
  return out;
}

// Date-times from the start of each day, the start of the next and a time of
// day, with a flag on the days that are not 86400 s long. 24:00:00 is the
// start of the next day as given.
extern "C" SEXP dh2t_aux(SEXP day_start, SEXP next_start, SEXP tod) {
  need_dbl(day_start, "day_start");
  need_dbl(next_start, "next_start");
  need_dbl(tod, "tod");
  const R_xlen_t n = XLENGTH(day_start);
  const padded<REALSXP> d(day_start), e(next_start), h(tod);
  SEXP out = PROTECT(Rf_allocVector(VECSXP, 2));
  SEXP val = Rf_allocVector(REALSXP, n);
  SET_VECTOR_ELT(out, 0, val);
  SEXP flag = Rf_allocVector(LGLSXP, n);
  SET_VECTOR_ELT(out, 1, flag);
  double* v = REAL(val);
  int* f = LOGICAL(flag);
  for (R_xlen_t i = 0; i < n; ++i) {
    const double di = d[i], hi = h[i];
    if (!(R_finite(di) && R_finite(hi))) {
      v[i] = NA_REAL;
      f[i] = FALSE;
    } else if (hi == cal::kTodMax) {
      v[i] = e[i];
      f[i] = FALSE;
    } else {
      v[i] = hi + di;
      f[i] = !(e[i] - di == 86400.0);  // true also when the next start is missing
    }
  }
  UNPROTECT(1);
  return out;
}

// ---- parts of a time of day ---------------------------------------------------
extern "C" SEXP h2hour(SEXP x) {
  return map_dbl_int(x, [](double v) { return whole_to_int(std::floor(v / 3600.0)); });
}
// Minute within the hour; the remainder takes the sign of the minute count.
extern "C" SEXP h2min(SEXP x) {
  return map_dbl_int(x, [](double v) {
    const int k = whole_to_int(std::floor(v / 60.0));
    return k == NA_INTEGER ? NA_INTEGER : k % 60;
  });
}
// Second within the minute, 0 ... 60 (60 when the last fraction rounds up).
// Far beyond any date-time the double steps are wider than a minute and the
// difference below no longer lands in that range: such a value has no second
// within its minute and gives NA, as do non-finite values (NaN fails the test).
extern "C" SEXP h2sec(SEXP x) {
  return map_dbl(x, [](double v) {
    const double s = cal::round_us(v - std::floor(v / 60.0) * 60.0);
    return s >= 0.0 && s <= 60.0 ? s : NA_REAL;
  });
}

// ---- blocks of seconds -----------------------------------------------------------
extern "C" SEXP floor_h(SEXP x, SEXP unit) {
  return to_blocks(x, unit, [](double q) { return std::floor(q); });
}
// A value already on a block boundary stays; otherwise the next boundary.
extern "C" SEXP ceiling_h(SEXP x, SEXP unit) {
  return to_blocks(x, unit, [](double q) { return std::ceil(q); });
}

// Date-times floored (up FALSE) or ceiled (TRUE) to blocks of `unit` seconds
// of the raw seconds and validated, in one pass: validate_t(floor_h(x, unit))
// or validate_t(ceiling_h(x, unit)), the UTC rounding of date-times to blocks
// that divide a day. A block start that is a whole number of seconds (every
// one, for whole units and instants, the common case) is its own rounding to
// the microsecond, so both roundings are skipped for it; -0 becomes 0 as the
// rounding makes it.
extern "C" SEXP utc_blocks(SEXP x, SEXP unit, SEXP up) {
  need_dbl(x, "x");
  if (TYPEOF(up) != LGLSXP || XLENGTH(up) != 1 || LOGICAL(up)[0] == NA_LOGICAL) Rf_error("'up' must be TRUE or FALSE");
  const bool ceil = LOGICAL(up)[0] != 0;
  const double u = scalar_dbl(unit);
  const double u_us = std::round(u * 1000000.0);
  if (!(R_finite(u_us) && u_us >= 1.0)) return na_like(x, REALSXP);
  return map_dbl(x, [u, u_us, ceil](double v) {
    const double q = cal::round_away(v * 1000000.0) / u_us;
    const double p = (ceil ? std::ceil(q) : std::floor(q)) * u;
    if (p == std::floor(p)) return p >= cal::kTimeMin && p <= cal::kTimeMax ? p + 0.0 : NA_REAL;
    const double r = cal::round_us(p);
    if (!R_finite(r)) return NA_REAL;
    return r >= cal::kTimeMin && r <= cal::kTimeMax ? cal::round_us(r) : NA_REAL;
  });
}
