// Numeric forms of indices: calendar numbers written in calendar order
// (20203 for 2020 Q3, 202012 for December 2020, 202053 for ISO week 53 of 2020,
// 20201231 for a date), their conversion to and from indices, and the
// recognition of which kind an integer vector holds.
//
// Numbers are split with unsigned arithmetic: a negative number (NA included)
// becomes a value of 2^31 or more, whose year part is far above 9999, so the
// year test alone rejects it and no element needs a separate NA or sign test.
#include "calendar.h"
#include "routines.h"
#include "rvec.h"

using namespace kalo;

namespace {


// Year window of the recognition rules: only numbers whose year lies here are
// taken as calendar numbers, so that ordinary counts are not mistaken for them.
constexpr uint32_t kAutoYearLo = 1800;
constexpr uint32_t kAutoYearHi = 2199;

constexpr bool year_in(uint32_t y, uint32_t lo, uint32_t hi) { return y - lo <= hi - lo; }

// yyyyq -> quarter index, NA unless the year lies in [lo, hi] and q in 1 ... 4.
inline int quarter_number(uint32_t u, uint32_t lo, uint32_t hi) {
  const uint32_t y = u / 10u;
  const uint32_t q = u - 10u * y;
  const bool year_ok = year_in(y, lo, hi);
  const bool ok = year_ok & (q - 1u < 4u);
  return ok ? static_cast<int>(4u * y + q - 1u) : kNaInt;
}

// yyyymm -> month index, NA unless the year lies in [lo, hi] and mm in 1 ... 12.
inline int month_number(uint32_t u, uint32_t lo, uint32_t hi) {
  const uint32_t y = u / 100u;
  const uint32_t m = u - 100u * y;
  const bool year_ok = year_in(y, lo, hi);
  const bool ok = year_ok & (m - 1u < 12u);
  return ok ? static_cast<int>(12u * y + m - 1u) : kNaInt;
}

// yyyymmdd -> date index, NA unless the year lies in [lo, hi] and mm-dd is a
// day of that year. The date index is computed whatever the checks say (the
// calendar core is defined for every argument) and then selected. Days 1 ...
// 28 exist in every month, so the month length (with its leap-year test) is
// looked up only for the other days: one branch, rarely taken.
inline int date_number(uint32_t u, uint32_t lo, uint32_t hi) {
  const uint32_t y = u / 10000u;
  const uint32_t md = u - 10000u * y;
  const uint32_t m = md / 100u;
  const uint32_t d = md - 100u * m;
  const int yi = static_cast<int>(y);  // y <= 429496: fits
  const int mi = static_cast<int>(m);
  const bool year_ok = year_in(y, lo, hi);
  const bool day_ok = d - 1u < 28u || d - 1u < static_cast<uint32_t>(cal::month_length(yi, mi));
  const bool ok = year_ok & (m - 1u < 12u) & day_ok;
  const int r = cal::ymd2d(yi, mi, static_cast<int>(d));
  return ok ? r : kNaInt;
}

// yyyyww -> week index, NA unless the ISO year lies in 0 ... 9999 and ww is
// one of its weeks.
inline int week_number(uint32_t u) {
  const uint32_t y = u / 100u;
  const uint32_t w = u - 100u * y;
  if (!year_in(y, cal::kYearMin, cal::kYearMax)) return kNaInt;
  const int yi = static_cast<int>(y);
  return w - 1u < static_cast<uint32_t>(cal::iso_weeks(yi)) ? cal::yw2w(yi, static_cast<int>(w)) : kNaInt;
}

// The reverse conversions write numbers in 64 bits and give NA for indices so
// far out of range that their number does not fit an int32.
inline int narrow(int64_t r) { return cal::fits_int(r) ? static_cast<int>(r) : kNaInt; }

// The reverse conversions carry no names: a calendar number is a value to be
// exchanged, not an element of the indexed vector.
inline SEXP bare(SEXP out) {
  PROTECT(out);
  Rf_setAttrib(out, R_NamesSymbol, R_NilValue);
  UNPROTECT(1);
  return out;
}

// The recognition rules, one per kind letter. Their windows do not overlap
// (years 1800 ... 2199 have 4 digits, quarters 5, months 6, dates 8), so a
// number can pass at most one of them: the first rule that holds is the only
// one, and once the kind of a vector is known every later element needs only
// that kind's rule.
constexpr char kKindLetters[] = {'y', 'q', 'm', 'd'};
constexpr int kKinds = 4;

inline int recognise(int kind, int v) {
  const uint32_t u = static_cast<uint32_t>(v);
  switch (kind) {
    case 0:
      return year_in(u, kAutoYearLo, kAutoYearHi) ? v : kNaInt;
    case 1:
      return quarter_number(u, kAutoYearLo, kAutoYearHi);
    case 2:
      return month_number(u, kAutoYearLo, kAutoYearHi);
    default:
      return date_number(u, kAutoYearLo, kAutoYearHi);
  }
}

}  // namespace

