// Text forms of time differences ("5d", "-12m", "1d02h03m04.5s"), their
// approximate equivalents in larger units ("~1.5m", "1.25y"), and the aligned
// layouts of differences and intervals for printing: the R side. The texts
// and lines are written by the text engine (text_tdiff.h).
//
// The layouts take texts of any length: their buffer is sized per call from
// the widest text, so nothing is cut and nothing is written outside it.
#include <climits>
#include <cstring>

#include "routines.h"
#include "rvec.h"
#include "text_tdiff.h"

using namespace kalo;

namespace {

// ---- character results ---------------------------------------------------------
// A character vector of n texts; put(i, buf) writes text i into buf (room
// for text::kTdiffTextMax bytes) and returns its length, or -1 for NA. The
// names of `names_from` are copied (R_NilValue: none).
template <class F>
SEXP map_text(R_xlen_t n, SEXP names_from, F put) {
  SEXP out = PROTECT(Rf_allocVector(STRSXP, n));
  char buf[text::kTdiffTextMax];
  for (R_xlen_t i = 0; i < n; ++i) {
    const int len = put(i, buf);
    SET_STRING_ELT(out, i, len < 0 ? NA_STRING : Rf_mkCharLen(buf, len));
  }
  if (names_from != R_NilValue) copy_names(names_from, out);
  UNPROTECT(1);
  return out;
}

inline const int* int_data(SEXP x) { return static_cast<const int*>(DATAPTR_RO(x)); }

// ---- aligned layouts --------------------------------------------------------------
// A column of texts read from a character vector: element i is v[from + i];
// positions at or past `avail` read as the empty text, NA_STRING as `na`.
struct Column {
  SEXP v;
  R_xlen_t from;
  R_xlen_t avail;
  const char* na;
  size_t na_len;
  cetype_t na_ce;
};

struct Piece {
  text::Piece t;
  cetype_t ce;
};

Piece piece(const Column& c, R_xlen_t i) {
  if (i >= c.avail) return Piece{{"", 0}, CE_NATIVE};
  SEXP s = STRING_ELT(c.v, c.from + i);
  if (s == NA_STRING) return Piece{{c.na, c.na_len}, c.na_ce};
  return Piece{{R_CHAR(s), static_cast<size_t>(XLENGTH(s))}, Rf_getCharCE(s)};
}

size_t width(const Column& c, R_xlen_t n) {
  size_t w = 0;
  for (R_xlen_t i = 0; i < n; ++i) {
    const size_t k = piece(c, i).t.n;
    if (k > w) w = k;
  }
  return w;
}

// Encoding of a text joined from pieces: UTF-8 when any piece is, else
// Latin-1 when any piece is, else native (ASCII pieces are native).
cetype_t join_ce(cetype_t a, cetype_t b) {
  if (a == CE_BYTES || b == CE_BYTES) return CE_BYTES;
  if (a == CE_UTF8 || b == CE_UTF8) return CE_UTF8;
  if (a == CE_LATIN1 || b == CE_LATIN1) return CE_LATIN1;
  return CE_NATIVE;
}

// The columns of a layout: a single text column (second null) or the two
// bound columns of intervals around a separator, and an aux column (null
// when the layout has none, then its width is 0).
struct Layout {
  const Column* first;
  const Column* second;
  cetype_t sep_ce;
  const Column* aux;
  text::LineLayout shape;

  // Writes line i into b; *ce is the encoding of the pieces it joins.
  void line(char* b, R_xlen_t i, cetype_t* ce) const {
    const Piece t = piece(*first, i);
    const Piece u = second ? piece(*second, i) : Piece{{"", 0}, CE_NATIVE};
    const Piece x = shape.a > 0 ? piece(*aux, i) : Piece{{"", 0}, CE_NATIVE};
    *ce = t.ce;
    if (second) *ce = join_ce(join_ce(*ce, u.ce), sep_ce);
    if (x.t.n > 0) *ce = join_ce(*ce, x.ce);
    shape.line(b, t.t, u.t, x.t);
  }
};

// The n lines of a layout, each composed in one buffer sized for this call.
// The buffer is R's transient memory (R_alloc), released here by vmaxset and
// by R itself if making a string raises an error (memory exhaustion), so it
// is freed on every path, the error path included.
SEXP lay_out(const Layout& L, R_xlen_t n, SEXP names_from) {
  const uint64_t len64 = L.shape.line_length();
  if (len64 > static_cast<uint64_t>(INT_MAX)) Rf_error("the laid-out texts would exceed the longest R string");
  const size_t len = static_cast<size_t>(len64);
  SEXP out = PROTECT(Rf_allocVector(STRSXP, n));
  const void* vmax = vmaxget();
  char* buf = R_alloc(len + 1, 1);
  for (R_xlen_t i = 0; i < n; ++i) {
    cetype_t ce;
    L.line(buf, i, &ce);
    SET_STRING_ELT(out, i, Rf_mkCharLenCE(buf, static_cast<int>(len), ce));
  }
  vmaxset(vmax);
  if (names_from != R_NilValue) copy_names(names_from, out);
  UNPROTECT(1);
  return out;
}

// A single text parameter: the first string, or `dflt` when it is missing.
Piece text_param(SEXP x, const char* dflt) {
  const char* p;
  R_xlen_t k;
  if (scalar_str(x, &p, &k)) return Piece{{p, static_cast<size_t>(k)}, Rf_getCharCE(STRING_ELT(x, 0))};
  return Piece{{dflt, std::strlen(dflt)}, CE_NATIVE};
}

}  // namespace

