// The reader side of the text engine: reads date, date-time and time-of-day
// texts either by format strings of conversion directives or by field orders
// ("ymd", "dmyHMS"), and turns the fields read into an index, a time of day
// and a zone code.
//
// Everything works on a pointer and a byte length: no text, format, order or
// name is read past its length, and none needs a terminating NUL. No R headers,
// so the engine also compiles alone into the fuzz harness.
#ifndef KALO_TEXT_PARSE_H
#define KALO_TEXT_PARSE_H

#include <cstddef>
#include <cstdint>

#include "text_common.h"

namespace kalo {
namespace text {

// A string handed to the parser: pointer and byte length. A null pointer
// stands for a missing string (R's NA), which matches nothing.
struct Text {
  const char* p;
  size_t n;
};

// What a call produces per element: an index (year, quarter, month, week or
// date, fixed by the fields that were read), a time of day, or a date part,
// a time of day and a zone code.
enum class ParseMode { kIndex, kTimeOfDay, kDateTime };

// The missing int32 value (R's NA_INTEGER): the zone code when no zone was read.
constexpr int kNaInt = INT32_MIN;

// A zone abbreviation found at 1-based position k of the zone list has the
// code 100000 * k. Only the first kZoneNamesMax names have a code that fits
// in an int32; names further down the list are never matched.
constexpr int kZoneNameStep = 100000;
constexpr size_t kZoneNamesMax = 21474;

// Everything a call shares between its elements, prepared once per call.
struct ParseSetup {
  // The locale names vector (layout in text_common.h); a position the caller
  // did not supply holds a missing Text, so it never matches.
  Text names[kLocaleNames];
  const Text* zones;  // zone abbreviations for %Z and the zone field "z"
  size_t n_zones;     // at most kZoneNamesMax
  int cutoff;         // two-digit years below it are 20xx, the others 19xx; kNaInt makes all 19xx
  ParseMode mode;
  // The R layer's reading: offsets with seconds (local mean time, +05:41:16),
  // and before minutes and seconds a sign ends an order's attempt (it starts
  // an offset). Formats take the extended directive set of compile_format.
  bool extended;
  // Formats given by R users, read by R's strptime input rules on top of the
  // extended ones (compile_format's `loose`; here for "%OS": one or two
  // digits of whole seconds, a decimal point or comma).
  bool loose = false;
  // Whether a month name begins with a digit ("3月"): set by
  // note_digit_names once the names are in, so that the readers look for
  // such names only where a locale has them.
  bool digit_month_names = false;
};

// Sets setup.digit_month_names from setup.names.
void note_digit_names(ParseSetup& setup);

// The result of one element. Only the parts of the mode are set: index (not
// in time-of-day mode), tod (seconds since midnight, not in index mode) and
// zone (date-time mode: kNaInt, an offset in seconds east of UTC, or
// 100000 * k for the k-th zone name).
struct ParseOut {
  int index;
  double tod;
  int zone;
};

// A format string prepared once per call: a list of steps, each a literal
// byte or one directive (a fixed-width field also takes the literal byte
// before it, so "%Y-%m-%d" is three steps). Runs of fixed-width steps
// (literals and digit fields of a set width) carry the number of bytes they
// need, so the text's length is checked once per run instead of once per step.
struct Step {
  uint8_t op;     // what the step does (text_parse.cpp)
  uint8_t width;  // digits of a fixed-width field (1 for a literal); the first locale name of a name step
  uint8_t slot;   // the field a number is stored in
  char lit;       // the byte a literal step matches, or the literal before a field
  uint8_t pre;    // 1 when lit is a literal byte standing before the field
  uint32_t run;    // fixed-width steps: bytes from here to the end of the run
  uint32_t steps;  // fixed-width steps: steps from here to the end of the run
};
struct Format {
  const Step* steps;
  size_t n_steps;
  bool valid;  // false for a missing format or one with a bad directive: it never matches
  uint8_t iso;  // 1 for "%Y-%m-%d %H:%M:%S", 2 for "%Y-%m-%d %H:%M:%OS": read by a straight path
};

// The longest format compile_format takes (the longest R string); a longer
// one never matches.
constexpr size_t kMaxFormatBytes = 2147483647u;

// Room in steps that compile_format needs for fmt: at most one step per byte,
// more for directives that stand for several.
size_t steps_needed(Text fmt);
// Compiles fmt into steps (room for steps_needed(fmt) of them).
// The extended set adds R's strptime directives (%C %U %W %w %k %l %s and
// the composites %F %T %D %R %h %c %x %X %r) and reads a digit after "%OS" as
// a precision to skip; without it such a digit is literal text and those
// letters are no directives.
// `loose` (with `extended`) compiles by R's strptime input rules: %m %d %e
// %H %k %M %S %I %l take one or two digits, %j one to three, %Y one to four,
// %y one or two, each after any spaces; a blank matches any run of blanks,
// none included; %b %B %h each take the short and the full month name, %a %A
// the short and the full weekday name.
Format compile_format(Text fmt, Step* steps, bool extended = false, bool loose = false);

// What a format or an order gives under the R layer's rules: the kind letter
// of its results ('y' 'q' 'm' 'w' 'd', 't' date-time, 'h' time of day), or 0
// and the gap that leaves its value open; `what` names the field a year is
// missing for ('b' month and day, 'j', 'd', 'm', 'q', 'U' week of the year)
// or, for a time with a partial date, that date's kind letter.
enum PatternGap : int {
  kGapNone = 0,
  kGapNoValue,          // no field that makes an index
  kGapIsoYearCalendar,  // the ISO year with a month, day or day of the year
  kGapWeekNoIsoYear,    // an ISO week without its ISO year
  kGapNoYear,           // calendar fields without a year
  kGapWeekNoWday,       // a week of the year (%U, %W) without a weekday
  kGapTimeNoDate,       // a time with a date part that is no full date
  kGapBadPattern,       // a bad directive or order letter, or a missing pattern
};
struct PatternInfo {
  char kind;
  int gap;
  char what;
};
// Of a compiled format (compile_format with extended and loose rules), and
// of an order: the R layer asks these before reading.
PatternInfo format_info(const Format& fmt);
PatternInfo order_info(Text ord);

// Reads x by the compiled formats, tried in turn. The first format that
// matches the whole text decides: its fields either give valid values (true,
// *out set) or the element fails (false) without trying later formats. False
// also when no format matches.
bool parse_by_formats(Text x, const Format* formats, size_t n_formats, const ParseSetup& setup, ParseOut* out);

// Reads x by the field orders, tried in turn: the first order that reads the
// text completely and gives valid values wins (true, *out set). An order that
// reads the text but gives invalid values only fails itself.
bool parse_by_orders(Text x, const Text* orders, size_t n_orders, const ParseSetup& setup, ParseOut* out);

}  // namespace text
}  // namespace kalo

#endif  // KALO_TEXT_PARSE_H
