// Calendar indices built from component vectors, validating the components on
// the way: an invalid combination is NA, the other elements are unaffected.
//
// Each rule tests every component with an unsigned range comparison, which
// also rejects NA, and only then uses the calendar core; the core's functions
// are defined (wrapping, without undefined behaviour) for any int32, so the
// tests may be combined without short-circuiting where that keeps the loop
// free of branches.
#include "calendar.h"
#include "routines.h"
#include "rvec.h"

using namespace kalo;

namespace {

inline bool year_ok(int y) { return cal::in_range(y, cal::kYearMin, cal::kYearMax); }

// ISO week k of ISO year y exists (y valid, 1 <= k <= 52 or 53).
inline bool iso_week_ok(int y, int k) { return year_ok(y) && cal::in_range(k, 1, cal::iso_weeks(y)); }

}  // namespace

extern "C" SEXP validate_yq(SEXP year, SEXP quarter) {
  return recycle<INTSXP, INTSXP, INTSXP>(
      [](int y, int q) { return year_ok(y) & cal::in_range(q, 1, 4) ? 4 * y + q - 1 : NA_INTEGER; },
      {"year", "quarter"}, year, quarter);
}

extern "C" SEXP validate_ym(SEXP year, SEXP month) {
  return recycle<INTSXP, INTSXP, INTSXP>(
      [](int y, int m) { return year_ok(y) & cal::in_range(m, 1, 12) ? 12 * y + m - 1 : NA_INTEGER; },
      {"year", "month"}, year, month);
}

extern "C" SEXP validate_yw(SEXP year, SEXP week) {
  return recycle<INTSXP, INTSXP, INTSXP>(
      [](int y, int k) { return iso_week_ok(y, k) ? cal::yw2w(y, k) : NA_INTEGER; },
      {"year", "week"}, year, week);
}

extern "C" SEXP validate_yj(SEXP year, SEXP yday) {
  return recycle<INTSXP, INTSXP, INTSXP>(
      [](int y, int j) {
        const bool ok = year_ok(y) & cal::in_range(j, 1, 365 + cal::is_leap(y));
        return ok ? cal::jan1(y) + j - 1 : NA_INTEGER;
      },
      {"year", "yday"}, year, yday);
}

extern "C" SEXP validate_ymd(SEXP year, SEXP month, SEXP day) {
  return recycle<INTSXP, INTSXP, INTSXP, INTSXP>(
      [](int y, int m, int d) {
        const bool ok = year_ok(y) & cal::in_range(m, 1, 12) & cal::in_range(d, 1, cal::month_length(y, m));
        const int r = cal::ymd2d(y, m, d);
        return ok ? r : NA_INTEGER;
      },
      {"year", "month", "day"}, year, month, day);
}

// Weekday u of ISO week k of year y. ISO week 52 of 9999 runs into year
// 10000, so its Saturday and Sunday are past the last valid date.
extern "C" SEXP validate_ywu(SEXP year, SEXP week, SEXP wday) {
  return recycle<INTSXP, INTSXP, INTSXP, INTSXP>(
      [](int y, int k, int u) {
        if (!(cal::in_range(u, 1, 7) && iso_week_ok(y, k))) return NA_INTEGER;
        const int r = cal::week_monday(cal::yw2w(y, k)) + u - 1;
        return r <= cal::kDateMax ? r : NA_INTEGER;
      },
      {"year", "week", "wday"}, year, week, wday);
}
