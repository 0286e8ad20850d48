// Year fractions: the year plus the share of it that has passed before the
// period begins. The quotient is rounded first and the year added after, which
// fixes the last bit of every result.
#include "calendar.h"
#include "routines.h"
#include "rvec.h"

using namespace kalo;

extern "C" SEXP yqm2yf(SEXP x, SEXP kind) {
  need_int(x, "x");
  switch (scalar_code(kind)) {
    case 'y':
      return map_int_dbl(x, [](int v) { return v == NA_INTEGER ? NA_REAL : static_cast<double>(v); });
    case 'q':
      return map_int_dbl(x, [](int v) { return v == NA_INTEGER ? NA_REAL : v * 0.25; });
    case 'm':
      return map_int_dbl(x, [](int v) { return v == NA_INTEGER ? NA_REAL : v / 12.0; });
    default:
      return na_like(x, REALSXP);  // unknown kind: nothing to compute
  }
}

extern "C" SEXP w2yf(SEXP x) {
  return map_int_dbl(x, [](int v) {
    if (v == NA_INTEGER) return NA_REAL;
    const int y = cal::iso_year(v);
    const int k0 = static_cast<int>(static_cast<uint32_t>(v) - static_cast<uint32_t>(cal::iso_week1(y)));
    return static_cast<double>(k0) / cal::iso_weeks(y) + y;
  });
}

extern "C" SEXP d2yf(SEXP x) {
  return map_int_dbl(x, [](int v) {
    if (v == NA_INTEGER) return NA_REAL;
    const int y = cal::d2y(v);
    const int k0 = static_cast<int>(static_cast<uint32_t>(v) - static_cast<uint32_t>(cal::jan1(y)));
    return static_cast<double>(k0) / (cal::is_leap(y) ? 366.0 : 365.0) + y;
  });
}

// The date whose year fraction (d2yf) is the latest at or below y: the day
// that holds the instant y of its year, so that yf2d(d2yf(d)) is d. NA
// outside the valid years.
extern "C" SEXP yf2d(SEXP y) {
  need_dbl(y, "y");
  return map_dbl_int(y, [](double v) -> int {
    if (!(v >= cal::kYearMin && v < cal::kYearMax + 1.0)) return NA_INTEGER;  // also NaN
    const int yr = static_cast<int>(std::floor(v));
    const int len = cal::is_leap(yr) ? 366 : 365;
    int k = static_cast<int>(std::floor((v - yr) * len));
    if (k > len - 1) k = len - 1;
    if (k < 0) k = 0;
    // The fraction of day k, as d2yf computes it, decides between k and its
    // neighbours where the product above rounded across a day boundary.
    auto frac = [yr, len](int j) { return static_cast<double>(j) / len + yr; };
    while (k > 0 && frac(k) > v) --k;
    while (k + 1 < len && frac(k + 1) <= v) ++k;
    return cal::jan1(yr) + k;
  });
}
