// Text forms of time differences ("5d", "-12m", "1d02h03m04.5s"), their
// approximate equivalents in larger units ("~1.5m", "1.25y"), and the aligned
// layouts of differences and intervals for printing.
//
// The layouts take texts of any length: their buffer is sized per call from
// the widest text, so nothing is cut and nothing is written outside it.
#include <climits>
#include <cmath>
#include <cstring>

#include "calendar.h"
#include "routines.h"
#include "rvec.h"
#include "text_common.h"

using namespace kalo;
using text::put2;
using text::put_uint;
using text::put_width;

namespace {

// ---- character results ---------------------------------------------------------
// A character vector of n texts; put(i, buf) writes text i into buf (room
// for kText bytes) and returns its length, or -1 for NA. The names of
// `names_from` are copied (R_NilValue: none).
constexpr int kText = 48;

template <class F>
SEXP map_text(R_xlen_t n, SEXP names_from, F put) {
  SEXP out = PROTECT(Rf_allocVector(STRSXP, n));
  char buf[kText];
  for (R_xlen_t i = 0; i < n; ++i) {
    const int len = put(i, buf);
    SET_STRING_ELT(out, i, len < 0 ? NA_STRING : Rf_mkCharLen(buf, len));
  }
  if (names_from != R_NilValue) copy_names(names_from, out);
  UNPROTECT(1);
  return out;
}

inline const int* int_data(SEXP x) { return static_cast<const int*>(DATAPTR_RO(x)); }

// Magnitude of a non-NA int32, in 64 bits so that no value overflows.
inline uint64_t magnitude(int v) { return static_cast<uint64_t>(v < 0 ? -static_cast<int64_t>(v) : v); }

// ---- differences in seconds ---------------------------------------------------
// A difference split into a sign, whole seconds and microseconds. The
// microseconds are those of the fraction (cal::frac_us); a fraction that
// rounds to a whole second is carried into the seconds, and from there the
// integer layout carries it on into minutes, hours and days. A value that
// rounds to zero microseconds has no sign.
struct Seconds {
  bool neg;
  int64_t whole;
  int us;
};

// False for a value without a text: not finite, or beyond the valid range
// of differences (which also keeps the whole seconds well inside 64 bits).
bool split_seconds(double x, Seconds* s) {
  if (!cal::tdiff_t_ok(x)) return false;
  const double v = std::fabs(x);
  const double w = std::floor(v);
  int64_t whole = static_cast<int64_t>(w);
  int us = static_cast<int>(cal::frac_us(v));
  if (us == 1000000) {
    ++whole;
    us = 0;
  }
  s->neg = x < 0 && (whole != 0 || us != 0);
  s->whole = whole;
  s->us = us;
  return true;
}

// What every element of one vector shows: minutes, seconds, and p fraction
// digits, so that a column of differences reads with one layout.
struct SecondsLayout {
  bool minutes;
  bool seconds;
  int digits;
};

SecondsLayout seconds_layout(const double* x, R_xlen_t n) {
  bool any = false, sec = false, min0 = false;
  int p = 0;
  for (R_xlen_t i = 0; i < n; ++i) {
    Seconds s;
    if (!split_seconds(x[i], &s) || (s.whole == 0 && s.us == 0)) continue;
    any = true;
    min0 |= s.whole / 60 % 60 != 0;
    if (s.us != 0) {
      sec = true;
      const int k = cal::frac_digits(s.us);
      if (k > p) p = k;
    } else {
      sec |= s.whole % 60 != 0;
    }
  }
  if (!any) return SecondsLayout{true, true, p};  // only zeros: "0s"
  return SecondsLayout{sec || min0, sec, p};
}

// Seconds field end: p fraction digits of the microseconds (the leading ones
// of six; the layout's p is at least every element's own count), then "s".
char* put_fraction(char* b, int us, int p) {
  constexpr unsigned kDrop[] = {1000000u, 100000u, 10000u, 1000u, 100u, 10u, 1u};
  if (p > 0) {
    *b++ = '.';
    b = put_width(b, static_cast<unsigned>(us) / kDrop[p], p);
  }
  *b++ = 's';
  return b;
}

// Writes one difference with layout L; returns the end of the text. Showing
// seconds implies showing minutes (the layout sets both or minutes alone).
char* put_seconds(char* b, const Seconds& s, const SecondsLayout& L) {
  if (s.neg) *b++ = '-';
  const uint64_t w = static_cast<uint64_t>(s.whole);
  const unsigned h = static_cast<unsigned>(w % 86400u / 3600u);
  const unsigned mm = static_cast<unsigned>(w % 3600u / 60u);
  const unsigned ss = static_cast<unsigned>(w % 60u);
  if (w >= 86400u) {  // days, then hours always two digits
    b = put_uint(b, w / 86400u);
    *b++ = 'd';
    b = put2(b, h);
  } else if (L.seconds && h == 0 && mm == 0) {  // under a minute: seconds alone
    return put_fraction(put_uint(b, ss), s.us, L.digits);
  } else {
    b = put_uint(b, h);
  }
  *b++ = 'h';
  if (!L.minutes) return b;
  b = put2(b, mm);
  *b++ = 'm';
  if (!L.seconds) return b;
  return put_fraction(put2(b, ss), s.us, L.digits);
}

// ---- approximate equivalents ----------------------------------------------------
// Tenths w of a larger unit as "1.5" or "2" (a zero tenth is left out).
char* put_tenths(char* b, uint64_t w) {
  b = put_uint(b, w / 10u);
  if (w % 10u != 0) {
    *b++ = '.';
    *b++ = static_cast<char>('0' + w % 10u);
  }
  return b;
}

// Approximate equivalent of v units of kind `code` in months or years; 0
// length where there is none (NA, a magnitude below one larger unit, or a
// kind without a larger unit).
int put_aux(char* buf, int v, char code) {
  if (v == NA_INTEGER) return 0;
  const uint64_t a = magnitude(v);
  const double ad = static_cast<double>(a);
  char* b = buf;
  switch (code) {
    case 'd': {  // days: tenths of an average month (30.44 d), or of a year
      if (a <= 29) return 0;
      *b++ = '~';
      if (v < 0) *b++ = '-';
      uint64_t w = static_cast<uint64_t>(std::round(ad / 3.044));
      char unit = 'm';
      if (w > 119) {
        w = static_cast<uint64_t>(std::round(ad / 36.52425));
        unit = 'y';
      }
      b = put_tenths(b, w);
      *b++ = unit;
      break;
    }
    case 'w': {  // weeks: tenths of an average year (52.1775 weeks)
      if (a <= 51) return 0;
      *b++ = '~';
      if (v < 0) *b++ = '-';
      b = put_tenths(b, static_cast<uint64_t>(std::round(ad / 5.21775)));
      *b++ = 'y';
      break;
    }
    case 'm': {  // months: exact years, the twelfths to two decimals
      if (a <= 11) return 0;
      if (v < 0) *b++ = '-';
      b = put_uint(b, a / 12u);
      const unsigned r = static_cast<unsigned>(a % 12u);
      if (r == 6) {
        *b++ = '.';
        *b++ = '5';
      } else if (r != 0) {
        *b++ = '.';
        b = put2(b, (100u * r + 6u) / 12u);  // round(100 r / 12); never a half
      }
      *b++ = 'y';
      break;
    }
    case 'q': {  // quarters: exact years
      if (a <= 3) return 0;
      static const char* const kQuarters[] = {"", ".25", ".5", ".75"};
      if (v < 0) *b++ = '-';
      b = put_uint(b, a / 4u);
      const char* f = kQuarters[a % 4u];
      while (*f) *b++ = *f++;
      *b++ = 'y';
      break;
    }
    default:
      return 0;
  }
  return static_cast<int>(b - buf);
}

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
  const char* p;
  size_t n;
  cetype_t ce;
};

