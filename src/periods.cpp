// Several summaries of a value vector over spans of positions, all in one
// pass: each span is read once and every requested summary (sum, mean, min,
// max, first, last, count) comes out of the same accumulators. Spans are
// given by their first and last positions, so they may be empty (a period
// with no element) and need not cover the vector.
#include "routines.h"
#include "rvec.h"
#include "sorted.h"

#include <climits>

using namespace kalo;

namespace {

enum SpanOp { kSum = 1, kMean, kMin, kMax, kFirst, kLast, kCount };

inline bool missing(int v) { return v == NA_INTEGER; }
inline bool missing(double v) { return ISNAN(v); }

template <class T>
struct Acc {
  long double sum = 0;
  R_xlen_t values = 0;  // non-missing
  bool any_na = false;
  R_xlen_t first = -1, last = -1;          // first and last position
  R_xlen_t first_v = -1, last_v = -1;      // first and last non-missing
  T lo = T(), hi = T();                    // the min and max value, once one is seen
};

// What a set of summaries needs from the scan: the sum (the costly part,
// in long double) and the extremes are kept only when asked for.
struct Needs {
  bool sum = false, ext = false;
};

template <class T>
Acc<T> scan(const T* v, R_xlen_t a, R_xlen_t b, Needs nd) {
  Acc<T> s;
  if (a < b) {
    s.first = a;
    s.last = b - 1;
  }
  T lo = T(), hi = T();
  for (R_xlen_t i = a; i < b; ++i) {
    const T x = v[i];
    if (missing(x)) {
      s.any_na = true;
      continue;
    }
    if (nd.sum) s.sum += x;
    if (s.first_v < 0) {
      s.first_v = i;
      lo = hi = x;
    } else if (nd.ext) {
      // Selects rather than branches: the extremes of a noisy series change
      // unpredictably.
      lo = x < lo ? x : lo;
      hi = x > hi ? x : hi;
    }
    s.last_v = i;
    ++s.values;
  }
  s.lo = lo;
  s.hi = hi;
  return s;
}

template <class T>
void write(const T* v, const Acc<T>& s, R_xlen_t size, int op, bool narm, SEXP col, R_xlen_t k) {
  const bool na = s.any_na && !narm;
  switch (op) {
    case kSum:
      REAL(col)[k] = na ? NA_REAL : static_cast<double>(s.sum);
      break;
    case kMean:
      REAL(col)[k] = na ? NA_REAL : s.values ? static_cast<double>(s.sum / s.values) : R_NaN;
      break;
    case kMin:
    case kMax: {
      const bool none = na || s.values == 0;
      const T best = op == kMin ? s.lo : s.hi;
      if (TYPEOF(col) == REALSXP) REAL(col)[k] = none ? NA_REAL : static_cast<double>(best);
      else INTEGER(col)[k] = none ? NA_INTEGER : static_cast<int>(best);
      break;
    }
    case kFirst:
    case kLast: {
      const R_xlen_t at = op == kFirst ? (narm ? s.first_v : s.first) : (narm ? s.last_v : s.last);
      if (TYPEOF(col) == REALSXP) REAL(col)[k] = at < 0 ? NA_REAL : static_cast<double>(v[at]);
      else if (TYPEOF(col) == LGLSXP) LOGICAL(col)[k] = at < 0 ? NA_LOGICAL : static_cast<int>(v[at]);
      else INTEGER(col)[k] = at < 0 ? NA_INTEGER : static_cast<int>(v[at]);
      break;
    }
    default:  // kCount
      INTEGER(col)[k] = static_cast<int>(narm ? s.values : size);
  }
}

template <class T>
void all_spans(const T* v, const int* from, const int* to, R_xlen_t ns, const int* ops, R_xlen_t nop, bool narm,
               SEXP out) {
  Needs nd;
  for (R_xlen_t j = 0; j < nop; ++j) {
    nd.sum = nd.sum || ops[j] == kSum || ops[j] == kMean;
    nd.ext = nd.ext || ops[j] == kMin || ops[j] == kMax;
  }
  for (R_xlen_t k = 0; k < ns; ++k) {
    const R_xlen_t a = from[k] - 1, b = to[k];
    const Acc<T> s = scan(v, a, b, nd);
    for (R_xlen_t j = 0; j < nop; ++j) write(v, s, b - a, ops[j], narm, VECTOR_ELT(out, j), k);
  }
}

}  // namespace

// Summaries of v over the spans v[from[k] .. to[k]] (1-based, to[k] =
// from[k] - 1 for an empty span): one column per code of ops (1 sum, 2 mean,
// double; 3 min, 4 max, the type of v, integer for logicals; 5 first, 6 last,
// the type of v; 7 count, integer). NA in a span makes its sum, mean, min and
// max NA unless narm; with narm, first and last skip NA and count counts the
// values. An empty span has sum 0, mean NaN, count 0 and NA otherwise.
extern "C" SEXP agg_spans(SEXP v, SEXP from, SEXP to, SEXP ops, SEXP narm) {
  need_num(v, "v");
  need_int(from, "from");
  need_int(to, "to");
  need_int(ops, "ops");
  need_int_positions(v, "v");
  const int na_rm = scalar_int(narm);
  if (na_rm == NA_INTEGER) Rf_error("'narm' must be TRUE or FALSE");
  const R_xlen_t n = XLENGTH(v), ns = XLENGTH(from), nop = XLENGTH(ops);
  if (XLENGTH(to) != ns) Rf_error("'from' and 'to' must have the same length");
  const int* f = INTEGER(from);
  const int* t = INTEGER(to);
  for (R_xlen_t k = 0; k < ns; ++k) {
    if (f[k] == NA_INTEGER || t[k] == NA_INTEGER || f[k] < 1 || t[k] > n || t[k] < f[k] - 1)
      Rf_error("'from' and 'to' must be spans of positions in 'v' (to >= from - 1)");
  }
  const int* o = INTEGER(ops);
  for (R_xlen_t j = 0; j < nop; ++j)
    if (o[j] < kSum || o[j] > kCount) Rf_error("'ops' must hold codes 1 (sum) ... 7 (count)");
  const bool real = Rf_isReal(v);
  SEXP out = PROTECT(Rf_allocVector(VECSXP, nop));
  for (R_xlen_t j = 0; j < nop; ++j) {
    SEXPTYPE type;
    if (o[j] == kSum || o[j] == kMean) type = REALSXP;
    else if (o[j] == kCount) type = INTSXP;
    else if (o[j] == kMin || o[j] == kMax) type = real ? REALSXP : INTSXP;
    else type = TYPEOF(v);
    SET_VECTOR_ELT(out, j, Rf_allocVector(type, ns));
  }
  if (real)
    all_spans(data_ro<double>(v), f, t, ns, o, nop, na_rm != 0, out);
  else
    all_spans(data_ro<int>(v), f, t, ns, o, nop, na_rm != 0, out);
  UNPROTECT(1);
  return out;
}