extern "C" SEXP num2q(SEXP x) {
  return map_int(x, [](int v) { return quarter_number(static_cast<uint32_t>(v), cal::kYearMin, cal::kYearMax); });
}
extern "C" SEXP num2m(SEXP x) {
  return map_int(x, [](int v) { return month_number(static_cast<uint32_t>(v), cal::kYearMin, cal::kYearMax); });
}
extern "C" SEXP num2w(SEXP x) {
  return map_int(x, [](int v) { return week_number(static_cast<uint32_t>(v)); });
}
extern "C" SEXP num2d(SEXP x) {
  return map_int(x, [](int v) { return date_number(static_cast<uint32_t>(v), cal::kYearMin, cal::kYearMax); });
}

// Truncating division, as the numbers are defined; only non-negative indices
// give meaningful numbers.
extern "C" SEXP q2num(SEXP x) {
  return bare(map_int_na(x, [](int v) { return narrow(int64_t{v / 4} * 10 + v % 4 + 1); }));
}
extern "C" SEXP m2num(SEXP x) {
  return bare(map_int_na(x, [](int v) { return narrow(int64_t{v / 12} * 100 + v % 12 + 1); }));
}
extern "C" SEXP w2num(SEXP x) {
  return bare(map_int_na(x, [](int v) { return narrow(int64_t{cal::iso_year(v)} * 100 + cal::iso_week(v)); }));
}
extern "C" SEXP d2num(SEXP x) {
  return bare(map_int(x, [](int v) {
    const cal::Ymd t = cal::d2ymd(v);
    const int r = narrow(int64_t{t.y} * 10000 + t.m * 100 + t.d);
    return v == kNaInt ? kNaInt : r;
  }));
}

// The kind is fixed by the first non-NA element; every other element must be
// of the same kind. The answer is R NULL when an element is of no kind or of
// another kind, and when no element is non-NA.
extern "C" SEXP autoparse_num(SEXP x) {
  need_int(x, "x");
  const R_xlen_t n = XLENGTH(x);
  const int* in = INTEGER_RO(x);
  SEXP idx = PROTECT(Rf_allocVector(INTSXP, n));
  int* o = INTEGER(idx);
  int kind = -1;
  for (R_xlen_t i = 0; i < n; ++i) {
    const int v = in[i];
    if (v == kNaInt) {
      o[i] = kNaInt;
      continue;
    }
    int r = kNaInt;
    if (kind >= 0) {
      r = recognise(kind, v);
    } else {
      for (int k = 0; k < kKinds && r == kNaInt; ++k) {
        r = recognise(k, v);
        kind = k;
      }
    }
    if (r == kNaInt) {
      UNPROTECT(1);
      return R_NilValue;
    }
    o[i] = r;
  }
  if (kind < 0) {
    UNPROTECT(1);
    return R_NilValue;
  }
  copy_names(x, idx);
  SEXP out = PROTECT(Rf_allocVector(VECSXP, 2));
  SET_VECTOR_ELT(out, 0, idx);
  const char letter[2] = {kKindLetters[kind], '\0'};
  SET_VECTOR_ELT(out, 1, Rf_mkString(letter));
  UNPROTECT(2);
  return out;
}
