// Business days: dates that are neither a weekend day nor a holiday. Every
// routine works on one count, the number of business days before a date
// (counted from a Monday origin): whole weeks times the business days of a
// week, the business days of the partial week, less the holidays before the
// date (binary search in the sorted holidays that fall on a working weekday).
// Its inverse, the k-th business day, finds the number of holidays it passes
// by a binary search too, so every element costs O(log^2 h) whatever the
// holiday set.
#include "routines.h"
#include "rvec.h"
#include "calendar.h"

#include <cstdint>

using namespace kalo;

namespace {

constexpr int64_t kMonday0 = -3;  // 1969-12-29, a Monday

inline int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
inline int64_t floor_mod(int64_t a, int64_t b) { return a - floor_div(a, b) * b; }

struct Cal {
  bool weekend[7];  // by offset from Monday
  int pre[8];       // business weekdays before offset r
  int pos[7];       // offset of the r-th business weekday of a week
  int bpw;          // business days per week
  const int* hol;   // sorted holidays on business weekdays, each once
  int64_t nh;
};

inline bool valid_date(int64_t d) { return d >= cal::kDateMin && d <= cal::kDateMax; }

// Holidays before d (strictly), or at or before d when `at` is set.
inline int64_t hol_before(const Cal& c, int64_t d, bool at) {
  int64_t lo = 0, hi = c.nh;
  while (lo < hi) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (at ? c.hol[mid] <= d : c.hol[mid] < d) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

inline bool is_biz(const Cal& c, int64_t d) {
  if (c.weekend[floor_mod(d - kMonday0, 7)]) return false;
  return hol_before(c, d, true) == hol_before(c, d, false);
}

// Business days in [origin, d) (negative before the origin).
inline int64_t count(const Cal& c, int64_t d) {
  const int64_t e = d - kMonday0;
  return floor_div(e, 7) * c.bpw + c.pre[floor_mod(e, 7)] - hol_before(c, d, false);
}

// The k-th business weekday, holidays not taken out.
inline int64_t week_inv(const Cal& c, int64_t k) {
  return kMonday0 + 7 * floor_div(k, c.bpw) + c.pos[floor_mod(k, c.bpw)];
}

// The k-th business day (count(result) == k): the business weekday k + j,
// where j is the smallest count of holidays for which no more than j
// holidays lie at or before it.
inline int64_t kth(const Cal& c, int64_t k) {
  int64_t lo = 0, hi = c.nh;
  while (lo < hi) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (hol_before(c, week_inv(c, k + mid), true) <= mid) hi = mid;
    else lo = mid + 1;
  }
  return week_inv(c, k + lo);
}

// Reads the weekend (weekday numbers, 1 = Monday; others ignored) and the
// holidays (integer dates, sorted): the holidays on business weekdays are
// copied into a buffer from R_alloc, NA and repeats dropped.
Cal read_cal(SEXP weekend, SEXP holidays) {
  need_int(weekend, "weekend");
  need_int(holidays, "holidays");
  Cal c{};
  const int* w = INTEGER(weekend);
  for (R_xlen_t i = 0; i < XLENGTH(weekend); ++i)
    if (w[i] >= 1 && w[i] <= 7) c.weekend[w[i] - 1] = true;
  c.bpw = 0;
  for (int r = 0; r < 7; ++r) {
    c.pre[r] = c.bpw;
    if (!c.weekend[r]) c.pos[c.bpw++] = r;
  }
  c.pre[7] = c.bpw;
  const R_xlen_t nh = XLENGTH(holidays);
  const int* h = INTEGER(holidays);
  int* buf = nh ? reinterpret_cast<int*>(R_alloc(static_cast<size_t>(nh), sizeof(int))) : nullptr;
  int64_t m = 0;
  for (R_xlen_t i = 0; i < nh; ++i) {
    const int d = h[i];
    if (d == NA_INTEGER || c.weekend[floor_mod(static_cast<int64_t>(d) - kMonday0, 7)]) continue;
    if (m > 0 && buf[m - 1] >= d) {
      if (buf[m - 1] == d) continue;
      Rf_error("'holidays' must be sorted");
    }
    buf[m++] = d;
  }
  c.hol = buf;
  c.nh = m;
  return c;
}

inline int as_date(int64_t d) { return valid_date(d) ? static_cast<int>(d) : NA_INTEGER; }

}  // namespace

extern "C" SEXP bizday_is(SEXP x, SEXP weekend, SEXP holidays) {
  need_int(x, "x");
  const Cal c = read_cal(weekend, holidays);
  const R_xlen_t n = XLENGTH(x);
  SEXP out = PROTECT(Rf_allocVector(LGLSXP, n));
  const int* p = INTEGER(x);
  int* o = LOGICAL(out);
  for (R_xlen_t i = 0; i < n; ++i) o[i] = p[i] == NA_INTEGER ? NA_LOGICAL : is_biz(c, p[i]);
  copy_names(x, out);
  UNPROTECT(1);
  return out;
}