// ---- registered routines ------------------------------------------------------------
// An unknown or missing type code gives all NA: there is no unit to write.
extern "C" SEXP tdiff_yqmwd2char(SEXP x, SEXP type) {
  need_int(x, "x");
  need_chr(type, "type");
  const char code = scalar_code(type);
  if (code == 0 || std::strchr("yqmwd", code) == nullptr) return na_like(x, STRSXP);
  const int* v = int_data(x);
  return map_text(XLENGTH(x), x, [v, code](R_xlen_t i, char* buf) {
    if (v[i] == NA_INTEGER) return -1;
    return static_cast<int>(text::put_tdiff_count(buf, v[i], code) - buf);
  });
}

extern "C" SEXP tdiff_t2char(SEXP x) {
  need_dbl(x, "x");
  const double* v = REAL(x);
  const R_xlen_t n = XLENGTH(x);
  const text::SecondsLayout L = text::seconds_layout(v, static_cast<size_t>(n));
  return map_text(n, x, [v, &L](R_xlen_t i, char* buf) {
    text::Seconds s;
    if (!text::split_seconds(v[i], &s)) return -1;
    return static_cast<int>(text::put_tdiff_seconds(buf, s, L) - buf);
  });
}

// NA has no equivalent: the empty text, as for small magnitudes.
extern "C" SEXP aux_tdiff(SEXP x, SEXP type) {
  need_int(x, "x");
  need_chr(type, "type");
  const char code = scalar_code(type);
  const int* v = int_data(x);
  return map_text(XLENGTH(x), R_NilValue, [v, code](R_xlen_t i, char* buf) {
    return v[i] == NA_INTEGER ? 0 : static_cast<int>(text::put_tdiff_aux(buf, v[i], code));
  });
}

// aux is read over its own length; lines past it have an empty aux text.
extern "C" SEXP format_tdiff(SEXP text, SEXP aux) {
  need_chr(text, "text");
  need_chr(aux, "aux");
  const R_xlen_t n = XLENGTH(text);
  const Column t{text, 0, n, "NA", 2, CE_NATIVE};
  const Column x{aux, 0, XLENGTH(aux) < n ? XLENGTH(aux) : n, "NA", 2, CE_NATIVE};
  const Layout L{&t, nullptr, CE_NATIVE, &x, text::LineLayout{false, {"", 0}, width(t, n), width(x, n)}};
  return lay_out(L, n, text);
}

extern "C" SEXP tinterval2char(SEXP x) {
  need_chr(x, "x");
  const R_xlen_t n = XLENGTH(x) / 2;
  const Column s{x, 0, n, "...", 3, CE_NATIVE};
  const Column e{x, n, n, "...", 3, CE_NATIVE};
  const size_t ws = width(s, n), we = width(e, n);
  const Layout L{&s, &e, CE_NATIVE, nullptr, text::LineLayout{true, {" -- ", 4}, ws > we ? ws : we, 0}};
  return lay_out(L, n, R_NilValue);
}

// A missing separator reads as the empty text, a missing na text as "NA".
// An odd last text of x belongs to no interval and is not read.
extern "C" SEXP format_tinterval(SEXP x, SEXP aux, SEXP sep, SEXP na) {
  need_chr(x, "x");
  need_chr(aux, "aux");
  need_chr(sep, "sep");
  need_chr(na, "na");
  const Piece sp = text_param(sep, "");
  const Piece np = text_param(na, "NA");
  const R_xlen_t n = XLENGTH(x) / 2;
  const Column s{x, 0, n, np.t.p, np.t.n, np.ce};
  const Column e{x, n, n, np.t.p, np.t.n, np.ce};
  const Column a{aux, 0, XLENGTH(aux) < n ? XLENGTH(aux) : n, "NA", 2, CE_NATIVE};
  const size_t ws = width(s, n), we = width(e, n);
  const Layout L{&s, &e, sp.ce, &a, text::LineLayout{true, sp.t, ws > we ? ws : we, width(a, n)}};
  return lay_out(L, n, R_NilValue);
}
