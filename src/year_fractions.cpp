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