// x moved by n business days: n > 0 the n-th business day after x, n < 0 the
// |n|-th before, n = 0 x itself if a business day, else the next one.
extern "C" SEXP bizday_add(SEXP x, SEXP n, SEXP weekend, SEXP holidays) {
  const Cal c = read_cal(weekend, holidays);
  static const char* const what[] = {"x", "n"};
  return recycle<INTSXP, INTSXP, INTSXP>(
      [c](int d, int k) -> int {
        if (d == NA_INTEGER || k == NA_INTEGER || c.bpw == 0 || !valid_date(d)) return NA_INTEGER;
        const int64_t base = k > 0 ? count(c, int64_t{d} + 1) - 1 : count(c, d);
        return as_date(kth(c, base + k));
      },
      what, x, n);
}

// Business days in [from, to); negative (those in [to, from)) when to < from.
extern "C" SEXP bizday_diff(SEXP from, SEXP to, SEXP weekend, SEXP holidays) {
  const Cal c = read_cal(weekend, holidays);
  static const char* const what[] = {"from", "to"};
  return recycle<INTSXP, INTSXP, INTSXP>(
      [c](int a, int b) -> int {
        if (a == NA_INTEGER || b == NA_INTEGER) return NA_INTEGER;
        const int64_t r = count(c, b) - count(c, a);
        return (r > INT32_MIN && r <= INT32_MAX) ? static_cast<int>(r) : NA_INTEGER;
      },
      what, from, to);
}

// The n-th business day in [start, end) (n > 0), or the |n|-th from its end
// (n < 0); NA when there are fewer.
extern "C" SEXP bizday_nth(SEXP start, SEXP end, SEXP n, SEXP weekend, SEXP holidays) {
  const Cal c = read_cal(weekend, holidays);
  static const char* const what[] = {"start", "end", "n"};
  return recycle<INTSXP, INTSXP, INTSXP, INTSXP>(
      [c](int s, int e, int k) -> int {
        if (s == NA_INTEGER || e == NA_INTEGER || k == NA_INTEGER || k == 0 || c.bpw == 0) return NA_INTEGER;
        const int64_t t = k > 0 ? kth(c, count(c, s) + k - 1) : kth(c, count(c, e) + k);
        return (t >= s && t < e) ? as_date(t) : NA_INTEGER;
      },
      what, start, end, n);
}

// Dates that are not business days rolled to one that is, by the usual
// conventions: 1 following (the next business day), 2 preceding (the one
// before), 3 modified following (the next, unless it lies in another month:
// then the one before), 4 modified preceding (the one before, unless in
// another month: then the next). Business days are kept.
extern "C" SEXP bizday_adjust(SEXP x, SEXP rule, SEXP weekend, SEXP holidays) {
  need_int(x, "x");
  const int r = scalar_int(rule);
  if (r < 1 || r > 4) Rf_error("'rule' must be 1 (following) ... 4 (modified preceding)");
  const Cal c = read_cal(weekend, holidays);
  return map_int(x, [c, r](int d) -> int {
    if (d == NA_INTEGER || c.bpw == 0 || !valid_date(d)) return NA_INTEGER;
    const int64_t next = kth(c, count(c, d));
    const int64_t prev = kth(c, count(c, int64_t{d} + 1) - 1);
    if (r == 1) return as_date(next);
    if (r == 2) return as_date(prev);
    // Beyond the valid dates lies another month, so the other side is taken.
    const int m = cal::d2m(d);
    auto same_month = [m](int64_t t) { return valid_date(t) && cal::d2m(static_cast<int>(t)) == m; };
    if (r == 3) return as_date(same_month(next) ? next : prev);
    return as_date(same_month(prev) ? prev : next);
  });
}

// Business days between from and to by a convention: mode 1 counts both ends
// ([from, to]), mode 2 the financial count, the business days of [from, to]
// less one (the days a position is held: a `to` that is no business day
// counts as the business day before it, a `from` as the one after). Both are
// negated for to < from, with the ends swapped.
extern "C" SEXP bizday_count(SEXP from, SEXP to, SEXP mode, SEXP weekend, SEXP holidays) {
  const int md = scalar_int(mode);
  if (md != 1 && md != 2) Rf_error("'mode' must be 1 (both ends) or 2 (financial)");
  const Cal c = read_cal(weekend, holidays);
  static const char* const what[] = {"from", "to"};
  return recycle<INTSXP, INTSXP, INTSXP>(
      [c, md](int a, int b) -> int {
        if (a == NA_INTEGER || b == NA_INTEGER) return NA_INTEGER;
        const int64_t lo = a <= b ? a : b, hi = a <= b ? b : a;
        int64_t r = count(c, hi + 1) - count(c, lo) - (md == 2);
        if (b < a) r = -r;
        return (r > INT32_MIN && r <= INT32_MAX) ? static_cast<int>(r) : NA_INTEGER;
      },
      what, from, to);
}
