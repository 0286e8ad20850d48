// Floor and ceiling of indices to blocks of n calendar units.
//
// A multiple of 1 returns the argument object itself. A missing, zero or
// negative multiple (or, for dates, one without a block rule) makes every
// element meaningless: the result is all NA. Arithmetic is done in 64 bits so
// that no index, valid or not, can overflow.
#include "calendar.h"
#include "routines.h"
#include "rvec.h"

using namespace kalo;

namespace {

inline int narrow(int64_t r) { return cal::fits_int(r) ? static_cast<int>(r) : kNaInt; }

// Common frame: reads the multiple, answers n == 1 and bad multiples, and
// maps the rule over the non-NA elements otherwise.
template <class F>
SEXP blocks(SEXP x, SEXP mult, F rule) {
  need_int(x, "x");
  const int n = scalar_int_param(mult, "multiple");
  if (n == 1) return x;
  if (n == kNaInt || n < 1) return na_like(x, INTSXP);
  return map_int_na(x, [n, rule](int v) { return rule(v, n); });
}

// Ceiling of v to a multiple of n, NA above hi.
inline int ceil_to(int v, int n, int hi) {
  const int64_t f = cal::floor_div(v, n) * n;
  const int64_t r = f == v ? f : f + n;
  return r > hi ? kNaInt : narrow(r);
}

}  // namespace

extern "C" SEXP floor_yqm(SEXP x, SEXP mult) {
  return blocks(x, mult, [](int v, int n) { return narrow(cal::floor_div(v, n) * n); });
}
extern "C" SEXP ceiling_y(SEXP x, SEXP mult) {
  return blocks(x, mult, [](int v, int n) { return ceil_to(v, n, cal::kYearMax); });
}
extern "C" SEXP ceiling_q(SEXP x, SEXP mult) {
  return blocks(x, mult, [](int v, int n) { return ceil_to(v, n, cal::kQuarterMax); });
}
extern "C" SEXP ceiling_m(SEXP x, SEXP mult) {
  return blocks(x, mult, [](int v, int n) { return ceil_to(v, n, cal::kMonthMax); });
}

// Week blocks restart at ISO week 1 of every ISO year; week 53 joins the
// block of week 52.
extern "C" SEXP floor_w(SEXP x, SEXP mult) {
  return blocks(x, mult, [](int v, int n) {
    const int64_t k0 = static_cast<int64_t>(cal::iso_week(v)) - 1;
    const int64_t c = k0 == 52 ? 51 : k0;
    return narrow(static_cast<int64_t>(v) - k0 + (c - c % n));
  });
}
// The ceiling steps from week k0 of the year to the next multiple of n; the
// block start at week 53 is week 1 of the next year, and a multiple that does
// not divide 52 may step past the year's end into the next ISO year.
extern "C" SEXP ceiling_w(SEXP x, SEXP mult) {
  return blocks(x, mult, [](int v, int n) {
    const int y = cal::iso_year(v);
    const int64_t k0 = static_cast<int64_t>(static_cast<uint32_t>(v) - static_cast<uint32_t>(cal::iso_week1(y)));
    int64_t r;
    if (k0 == 52) {
      r = static_cast<int64_t>(v) + 1;
    } else if (k0 % n == 0) {
      r = v;
    } else {
      const int64_t o = static_cast<int64_t>(n) * (k0 / n + 1);
      r = static_cast<int64_t>(v) + (o != 52 ? o : cal::iso_weeks(y)) - k0;
    }
    return r > cal::kWeekMax ? kNaInt : narrow(r);
  });
}
// Week ceilings on the floors' blocks, for rounding in the R layer: the block
// starts of a year are its weeks 1 + k n up to week 52; a ceiling is the first
// of them on or after v, else week 1 of the next ISO year, so that a ceiling
// is always a floor of some week. Weeks outside the valid range are NA.
extern "C" SEXP ceiling_w_ext(SEXP x, SEXP mult) {
  return blocks(x, mult, [](int v, int n) {
    if (v < cal::kWeekMin || v > cal::kWeekMax) return kNaInt;
    const int y = cal::iso_year(v);
    const int64_t k0 = static_cast<int64_t>(v) - cal::iso_week1(y);
    const int64_t o = k0 % n == 0 ? k0 : static_cast<int64_t>(n) * (k0 / n + 1);
    const int64_t r = static_cast<int64_t>(v) - k0 + (o <= 51 ? o : cal::iso_weeks(y));
    return r > cal::kWeekMax ? kNaInt : narrow(r);
  });
}

// Day blocks: starts on Monday, Wednesday, Friday (n = 2), Monday and
// Thursday (3), Monday (7), the 1st and 16th (15), the 1st (30).
namespace {
inline int64_t floor_day(int v, int n) {
  const int u = cal::wday(v) - 1;
  switch (n) {
    case 2:
    case 3:
      return u == 6 ? static_cast<int64_t>(v) - 1 - 5 % n : static_cast<int64_t>(v) - u % n;
    case 7:
      return static_cast<int64_t>(v) - u;
    case 15: {
      const int day = cal::d2ymd(v).d;
      return static_cast<int64_t>(v) - (day - 1) + (day > 15 ? 15 : 0);
    }
    default: {  // 30
      const int day = cal::d2ymd(v).d;
      return static_cast<int64_t>(v) - (day - 1);
    }
  }
}
inline int64_t ceiling_day(int v, int n) {
  const int u = cal::wday(v) - 1;
  switch (n) {
    case 2:
    case 3:
      if (u == 0) return v;
      return static_cast<int64_t>(v) + (6 - u) % n + (u >= 5 || (n == 3 && u == 4));
    case 7:
      return u == 0 ? static_cast<int64_t>(v) : static_cast<int64_t>(v) - u + 7;
    default: {  // 15 and 30
      const cal::Ymd t = cal::d2ymd(v);
      if (t.d == 1) return v;
      if (n == 15 && t.d <= 16) return static_cast<int64_t>(v) + 16 - t.d;
      return static_cast<int64_t>(v) + cal::month_length(t.y, t.m) + 1 - t.d;
    }
  }
}
}  // namespace

extern "C" SEXP floor_d(SEXP x, SEXP mult) {
  need_int(x, "x");
  const int n = scalar_int_param(mult, "multiple");
  if (!cal::is_day_block(n)) return na_like(x, INTSXP);
  return blocks(x, mult, [](int v, int n) {
    const int64_t r = floor_day(v, n);
    return r < cal::kDateMin ? kNaInt : narrow(r);
  });
}
extern "C" SEXP ceiling_d(SEXP x, SEXP mult) {
  need_int(x, "x");
  const int n = scalar_int_param(mult, "multiple");
  if (!cal::is_day_block(n)) return na_like(x, INTSXP);
  return blocks(x, mult, [](int v, int n) {
    const int64_t r = ceiling_day(v, n);
    return r > cal::kDateMax ? kNaInt : narrow(r);
  });
}
