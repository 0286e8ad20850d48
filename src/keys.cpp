// Series held by key: rows sorted by one or several key columns and then by
// time. The runs of equal keys (the groups) are found and the order checked
// in one pass; joins then walk the groups of both sides in key order and, in
// each pair of groups with equal keys, the time slices as the unkeyed walks
// do. Nothing is sorted or hashed here.
//
// Key columns are integer, logical, double or character vectors. Keys compare
// column by column: numbers by value, texts by their bytes (the C locale's
// order, the order of sort(method = "radix")), NA after every value and equal
// to itself. Equal texts are usually one cached string, so most comparisons
// are a pointer test; the byte comparison runs only where texts differ.
#include <climits>
#include <cstring>

#include "routines.h"
#include "rvec.h"
#include "sorted.h"

using namespace kalo;

namespace {

enum KeyType { kKeyInt, kKeyDbl, kKeyStr };

struct KeyCol {
  int type;
  const int* iv;
  const double* dv;
  const SEXP* sv;
};

struct Keys {
  const KeyCol* col;
  int ncol;
};

// The key columns of a list, each of length n. The descriptors live in
// R_alloc memory, released by R when the call returns.
Keys read_keys(SEXP keys, R_xlen_t n, const char* what) {
  if (TYPEOF(keys) != VECSXP) type_error(keys, what, "a list of key vectors");
  const int nc = Rf_length(keys);
  KeyCol* c = reinterpret_cast<KeyCol*>(R_alloc(nc > 0 ? static_cast<size_t>(nc) : 1, sizeof(KeyCol)));
  for (int k = 0; k < nc; ++k) {
    SEXP v = VECTOR_ELT(keys, k);
    c[k] = KeyCol{kKeyInt, nullptr, nullptr, nullptr};
    switch (TYPEOF(v)) {
      case INTSXP:
      case LGLSXP:
        c[k].iv = data_ro<int>(v);
        break;
      case REALSXP:
        c[k].type = kKeyDbl;
        c[k].dv = data_ro<double>(v);
        break;
      case STRSXP:
        c[k].type = kKeyStr;
        c[k].sv = STRING_PTR_RO(v);
        break;
      default:
        Rf_error("'%s' must hold integer, logical, double or character vectors; column %d is a %s vector", what,
                 k + 1, Rf_type2char(TYPEOF(v)));
    }
    if (XLENGTH(v) != n) Rf_error("every column of '%s' must have the length of the times", what);
  }
  return Keys{c, nc};
}

void need_same_keys(const Keys& a, const Keys& b) {
  if (a.ncol != b.ncol) Rf_error("both sides must have the same number of key columns");
  for (int k = 0; k < a.ncol; ++k)
    if (a.col[k].type != b.col[k].type) Rf_error("key column %d must be of one type on both sides", k + 1);
}

inline int cmp_int(int a, int b) {
  if (a == b) return 0;
  if (a == NA_INTEGER) return 1;
  if (b == NA_INTEGER) return -1;
  return a < b ? -1 : 1;
}

inline int cmp_dbl(double a, double b) {
  const bool na = ISNAN(a), nb = ISNAN(b);
  if (na || nb) return na == nb ? 0 : (na ? 1 : -1);
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Texts of two declared encodings are compared as UTF-8, as the radix sort
// compares them, so that one text is one key whatever its encoding. The
// translation's scratch memory is released at once.
inline int cmp_str(SEXP a, SEXP b) {
  if (a == b) return 0;
  if (a == NA_STRING) return 1;
  if (b == NA_STRING) return -1;
  int c;
  if (Rf_getCharCE(a) == Rf_getCharCE(b)) {
    c = std::strcmp(R_CHAR(a), R_CHAR(b));
  } else {
    const void* vmax = vmaxget();
    c = std::strcmp(Rf_translateCharUTF8(a), Rf_translateCharUTF8(b));
    vmaxset(vmax);
  }
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Row i of a against row j of b: -1, 0 or 1 in key order.
inline int cmp_rows(const Keys& a, R_xlen_t i, const Keys& b, R_xlen_t j) {
  for (int k = 0; k < a.ncol; ++k) {
    const KeyCol& ca = a.col[k];
    const KeyCol& cb = b.col[k];
    int c;
    if (ca.type == kKeyInt) c = cmp_int(ca.iv[i], cb.iv[j]);
    else if (ca.type == kKeyDbl) c = cmp_dbl(ca.dv[i], cb.dv[j]);
    else c = cmp_str(ca.sv[i], cb.sv[j]);
    if (c) return c;
  }
  return 0;
}

inline bool bad_time(int v) { return v == NA_INTEGER; }
inline bool bad_time(double v) { return !R_finite(v); }

// Counts the groups of sorted rows (starts written when given), or returns
// -(1 + the 0-based position) of the first row out of order: a key below the
// previous row's, a time below the previous one of its key, or an NA time.
template <class T>
R_xlen_t scan_groups(const Keys& k, const T* t, R_xlen_t n, int* starts) {
  R_xlen_t g = 0;
  for (R_xlen_t i = 0; i < n; ++i) {
    const int c = i ? cmp_rows(k, i - 1, k, i) : -1;
    if (c > 0) return -(i + 1);
    if (t) {
      if (bad_time(t[i])) return -(i + 1);
      if (c == 0 && t[i] < t[i - 1]) return -(i + 1);
    }
    if (c < 0) {
      if (starts) starts[g] = static_cast<int>(i + 1);
      ++g;
    }
  }
  return g;
}

template <class T>
SEXP groups_of(const Keys& k, const T* t, R_xlen_t n) {
  const R_xlen_t g = scan_groups(k, t, n, nullptr);
  if (g < 0) return Rf_ScalarInteger(static_cast<int>(g));
  SEXP out = PROTECT(Rf_allocVector(INTSXP, g));
  scan_groups(k, t, n, INTEGER(out));
  UNPROTECT(1);
  return out;
}

// Group starts: increasing 1-based positions, the first 1, none past n.
void need_starts(SEXP s, R_xlen_t n, const char* what) {
  if (TYPEOF(s) != INTSXP) type_error(s, what, "an integer vector");
  const int* p = INTEGER(s);
  const R_xlen_t m = XLENGTH(s);
  if ((m == 0) != (n == 0)) Rf_error("'%s' must be increasing positions, the first 1", what);
  for (R_xlen_t k = 0; k < m; ++k) {
    const int prev = k ? p[k - 1] : 0;
    if (p[k] == NA_INTEGER || p[k] <= prev || p[k] > n || (k == 0 && p[k] != 1))
      Rf_error("'%s' must be increasing positions, the first 1", what);
  }
}

// The end (exclusive, 0-based) of group g.
inline R_xlen_t group_end(const int* s, R_xlen_t ng, R_xlen_t g, R_xlen_t n) {
  return g + 1 < ng ? s[g + 1] - 1 : n;
}

// The as-of walk of one pair of slices, as the unkeyed walk, with the ends
// chosen: before (after) set, an element earlier (later) than the whole
// slice of table takes its first (last) element within the tolerance;
// unset, it takes none. Positions are written 1-based plus off.
template <class T>
void asof_slice(const T* x, R_xlen_t nx, const T* t, R_xlen_t nt, int dir, double tol, int nomatch, bool before,
                bool after, R_xlen_t off, int* out) {
  R_xlen_t lo = 0, hi = 0;
  for (R_xlen_t i = 0; i < nx; ++i) {
    const T v = x[i];
    while (lo < nt && !(t[lo] > v)) ++lo;
    while (hi < nt && t[hi] < v) ++hi;
    if (nt == 0) {
      out[i] = nomatch;
      continue;
    }
    if (lo == 0 && t[0] > v) {
      // Before the first element: only the end rule decides.
      const double d = static_cast<double>(t[0]) - static_cast<double>(v);
      out[i] = before && d <= tol ? static_cast<int>(off + 1) : nomatch;
      continue;
    }
    if (hi == nt && v > t[nt - 1]) {
      const double d = static_cast<double>(v) - static_cast<double>(t[nt - 1]);
      out[i] = after && d <= tol ? static_cast<int>(off + nt) : nomatch;
      continue;
    }
    const R_xlen_t p = asof_pick(v, t, lo, hi, nt, dir, tol);
    out[i] = p > 0 ? static_cast<int>(off + p) : nomatch;
  }
}

// Walks the groups of x and table in key order and calls f(g, h) for every
// pair of groups with equal keys, u(g) for the groups of x with no partner and
// v(h) for those of table.
template <class F, class U, class V>
void walk_groups(const Keys& xk, const int* xs, R_xlen_t nxg, const Keys& tk, const int* ts, R_xlen_t ntg, F f,
                 U u, V v) {
  R_xlen_t g = 0, h = 0;
  while (g < nxg && h < ntg) {
    const int c = cmp_rows(xk, xs[g] - 1, tk, ts[h] - 1);
    if (c < 0) {
      u(g++);
    } else if (c > 0) {
      v(h++);
    } else {
      f(g++, h++);
    }
  }
  while (g < nxg) u(g++);
  while (h < ntg) v(h++);
}

template <class T>
void asof_groups(const Keys& xk, SEXP xs, const T* x, R_xlen_t nx, const Keys& tk, SEXP ts, const T* t, R_xlen_t nt,
                 int dir, double tol, int nm, bool before, bool after, int* out) {
  const int* xsp = INTEGER(xs);
  const int* tsp = INTEGER(ts);
  const R_xlen_t nxg = XLENGTH(xs), ntg = XLENGTH(ts);
  walk_groups(
      xk, xsp, nxg, tk, tsp, ntg,
      [&](R_xlen_t g, R_xlen_t h) {
        const R_xlen_t a = xsp[g] - 1, b = group_end(xsp, nxg, g, nx);
        const R_xlen_t c = tsp[h] - 1, d = group_end(tsp, ntg, h, nt);
        asof_slice(x + a, b - a, t + c, d - c, dir, tol, nm, before, after, c, out + a);
      },
      [&](R_xlen_t g) {
        for (R_xlen_t i = xsp[g] - 1, b = group_end(xsp, nxg, g, nx); i < b; ++i) out[i] = nm;
      },
      [](R_xlen_t) {});
}

// The rows of a keyed join, counted or written. Flags: 1 keeps the rows of x
// without a partner, 2 those of y, 4 pairs every copy of a value in x with
// every copy in y (else the k-th copy with the k-th, as the unkeyed merges).
struct PairSink {
  int* xi;
  int* yi;
  R_xlen_t n;
  int flags;
  void emit(R_xlen_t i, R_xlen_t j) {
    if (xi) {
      xi[n] = i < 0 ? NA_INTEGER : static_cast<int>(i + 1);
      yi[n] = j < 0 ? NA_INTEGER : static_cast<int>(j + 1);
    }
    ++n;
  }
  void left(R_xlen_t i) {
    if (flags & 1) emit(i, -1);
  }
  void right(R_xlen_t j) {
    if (flags & 2) emit(-1, j);
  }
};

// Offsets the slice positions of a walk to whole-vector positions.
struct SliceSink {
  PairSink* s;
  R_xlen_t a, c;
  template <class T> void left(R_xlen_t i, T) { s->left(a + i); }
  template <class T> void right(R_xlen_t j, T) { s->right(c + j); }
  template <class T> void both(R_xlen_t i, R_xlen_t j, T) { s->emit(a + i, c + j); }
};

// Every copy with every copy: runs of one value on both sides give their
// product. Each step advances i or j (a run holds at least its first
// element, whatever the data), so the walk ends.
template <class T>
void all_pairs_slice(const T* x, R_xlen_t nx, const T* y, R_xlen_t ny, R_xlen_t a, R_xlen_t c, PairSink& s) {
  R_xlen_t i = 0, j = 0;
  while (i < nx && j < ny) {
    if (y[j] > x[i]) {
      s.left(a + i++);
    } else if (x[i] > y[j]) {
      s.right(c + j++);
    } else {
      const T v = x[i];
      R_xlen_t i1 = i + 1, j1 = j + 1;
      while (i1 < nx && x[i1] == v) ++i1;
      while (j1 < ny && y[j1] == v) ++j1;
      if (s.xi) {
        for (R_xlen_t p = i; p < i1; ++p)
          for (R_xlen_t q = j; q < j1; ++q) s.emit(a + p, c + q);
      } else {
        s.n += (i1 - i) * (j1 - j);  // counted, not walked: a product can be far too long to write
      }
      i = i1;
      j = j1;
    }
  }
  for (; i < nx; ++i) s.left(a + i);
  for (; j < ny; ++j) s.right(c + j);
}

template <class T>
void merge_groups(const Keys& xk, SEXP xs, const T* x, R_xlen_t nx, const Keys& yk, SEXP ys, const T* y, R_xlen_t ny,
                  PairSink& s) {
  const int* xsp = INTEGER(xs);
  const int* ysp = INTEGER(ys);
  const R_xlen_t nxg = XLENGTH(xs), nyg = XLENGTH(ys);
  walk_groups(
      xk, xsp, nxg, yk, ysp, nyg,
      [&](R_xlen_t g, R_xlen_t h) {
        const R_xlen_t a = xsp[g] - 1, b = group_end(xsp, nxg, g, nx);
        const R_xlen_t c = ysp[h] - 1, d = group_end(ysp, nyg, h, ny);
        if (s.flags & 4) {
          all_pairs_slice(x + a, b - a, y + c, d - c, a, c, s);
        } else {
          SliceSink e{&s, a, c};
          walk_outer(x + a, b - a, y + c, d - c, e);
        }
      },
      [&](R_xlen_t g) {
        for (R_xlen_t i = xsp[g] - 1, b = group_end(xsp, nxg, g, nx); i < b; ++i) s.left(i);
      },
      [&](R_xlen_t h) {
        for (R_xlen_t j = ysp[h] - 1, d = group_end(ysp, nyg, h, ny); j < d; ++j) s.right(j);
      });
}

}  // namespace

// The groups of rows sorted by keys and then by t (NULL: keys alone): the
// 1-based position where each run of equal keys starts, or, when the rows are
// out of order, one negative number: minus the position of the first
// offending row.
extern "C" SEXP key_groups(SEXP keys, SEXP t) {
  if (t != R_NilValue) need_num(t, "t");
  R_xlen_t n = 0;
  if (t != R_NilValue) n = XLENGTH(t);
  else if (TYPEOF(keys) == VECSXP && Rf_length(keys) > 0) n = Rf_xlength(VECTOR_ELT(keys, 0));
  if (n > INT_MAX) Rf_error("'t' is too long: positions past 2147483647 cannot be reported");
  const Keys k = read_keys(keys, n, "keys");
  if (t == R_NilValue) return groups_of<int>(k, nullptr, n);
  if (Rf_isReal(t)) return groups_of(k, data_ro<double>(t), n);
  return groups_of(k, data_ro<int>(t), n);
}

// The as-of match by key: for each row of x, the position in table of its
// match among the rows of table with the same keys (dir -1 backward, 1
// forward, 2 nearest; tol the largest distance, NA or Inf for any), or
// nomatch. ends (two flags): whether an element before the first (after the
// last) time of its key in table takes that first (last) element.
extern "C" SEXP asof_key(SEXP xs, SEXP xk, SEXP x, SEXP ts, SEXP tk, SEXP t, SEXP dir, SEXP tol, SEXP nomatch,
                         SEXP ends) {
  need_same_storage(x, t, "x", "table");
  need_int_positions(t, "table");
  need_int_positions(x, "x");
  need_starts(xs, XLENGTH(x), "xs");
  need_starts(ts, XLENGTH(t), "ts");
  const Keys a = read_keys(xk, XLENGTH(x), "xk");
  const Keys b = read_keys(tk, XLENGTH(t), "tk");
  need_same_keys(a, b);
  const int d = scalar_int(dir);
  if (d != -1 && d != 1 && d != 2) Rf_error("'dir' must be -1 (backward), 1 (forward) or 2 (nearest)");
  need_num(tol, "tol");
  double tl = Rf_asReal(tol);
  if (ISNAN(tl)) tl = R_PosInf;
  if (tl < 0) Rf_error("'tol' must not be negative");
  const int nm = scalar_int_param(nomatch, "nomatch");
  need_int(ends, "ends");
  if (XLENGTH(ends) != 2 || INTEGER(ends)[0] == NA_INTEGER || INTEGER(ends)[1] == NA_INTEGER)
    Rf_error("'ends' must be two flags: before the first and after the last element");
  const bool before = INTEGER(ends)[0] != 0, after = INTEGER(ends)[1] != 0;
  SEXP out = PROTECT(Rf_allocVector(INTSXP, XLENGTH(x)));
  if (Rf_isReal(x))
    asof_groups(a, xs, data_ro<double>(x), XLENGTH(x), b, ts, data_ro<double>(t), XLENGTH(t), d, tl, nm, before,
                after, INTEGER(out));
  else
    asof_groups(a, xs, data_ro<int>(x), XLENGTH(x), b, ts, data_ro<int>(t), XLENGTH(t), d, tl, nm, before, after,
                INTEGER(out));
  UNPROTECT(1);
  return out;
}

// The exact join by key: list(xi, yi), the positions of the joined rows in
// key and time order (NA for the side without the row). flags as PairSink.
extern "C" SEXP merge_key(SEXP xs, SEXP xk, SEXP x, SEXP ys, SEXP yk, SEXP y, SEXP flags) {
  need_same_storage(x, y, "x", "y");
  need_int_positions(x, "x");
  need_int_positions(y, "y");
  need_starts(xs, XLENGTH(x), "xs");
  need_starts(ys, XLENGTH(y), "ys");
  const Keys a = read_keys(xk, XLENGTH(x), "xk");
  const Keys b = read_keys(yk, XLENGTH(y), "yk");
  need_same_keys(a, b);
  const int f = scalar_int(flags);
  if (f == NA_INTEGER || f < 0 || f > 7) Rf_error("'flags' must be a whole number from 0 to 7");
  PairSink count{nullptr, nullptr, 0, f};
  const bool real = Rf_isReal(x);
  if (real)
    merge_groups(a, xs, data_ro<double>(x), XLENGTH(x), b, ys, data_ro<double>(y), XLENGTH(y), count);
  else
    merge_groups(a, xs, data_ro<int>(x), XLENGTH(x), b, ys, data_ro<int>(y), XLENGTH(y), count);
  if (count.n > INT_MAX) Rf_error("the join has more than 2147483647 rows");
  SEXP xi = PROTECT(Rf_allocVector(INTSXP, count.n));
  SEXP yi = PROTECT(Rf_allocVector(INTSXP, count.n));
  PairSink write{INTEGER(xi), INTEGER(yi), 0, f};
  if (real)
    merge_groups(a, xs, data_ro<double>(x), XLENGTH(x), b, ys, data_ro<double>(y), XLENGTH(y), write);
  else
    merge_groups(a, xs, data_ro<int>(x), XLENGTH(x), b, ys, data_ro<int>(y), XLENGTH(y), write);
  SEXP out = PROTECT(Rf_allocVector(VECSXP, 2));
  SET_VECTOR_ELT(out, 0, xi);
  SET_VECTOR_ELT(out, 1, yi);
  SEXP nms = PROTECT(Rf_allocVector(STRSXP, 2));
  SET_STRING_ELT(nms, 0, Rf_mkChar("xi"));
  SET_STRING_ELT(nms, 1, Rf_mkChar("yi"));
  Rf_setAttrib(out, R_NamesSymbol, nms);
  UNPROTECT(4);
  return out;
}
