// Week indices: ISO 8601 weeks numbered consecutively from Monday 1969-12-29.
#include "calendar.h"
#include "routines.h"
#include "rvec.h"

using namespace kalo;

extern "C" SEXP validate_w(SEXP x) {
  return map_int(x, [](int v) { return cal::in_range(v, cal::kWeekMin, cal::kWeekMax) ? v : kNaInt; });
}
extern "C" SEXP weeks_in_year(SEXP x) {
  return map_int_na(x, [](int v) { return cal::iso_weeks(v); });
}
extern "C" SEXP y2w(SEXP x) {
  return map_int(x, [](int v) {
    return cal::in_range(v, cal::kYearMin, cal::kYearMax) ? cal::iso_week1(v) : kNaInt;
  });
}
extern "C" SEXP w2y(SEXP x) {
  return map_int_na(x, [](int v) { return cal::iso_year(v); });
}
extern "C" SEXP w2week(SEXP x) {
  return map_int_na(x, [](int v) { return cal::iso_week(v); });
}
extern "C" SEXP w2d(SEXP x) {
  return map_int_na(x, [](int v) { return cal::week_monday(v); });
}
// Dates before the Monday of 0000-W01 belong to a week of year -1.
extern "C" SEXP d2w(SEXP x) {
  return map_int(x, [](int v) { return v < cal::kDateWeekMin ? kNaInt : cal::d2w(v); });
}
