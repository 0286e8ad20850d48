// Calendar shifts (weeks by whole years, dates by whole months) and weekday
// rules (last or n-th weekday of a month, n-th weekday after or before a date).
//
// Counts are any int32, so every sum that involves one is taken in 64 bits and
// range-tested before it is narrowed.
#include "calendar.h"
#include "routines.h"
#include "rvec.h"

using namespace kalo;

namespace {

// The Gregorian calendar repeats every 400 years: 146097 days, which is
// exactly 20871 weeks, so ISO weeks and weekdays repeat with it. Moving a date
// or week by whole cycles into the valid range, where the calendar core is
// exact, and adding 400 years per cycle back gives the calendar fields of any
// int32 date or week.
constexpr int64_t kCycleDays = 146097;
constexpr int64_t kCycleWeeks = 20871;
static_assert(kCycleDays == 7 * kCycleWeeks, "400 years are whole weeks");

struct YearMonthDay {
  int64_t y;
  int m;
  int d;
};
inline YearMonthDay ymd_of_any(int d) {
  if (cal::in_range(d, cal::kDateMin, cal::kDateMax)) {  // the common case, no cycle to remove
    const cal::Ymd t = cal::d2ymd(d);
    return {t.y, t.m, t.d};
  }
  const int64_t c = cal::floor_div(static_cast<int64_t>(d) - cal::kDateMin, kCycleDays);
  const cal::Ymd t = cal::d2ymd(static_cast<int>(d - c * kCycleDays));
  return {t.y + 400 * c, t.m, t.d};
}

struct IsoYearWeek {
  int64_t y;
  int k;
};
inline IsoYearWeek iso_of_any(int w) {
  if (cal::in_range(w, cal::kWeekMin, cal::kWeekMax)) return {cal::iso_year(w), cal::iso_week(w)};
  const int64_t c = cal::floor_div(static_cast<int64_t>(w) - cal::kWeekMin, kCycleWeeks);
  const int w0 = static_cast<int>(w - c * kCycleWeeks);
  return {cal::iso_year(w0) + 400 * c, cal::iso_week(w0)};
}

inline bool wday_ok(int u) { return cal::in_range(u, 1, 7); }
inline bool month_ok(int m) { return cal::in_range(m, cal::kMonthMin, cal::kMonthMax); }

// Year and 1-based month of a valid month index.
inline int month_year(int m) { return m / 12; }
inline int month_mon(int m) { return m % 12 + 1; }

}  // namespace

// Same ISO week number in the year k years later; week 53 becomes 52 where
// the target year has only 52 weeks.
extern "C" SEXP inc_w_by_y(SEXP week, SEXP years) {
  return recycle<INTSXP, INTSXP, INTSXP>(
      [](int w, int k) {
        if (w == NA_INTEGER || k == NA_INTEGER) return NA_INTEGER;
        const IsoYearWeek t = iso_of_any(w);
        const int64_t y = t.y + k;
        if (y < cal::kYearMin || y > cal::kYearMax) return NA_INTEGER;
        const int yy = static_cast<int>(y);
        const int kk = t.k == 53 && cal::iso_weeks(yy) == 52 ? 52 : t.k;
        return cal::yw2w(yy, kk);
      },
      {"week", "years"}, week, years);
}

// Same day of the month k months later, clamped to the target month's length.
extern "C" SEXP inc_d_by_m(SEXP date, SEXP months) {
  return recycle<INTSXP, INTSXP, INTSXP>(
      [](int d, int k) {
        if (d == NA_INTEGER || k == NA_INTEGER) return NA_INTEGER;
        const YearMonthDay t = ymd_of_any(d);
        const int64_t target = 12 * t.y + (t.m - 1) + k;
        if (target < cal::kMonthMin || target > cal::kMonthMax) return NA_INTEGER;
        const int y = month_year(static_cast<int>(target));
        const int m = month_mon(static_cast<int>(target));
        const int len = cal::month_length(y, m);
        return cal::ymd2d(y, m, t.d < len ? t.d : len);
      },
      {"date", "months"}, date, months);
}

// The latest day on weekday u not after the month's last day.
extern "C" SEXP lastdwinmonth(SEXP wday, SEXP month) {
  return recycle<INTSXP, INTSXP, INTSXP>(
      [](int u, int m) {
        if (!(wday_ok(u) && month_ok(m))) return NA_INTEGER;
        const int y = month_year(m), mon = month_mon(m);
        const int last = cal::ymd2d(y, mon, cal::month_length(y, mon));
        return last - (cal::wday(last) - u + 7) % 7;
      },
      {"wday", "month"}, wday, month);
}

// The n-th day on weekday u of the month (n = 1 ... 5); a fifth that falls
// past the month's end does not exist.
extern "C" SEXP nthdwinmonth(SEXP n, SEXP wday, SEXP month) {
  return recycle<INTSXP, INTSXP, INTSXP, INTSXP>(
      [](int k, int u, int m) {
        if (!(cal::in_range(k, 1, 5) && wday_ok(u) && month_ok(m))) return NA_INTEGER;
        const int y = month_year(m), mon = month_mon(m);
        const int first = cal::ymd2d(y, mon, 1);
        const int off = (u - cal::wday(first) + 7) % 7 + 7 * (k - 1);
        return off < cal::month_length(y, mon) ? first + off : NA_INTEGER;
      },
      {"n", "wday", "month"}, n, wday, month);
}

