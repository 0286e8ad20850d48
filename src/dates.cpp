// Date indices: validation, parts of dates, first and last days, Julian Day
// Numbers and Easter Sunday.
#include "calendar.h"
#include "routines.h"
#include "rvec.h"

using namespace kalo;

// ---- one 400-year cycle ------------------------------------------------------
// The calendar repeats every 400 years, which are 146097 days. day_of_year and
// d2q read their part of a valid date from tables of one cycle that begins on
// 0000-01-01: the date's distance from that day, divided by 146097, gives the
// cycle and the day within it, where the calendar core would take half a
// dozen multiplications. Other indices take the calendar core's rules.
namespace {

constexpr uint32_t kCycleDays = 146097;

struct Cycle {
  uint16_t yday[kCycleDays];     // day of the year, 1 ... 366
  uint16_t quarter[kCycleDays];  // quarter index from the cycle's first: 4 * year + quarter - 1, 0 ... 1599
  uint32_t filled;
};
constexpr Cycle cycle() {
  Cycle t{};
  for (int y = 0; y < 400; ++y) {
    int yday = 0;
    for (int mon = 1; mon <= 12; ++mon) {
      for (int day = 1; day <= cal::month_length(y, mon); ++day) {
        t.yday[t.filled] = static_cast<uint16_t>(++yday);
        t.quarter[t.filled] = static_cast<uint16_t>(4 * y + (mon - 1) / 3);
        ++t.filled;
      }
    }
  }
  return t;
}
constexpr Cycle kCycle = cycle();
static_assert(kCycle.filled == kCycleDays && cal::jan1(400) - cal::kDateMin == static_cast<int>(kCycleDays),
              "400 years are 146097 days");

// Days from 0000-01-01 of a valid date.
constexpr uint32_t days_from_min(int v) { return static_cast<uint32_t>(v - cal::kDateMin); }

}  // namespace

extern "C" SEXP validate_d(SEXP x) {
  return map_int(x, [](int v) { return cal::in_range(v, cal::kDateMin, cal::kDateMax) ? v : kNaInt; });
}
extern "C" SEXP d2y(SEXP x) {
  return map_int_na(x, [](int v) { return cal::d2y(v); });
}
extern "C" SEXP d2q(SEXP x) {
  return map_int_na(x, [](int v) {
    if (!cal::in_range(v, cal::kDateMin, cal::kDateMax)) return cal::d2q(v);
    const uint32_t u = days_from_min(v);
    return static_cast<int>(1600u * (u / kCycleDays) + kCycle.quarter[u % kCycleDays]);
  });
}
extern "C" SEXP d2m(SEXP x) {
  return map_int_na(x, [](int v) { return cal::d2m(v); });
}
extern "C" SEXP d2day(SEXP x) {
  return map_int_na(x, [](int v) { return cal::d2day(v); });
}
extern "C" SEXP day_of_year(SEXP x) {
  return map_int_na(x, [](int v) {
    return cal::in_range(v, cal::kDateMin, cal::kDateMax) ? kCycle.yday[days_from_min(v) % kCycleDays] : cal::yday(v);
  });
}
extern "C" SEXP day_of_week(SEXP x) {
  return map_int_na(x, [](int v) { return cal::wday(v); });
}
extern "C" SEXP y2d(SEXP x) {
  return map_int_na(x, [](int v) { return cal::jan1(v); });
}
extern "C" SEXP q2d(SEXP x) {
  return map_int_na(x, [](int v) {
    const int64_t y = cal::floor_div(v, 4);
    const int q = static_cast<int>(cal::floor_mod(v, 4));
    return cal::ymd2d(static_cast<int>(y), 3 * q + 1, 1);
  });
}
extern "C" SEXP m2d(SEXP x) {
  return map_int_na(x, [](int v) {
    return cal::ymd2d(static_cast<int>(cal::floor_div(v, 12)), static_cast<int>(cal::floor_mod(v, 12)) + 1, 1);
  });
}
extern "C" SEXP last_day_in_month(SEXP x) {
  return map_int_na(x, [](int v) {
    const int y = static_cast<int>(cal::floor_div(v, 12));
    const int mon = static_cast<int>(cal::floor_mod(v, 12)) + 1;
    return cal::ymd2d(y, mon, cal::month_length(y, mon));
  });
}
extern "C" SEXP days_in_month(SEXP x) {
  return map_int_na(x, [](int v) {
    return cal::month_length(static_cast<int>(cal::floor_div(v, 12)), static_cast<int>(cal::floor_mod(v, 12)) + 1);
  });
}
// Quarters: 90 (91 in a leap year), 91, 92, 92 days.
extern "C" SEXP days_in_quarter(SEXP x) {
  return map_int_na(x, [](int v) {
    const int q = static_cast<int>(cal::floor_mod(v, 4));
    return q == 0 ? 90 + cal::is_leap(static_cast<int>(cal::floor_div(v, 4))) : 91 + (q > 1);
  });
}
extern "C" SEXP d2jdn(SEXP x) {
  return map_int_na(x, [](int v) {
    const int64_t r = static_cast<int64_t>(v) + cal::kJdnOffset;
    return cal::fits_int(r) ? static_cast<int>(r) : kNaInt;
  });
}
extern "C" SEXP jdn2d(SEXP x) {
  return map_int_na(x, [](int v) {
    const int64_t r = static_cast<int64_t>(v) - cal::kJdnOffset;
    return cal::fits_int(r) ? static_cast<int>(r) : kNaInt;
  });
}

// Gregorian computus in Oudin's form, proleptic for every year. Defined for
// years 0 ... 9999; other years give NA, since the divisions below assume a
// non-negative year.
static inline int easter_sunday(int y) {
  const int g = y % 19;
  const int c = y / 100;
  const int h = (c - y / 400 - (8 * c + 13) / 25 + 19 * g + 15) % 30;
  const int i = h - (h / 28) * (1 - (29 / (h + 1)) * ((21 - g) / 11));
  const int j = (y + y / 4 + i + 2 - c + y / 400) % 7;
  const int l = i - j;
  const int month = 3 + (l + 40) / 44;
  const int day = l + 28 - 31 * (month / 4);
  return cal::ymd2d(y, month, day);
}
extern "C" SEXP easter(SEXP x) {
  return map_int(x, [](int v) {
    return cal::in_range(v, cal::kYearMin, cal::kYearMax) ? easter_sunday(v) : kNaInt;
  });
}
