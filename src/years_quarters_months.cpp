// Year, quarter and month indices: validation, leap years and conversions.
#include "calendar.h"
#include "routines.h"
#include "rvec.h"

using namespace kalo;

// The conversions take valid indices; on other values they still compute
// without overflow (in 64 bits) and give NA where the result leaves int32.
static inline int mul_or_na(int v, int k) {
  // For example, 600000000 * 4 is 2400000000, above the int32 limit of 2147483647, so the result
  // is NA.
  const int64_t r = static_cast<int64_t>(v) * k;
  return cal::fits_int(r) ? static_cast<int>(r) : kNaInt;
}

extern "C" SEXP validate_y(SEXP x) {
  return map_int(x, [](int v) { return cal::in_range(v, cal::kYearMin, cal::kYearMax) ? v : kNaInt; });
}
extern "C" SEXP validate_q(SEXP x) {
  return map_int(x, [](int v) { return cal::in_range(v, cal::kQuarterMin, cal::kQuarterMax) ? v : kNaInt; });
}
extern "C" SEXP validate_m(SEXP x) {
  return map_int(x, [](int v) { return cal::in_range(v, cal::kMonthMin, cal::kMonthMax) ? v : kNaInt; });
}
extern "C" SEXP is_leap_year(SEXP x) {
  return map_int_lgl(x, [](int v) {
    // The range test comes first, so a year outside the limits gives NA, not FALSE.
    return cal::in_range(v, cal::kYearMin, cal::kYearMax) ? static_cast<int>(cal::is_leap(v)) : NA_LOGICAL;
  });
}

extern "C" SEXP q2y(SEXP x) {
  // Flooring keeps negative quarters in their own year: -1 gives year -1, where plain -1 / 4 would
  // give 0.
  return map_int_na(x, [](int v) { return static_cast<int>(cal::floor_div(v, 4)); });
}
extern "C" SEXP y2q(SEXP x) {
  // Gives the year's first quarter: 2024 becomes 8096, which q2y turns back into 2024.
  return map_int_na(x, [](int v) { return mul_or_na(v, 4); });
}
extern "C" SEXP q2qrtr(SEXP x) {
  // The remainder is 0 to 3 for negative indices too: -1 leaves 3, hence quarter 4.
  return map_int_na(x, [](int v) { return static_cast<int>(cal::floor_mod(v, 4)) + 1; });
}
extern "C" SEXP m2y(SEXP x) {
  return map_int_na(x, [](int v) { return static_cast<int>(cal::floor_div(v, 12)); });
}
extern "C" SEXP y2m(SEXP x) {
  return map_int_na(x, [](int v) { return mul_or_na(v, 12); });
}
extern "C" SEXP m2q(SEXP x) {
  // Month 24292 (May 2024) gives 8097, the second quarter of 2024.
  return map_int_na(x, [](int v) { return static_cast<int>(cal::floor_div(v, 3)); });
}
extern "C" SEXP q2m(SEXP x) {
  // Gives the quarter's first month: 8097 becomes 24291, April 2024.
  return map_int_na(x, [](int v) { return mul_or_na(v, 3); });
}
extern "C" SEXP m2mnth(SEXP x) {
  return map_int_na(x, [](int v) { return static_cast<int>(cal::floor_mod(v, 12)) + 1; });
}