Piece piece(const Column& c, R_xlen_t i) {
  if (i >= c.avail) return Piece{"", 0, CE_NATIVE};
  SEXP s = STRING_ELT(c.v, c.from + i);
  if (s == NA_STRING) return Piece{c.na, c.na_len, c.na_ce};
  return Piece{R_CHAR(s), static_cast<size_t>(XLENGTH(s)), Rf_getCharCE(s)};
}

size_t width(const Column& c, R_xlen_t n) {
  size_t w = 0;
  for (R_xlen_t i = 0; i < n; ++i) {
    const size_t k = piece(c, i).n;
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

inline char* put_bytes(char* b, const char* p, size_t n) {
  if (n) std::memcpy(b, p, n);
  return b + n;
}
inline char* put_spaces(char* b, size_t n) {
  if (n) std::memset(b, ' ', n);
  return b + n;
}

// One line of a layout: either a text right-aligned in W (a difference), or
// two texts centred in W around a separator (an interval); then, when the
// aux column has width A > 0, a space and "(aux)" padded to A + 2, or A + 2
// spaces for an empty aux text.
struct Layout {
  const Column* first;
  const Column* second;  // null: a single right-aligned column
  const char* sep;
  size_t sep_len;
  cetype_t sep_ce;
  const Column* aux;     // null: no aux column
  size_t w;
  size_t a;

  // In 64 bits: each text is below 2^31 bytes, so the sum cannot wrap.
  uint64_t line_length() const {
    const uint64_t body = second ? 2 * uint64_t(w) + sep_len : w;
    return a > 0 ? body + a + 3 : body;
  }

  char* line(char* b, R_xlen_t i, cetype_t* ce) const {
    const Piece t = piece(*first, i);
    *ce = t.ce;
    if (second == nullptr) {
      b = put_spaces(b, w - t.n);
      b = put_bytes(b, t.p, t.n);
    } else {
      const Piece u = piece(*second, i);
      *ce = join_ce(join_ce(*ce, u.ce), sep_ce);
      b = put_spaces(b, (w - t.n) / 2);
      b = put_bytes(b, t.p, t.n);
      b = put_spaces(b, w - t.n - (w - t.n) / 2);
      b = put_bytes(b, sep, sep_len);
      b = put_spaces(b, (w - u.n) / 2);
      b = put_bytes(b, u.p, u.n);
      b = put_spaces(b, w - u.n - (w - u.n) / 2);
    }
    if (a == 0) return b;
    const Piece x = piece(*aux, i);
    *b++ = ' ';
    if (x.n == 0) return put_spaces(b, a + 2);
    *ce = join_ce(*ce, x.ce);
    *b++ = '(';
    b = put_bytes(b, x.p, x.n);
    *b++ = ')';
    return put_spaces(b, a - x.n);
  }
};

// The n lines of a layout, each composed in one buffer sized for this call.
// The buffer is R's transient memory (R_alloc), released here by vmaxset and
// by R itself if making a string raises an error (memory exhaustion), so it
// is freed on every path, the error path included.
SEXP lay_out(const Layout& L, R_xlen_t n, SEXP names_from) {
  const uint64_t len64 = L.line_length();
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
  if (scalar_str(x, &p, &k)) return Piece{p, static_cast<size_t>(k), Rf_getCharCE(STRING_ELT(x, 0))};
  return Piece{dflt, std::strlen(dflt), CE_NATIVE};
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
    char* b = buf;
    if (v[i] < 0) *b++ = '-';
    b = put_uint(b, magnitude(v[i]));
    *b++ = code;
    return static_cast<int>(b - buf);
  });
}

