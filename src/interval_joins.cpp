// Joins of points or intervals with intervals (every pair that meets), and
// the union and difference of interval lists. Bounds arrive as doubles with
// open bounds as -Inf (starts) and +Inf (ends), so one code serves every
// kind; `closed` says whether an interval holds its end (the integer kinds)
// or stops just before it (date-times and times of day).
#include <climits>

#include "routines.h"
#include "rvec.h"

using namespace kalo;

namespace {

enum JoinType { kPoint = 0, kAny, kWithin, kStart, kEnd, kEqual };

// Whether x interval [xs, xe] meets table interval [s, e] by the join type.
inline bool meets(int type, bool closed, double xs, double xe, double s, double e) {
  switch (type) {
    case kPoint:
      return s <= xs && (closed ? xs <= e : xs < e);
    case kAny:
      return closed ? (s <= xe && xs <= e) : (s < xe && xs < e);
    case kWithin:
      return s <= xs && xe <= e;
    case kStart:
      return s == xs;
    case kEnd:
      return e == xe;
    default:
      return s == xs && e == xe;
  }
}

// The first k in [0, n) with a[k] > v (upper) or a[k] >= v (lower).
inline R_xlen_t bound(const double* a, R_xlen_t n, double v, bool upper) {
  R_xlen_t lo = 0, hi = n;
  while (lo < hi) {
    const R_xlen_t mid = lo + (hi - lo) / 2;
    if (upper ? !(a[mid] > v) : a[mid] < v) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

// One pass over x: the table sorted by start (ord), its starts S and the
// running maximum of its ends M. The candidates of an element have a start
// in [lo, hi) of S; scanning them from the latest start back stops at the
// first k where M[k] is below the least end a partner needs, since no earlier
// interval reaches that far either.
R_xlen_t join_pass(int type, bool closed, const double* xs, const double* xe, R_xlen_t nx, const int* ord,
                   const double* S, const double* E, const double* M, R_xlen_t nt, int* xi, int* ti) {
  R_xlen_t n = 0;
  for (R_xlen_t i = 0; i < nx; ++i) {
    const double a = xs[i], b = xe[i];
    if (ISNAN(a) || ISNAN(b)) continue;
    const double upper = (type == kPoint || type == kWithin || type == kStart || type == kEqual) ? a : b;
    const double need = (type == kPoint || type == kAny) ? a : (type == kStart ? R_NegInf : b);
    const R_xlen_t hi = bound(S, nt, upper, true);
    const R_xlen_t lo = (type == kStart || type == kEqual) ? bound(S, nt, a, false) : 0;
    for (R_xlen_t k = hi; k > lo; --k) {
      if (M[k - 1] < need) break;
      if (meets(type, closed, a, b, S[k - 1], E[k - 1])) {
        if (xi) {
          xi[n] = static_cast<int>(i + 1);
          ti[n] = ord[k - 1];
        }
        ++n;
      }
    }
  }
  return n;
}

void need_bounds(SEXP s, SEXP e, const char* what) {
  need_dbl(s, what);
  need_dbl(e, what);
  if (XLENGTH(s) != XLENGTH(e)) Rf_error("the starts and ends of '%s' must have one length", what);
  if (XLENGTH(s) > INT_MAX) Rf_error("'%s' is too long: positions past 2147483647 cannot be reported", what);
}

}  // namespace

// Every pair (xi, ti) of an element of x and an interval of table that meet:
// type 0 the interval holds the point xs (xe equal to xs), 1 the intervals
// share some time, 2 x lies within the interval, 3 both start together, 4
// both end together, 5 both bounds are equal. ord is the order of table by
// its starts (a permutation, 1-based). Pairs come grouped by x, in no set
// order within an element.
extern "C" SEXP tint_pairs(SEXP xs, SEXP xe, SEXP ts, SEXP te, SEXP ord, SEXP type, SEXP closed) {
  need_bounds(xs, xe, "x");
  need_bounds(ts, te, "table");
  need_int(ord, "ord");
  const R_xlen_t nx = XLENGTH(xs), nt = XLENGTH(ts);
  if (XLENGTH(ord) != nt) Rf_error("'ord' must be a permutation of the table's positions");
  const int ty = scalar_int(type);
  if (ty == NA_INTEGER || ty < kPoint || ty > kEqual) Rf_error("'type' must be a whole number from 0 to 5");
  const int cl = scalar_int(closed);
  if (cl == NA_INTEGER) Rf_error("'closed' must be TRUE or FALSE");
  const int* o = INTEGER(ord);
  double* S = reinterpret_cast<double*>(R_alloc(nt > 0 ? static_cast<size_t>(nt) : 1, 3 * sizeof(double)));
  double* E = S + nt;
  double* M = E + nt;
  const double* tsp = REAL(ts);
  const double* tep = REAL(te);
  for (R_xlen_t k = 0; k < nt; ++k) {
    if (o[k] == NA_INTEGER || o[k] < 1 || o[k] > nt) Rf_error("'ord' must be a permutation of the table's positions");
    S[k] = tsp[o[k] - 1];
    E[k] = tep[o[k] - 1];
    if (k && !(S[k] >= S[k - 1])) Rf_error("'ord' must order the table by its starts, which hold no NaN");
    M[k] = k && !(E[k] > M[k - 1]) ? M[k - 1] : E[k];
  }
  const R_xlen_t n = join_pass(ty, cl != 0, REAL(xs), REAL(xe), nx, o, S, E, M, nt, nullptr, nullptr);
  if (n > INT_MAX) Rf_error("the join has more than 2147483647 pairs");
  SEXP xi = PROTECT(Rf_allocVector(INTSXP, n));
  SEXP ti = PROTECT(Rf_allocVector(INTSXP, n));
  join_pass(ty, cl != 0, REAL(xs), REAL(xe), nx, o, S, E, M, nt, INTEGER(xi), INTEGER(ti));
  SEXP out = PROTECT(Rf_allocVector(VECSXP, 2));
  SET_VECTOR_ELT(out, 0, xi);
  SET_VECTOR_ELT(out, 1, ti);
  UNPROTECT(3);
  return out;
}

// The union of intervals sorted by start, as a sorted list: intervals that
// overlap or touch (closed ones also when one ends the unit before the next
// starts, as days 1-3 and 4-5) are joined. list(starts, ends).
extern "C" SEXP tint_reduce(SEXP s, SEXP e, SEXP closed) {
  need_bounds(s, e, "x");
  const int cl = scalar_int(closed);
  if (cl == NA_INTEGER) Rf_error("'closed' must be TRUE or FALSE");
  const R_xlen_t n = XLENGTH(s);
  const double* sp = REAL(s);
  const double* ep = REAL(e);
  const double gap = cl ? 1.0 : 0.0;
  for (R_xlen_t i = 1; i < n; ++i)
    if (!(sp[i] >= sp[i - 1])) Rf_error("'s' must be sorted and hold no NaN");
  R_xlen_t m = 0;
  for (R_xlen_t i = 0; i < n;) {
    double hi = ep[i];
    R_xlen_t j = i + 1;
    while (j < n && sp[j] <= hi + gap) {
      if (ep[j] > hi) hi = ep[j];
      ++j;
    }
    ++m;
    i = j;
  }
  SEXP os = PROTECT(Rf_allocVector(REALSXP, m));
  SEXP oe = PROTECT(Rf_allocVector(REALSXP, m));
  double* a = REAL(os);
  double* b = REAL(oe);
  m = 0;
  for (R_xlen_t i = 0; i < n;) {
    double hi = ep[i];
    R_xlen_t j = i + 1;
    while (j < n && sp[j] <= hi + gap) {
      if (ep[j] > hi) hi = ep[j];
      ++j;
    }
    a[m] = sp[i];
    b[m++] = hi;
    i = j;
  }
  SEXP out = PROTECT(Rf_allocVector(VECSXP, 2));
  SET_VECTOR_ELT(out, 0, os);
  SET_VECTOR_ELT(out, 1, oe);
  UNPROTECT(3);
  return out;
}

namespace {

// The parts of the sorted list x outside the sorted list y, counted or
// written. Closed intervals lose whole units: [s, e] less [a, b] leaves
// [s, a - 1] and [b + 1, e]; the others [s, a) and [b, e).
R_xlen_t diff_pass(const double* s1, const double* e1, R_xlen_t n1, const double* s2, const double* e2, R_xlen_t n2,
                   bool closed, double* os, double* oe) {
  const double u = closed ? 1.0 : 0.0;
  R_xlen_t m = 0, j = 0;
  for (R_xlen_t i = 0; i < n1; ++i) {
    double lo = s1[i];
    const double hi = e1[i];
    // y intervals ending before this one starts meet no later x either.
    while (j < n2 && (closed ? e2[j] < lo : !(e2[j] > lo))) ++j;
    R_xlen_t k = j;
    bool left = true;
    while (k < n2 && (closed ? s2[k] <= hi : s2[k] < hi)) {
      if (s2[k] > lo) {
        if (os) {
          os[m] = lo;
          oe[m] = s2[k] - u;
        }
        ++m;
      }
      const double next = e2[k] + u;
      if (e2[k] == R_PosInf || !(next <= hi) || (!closed && !(next < hi))) {
        left = false;
        break;
      }
      if (next > lo) lo = next;
      ++k;
    }
    if (left) {
      if (os) {
        os[m] = lo;
        oe[m] = hi;
      }
      ++m;
    }
  }
  return m;
}

}  // namespace

// The times in the sorted list x and in none of the sorted list y, as a
// sorted list: list(starts, ends).
extern "C" SEXP tint_diff(SEXP s1, SEXP e1, SEXP s2, SEXP e2, SEXP closed) {
  need_bounds(s1, e1, "x");
  need_bounds(s2, e2, "y");
  const int cl = scalar_int(closed);
  if (cl == NA_INTEGER) Rf_error("'closed' must be TRUE or FALSE");
  const R_xlen_t n1 = XLENGTH(s1), n2 = XLENGTH(s2);
  const R_xlen_t m = diff_pass(REAL(s1), REAL(e1), n1, REAL(s2), REAL(e2), n2, cl != 0, nullptr, nullptr);
  SEXP os = PROTECT(Rf_allocVector(REALSXP, m));
  SEXP oe = PROTECT(Rf_allocVector(REALSXP, m));
  diff_pass(REAL(s1), REAL(e1), n1, REAL(s2), REAL(e2), n2, cl != 0, REAL(os), REAL(oe));
  SEXP out = PROTECT(Rf_allocVector(VECSXP, 2));
  SET_VECTOR_ELT(out, 0, os);
  SET_VECTOR_ELT(out, 1, oe);
  UNPROTECT(3);
  return out;
}
