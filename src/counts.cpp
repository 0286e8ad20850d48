// Whole calendar units between two local times, each given as a date and a
// time of day. A unit is complete when the later end's place in its unit
// reaches the earlier end's place: a month counts once the day of the month
// and the time of day of `to` reach those of `from`. By default a day is not
// clamped to a month's end (from the 31st, a month is complete on the 31st
// of a later month, or on the 1st after a shorter one); with clamping it is
// complete on the last day of a shorter month. Counts run toward zero.
#include "calendar.h"
#include "routines.h"
#include "rvec.h"

#include <cstdint>

using namespace kalo;

namespace {

// Whole months from (d1, s1) to (d2, s2): the difference of the month
// indices, moved one toward zero when the later end has not reached the day
// and time of the earlier one. With clamp, from's day is first clamped to
// the length of to's month (the 31st reaches a 30-day month on its 30th), so
// that from + count months, clamped as date arithmetic clamps, never passes
// to.
inline int64_t whole_months(int d1, double s1, int d2, double s2, bool clamp) {
  const cal::Ymd a = cal::d2ymd(d1), b = cal::d2ymd(d2);
  int64_t m = (int64_t{b.y} - a.y) * 12 + (b.m - a.m);
  int ad = a.d;
  if (clamp) {
    const int len = cal::month_length(b.y, b.m);
    if (ad > len) ad = len;
  }
  const bool before = b.d < ad || (b.d == ad && s2 < s1);  // to's place in its month before from's
  const bool after = b.d > ad || (b.d == ad && s2 > s1);
  if (m > 0 && before) --m;
  if (m < 0 && after) ++m;
  return m;
}

inline bool valid(int d) { return d >= cal::kDateMin && d <= cal::kDateMax; }
// Also false for NaN.
inline bool valid_tod(double s) { return s >= cal::kTodMin && s <= cal::kTodMax; }

}  // namespace

// Whole units (unit 'y' years, 'q' quarters, 'm' months, 'w' weeks, 'd'
// days) from the local times (from_d, from_s) to (to_d, to_s): dates and
// seconds since midnight (0 ... 86400). Weeks and days are whole multiples
// of 86400 local seconds. clamp: months and years by clamped arithmetic, as
// whole_months says. NA where any part is NA or a date is out of range.
extern "C" SEXP count_units(SEXP from_d, SEXP from_s, SEXP to_d, SEXP to_s, SEXP unit, SEXP clamp) {
  const char u = scalar_code(unit);
  if (u != 'y' && u != 'q' && u != 'm' && u != 'w' && u != 'd') Rf_error("'unit' must be one of y, q, m, w, d");
  const int cl = scalar_int(clamp);
  if (cl == NA_INTEGER) Rf_error("'clamp' must be TRUE or FALSE");
  const bool cm = cl != 0;
  static const char* const what[] = {"from_d", "from_s", "to_d", "to_s"};
  return recycle<INTSXP, INTSXP, REALSXP, INTSXP, REALSXP>(
      [u, cm](int d1, double s1, int d2, double s2) -> int {
        if (d1 == NA_INTEGER || d2 == NA_INTEGER || !valid_tod(s1) || !valid_tod(s2) || !valid(d1) || !valid(d2))
          return NA_INTEGER;
        if (u == 'w' || u == 'd') {
          const double span = (static_cast<double>(d2) - d1) * 86400.0 + (s2 - s1);
          const double k = std::trunc(span / (u == 'w' ? 604800.0 : 86400.0));
          return static_cast<int>(k);  // at most the span of the dates in days
        }
        const int64_t m = whole_months(d1, s1, d2, s2, cm);
        return static_cast<int>(u == 'm' ? m : u == 'q' ? m / 3 : m / 12);  // C++ division truncates toward zero
      },
      what, from_d, from_s, to_d, to_s);
}