extern "C" SEXP tdiff_t2char(SEXP x) {
  need_dbl(x, "x");
  const double* v = REAL(x);
  const R_xlen_t n = XLENGTH(x);
  const SecondsLayout L = seconds_layout(v, n);
  return map_text(n, x, [v, &L](R_xlen_t i, char* buf) {
    Seconds s;
    if (!split_seconds(v[i], &s)) return -1;
    return static_cast<int>(put_seconds(buf, s, L) - buf);
  });
}

extern "C" SEXP aux_tdiff(SEXP x, SEXP type) {
  need_int(x, "x");
  need_chr(type, "type");
  const char code = scalar_code(type);
  const int* v = int_data(x);
  return map_text(XLENGTH(x), R_NilValue, [v, code](R_xlen_t i, char* buf) { return put_aux(buf, v[i], code); });
}

// aux is read over its own length; lines past it have an empty aux text.
extern "C" SEXP format_tdiff(SEXP text, SEXP aux) {
  need_chr(text, "text");
  need_chr(aux, "aux");
  const R_xlen_t n = XLENGTH(text);
  const Column t{text, 0, n, "NA", 2, CE_NATIVE};
  const Column x{aux, 0, XLENGTH(aux) < n ? XLENGTH(aux) : n, "NA", 2, CE_NATIVE};
  const Layout L{&t, nullptr, "", 0, CE_NATIVE, &x, width(t, n), width(x, n)};
  return lay_out(L, n, text);
}

extern "C" SEXP tinterval2char(SEXP x) {
  need_chr(x, "x");
  const R_xlen_t n = XLENGTH(x) / 2;
  const Column s{x, 0, n, "...", 3, CE_NATIVE};
  const Column e{x, n, n, "...", 3, CE_NATIVE};
  const size_t ws = width(s, n), we = width(e, n);
  const Layout L{&s, &e, " -- ", 4, CE_NATIVE, nullptr, ws > we ? ws : we, 0};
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
  const Column s{x, 0, n, np.p, np.n, np.ce};
  const Column e{x, n, n, np.p, np.n, np.ce};
  const Column a{aux, 0, XLENGTH(aux) < n ? XLENGTH(aux) : n, "NA", 2, CE_NATIVE};
  const size_t ws = width(s, n), we = width(e, n);
  const Layout L{&s, &e, sp.p, sp.n, sp.ce, &a, ws > we ? ws : we, width(a, n)};
  return lay_out(L, n, R_NilValue);
}