// The n-th day on weekday u strictly after d (a day on weekday u is not after
// itself). n has no upper limit of its own: the date limit bounds it.
extern "C" SEXP nthdwafter(SEXP n, SEXP wday, SEXP date) {
  return recycle<INTSXP, INTSXP, INTSXP, INTSXP>(
      [](int k, int u, int d) {
        if (!(k >= 1 && wday_ok(u) && d != NA_INTEGER)) return NA_INTEGER;
        const int first = (u - cal::wday(d) + 13) % 7 + 1;  // 1 ... 7 days after d
        const int64_t r = static_cast<int64_t>(d) + first + 7 * (static_cast<int64_t>(k) - 1);
        return r <= cal::kDateMax ? static_cast<int>(r) : NA_INTEGER;
      },
      {"n", "wday", "date"}, n, wday, date);
}

// The n-th day on weekday u strictly before d.
extern "C" SEXP nthdwbefore(SEXP n, SEXP wday, SEXP date) {
  return recycle<INTSXP, INTSXP, INTSXP, INTSXP>(
      [](int k, int u, int d) {
        if (!(k >= 1 && wday_ok(u) && d != NA_INTEGER)) return NA_INTEGER;
        const int first = (cal::wday(d) - u + 13) % 7 + 1;  // 1 ... 7 days before d
        const int64_t r = static_cast<int64_t>(d) - first - 7 * (static_cast<int64_t>(k) - 1);
        return r >= cal::kDateMin ? static_cast<int>(r) : NA_INTEGER;
      },
      {"n", "wday", "date"}, n, wday, date);
}

// ---- sequences -----------------------------------------------------------------------
// Sequences written whole, one allocation and one pass: element k is the first
// value moved k steps. Counts and steps are int32, so every value is taken in
// 64 bits (|from| + n |by| < 2^63) and range-tested before it is narrowed.
namespace {

// The length of a sequence: a count of at least 0.
R_xlen_t seq_length(SEXP n) {
  const int len = scalar_int_param(n, "n");
  if (len == NA_INTEGER || len < 0) Rf_error("'n' must be a count of at least 0");
  return len;
}

}  // namespace

// from + k * by of the integer kind whose letter is type (y, q, m, w or d),
// NA past the kind's limits; all NA when from or by is NA.
extern "C" SEXP seq_add(SEXP from, SEXP by, SEXP n, SEXP type) {
  need_int(from, "from");
  need_int(by, "by");
  need_chr(type, "type");
  int lo, hi;
  switch (scalar_code(type)) {
    case 'y': lo = cal::kYearMin, hi = cal::kYearMax; break;
    case 'q': lo = cal::kQuarterMin, hi = cal::kQuarterMax; break;
    case 'm': lo = cal::kMonthMin, hi = cal::kMonthMax; break;
    case 'w': lo = cal::kWeekMin, hi = cal::kWeekMax; break;
    case 'd': lo = cal::kDateMin, hi = cal::kDateMax; break;
    default: Rf_error("'type' must be one of \"y\", \"q\", \"m\", \"w\" or \"d\"");
  }
  const R_xlen_t len = seq_length(n);
  const int f = scalar_int(from), step = scalar_int(by);
  SEXP out = PROTECT(Rf_allocVector(INTSXP, len));
  int* o = INTEGER(out);
  if (f == NA_INTEGER || step == NA_INTEGER) {
    for (R_xlen_t k = 0; k < len; ++k) o[k] = NA_INTEGER;
  } else {
    int64_t v = f;
    for (R_xlen_t k = 0; k < len; ++k, v += step) o[k] = v < lo || v > hi ? NA_INTEGER : static_cast<int>(v);
  }
  UNPROTECT(1);
  return out;
}

// The date from moved k * by months (as inc_d_by_m moves it: the same day,
// clamped to the target month's length), NA past the date limits.
extern "C" SEXP seq_d_by_m(SEXP from, SEXP by, SEXP n) {
  need_int(from, "from");
  need_int(by, "by");
  const R_xlen_t len = seq_length(n);
  const int f = scalar_int(from), step = scalar_int(by);
  SEXP out = PROTECT(Rf_allocVector(INTSXP, len));
  int* o = INTEGER(out);
  if (f == NA_INTEGER || step == NA_INTEGER) {
    for (R_xlen_t k = 0; k < len; ++k) o[k] = NA_INTEGER;
  } else {
    const YearMonthDay t = ymd_of_any(f);
    int64_t target = 12 * t.y + (t.m - 1);
    for (R_xlen_t k = 0; k < len; ++k, target += step) {
      if (target < cal::kMonthMin || target > cal::kMonthMax) {
        o[k] = NA_INTEGER;
        continue;
      }
      const int y = month_year(static_cast<int>(target));
      const int m = month_mon(static_cast<int>(target));
      const int mlen = cal::month_length(y, m);
      o[k] = cal::ymd2d(y, m, t.d < mlen ? t.d : mlen);
    }
  }
  UNPROTECT(1);
  return out;
}
