// libFuzzer harness for the text reader, compiled without R. Built twice by
// run.sh: with KALO_FUZZ_ORDERS it drives the reader by field orders, without
// it the reader by format strings.
//
// Input layout:
//   byte 0   mode (value mod 3: index, time of day, date-time); bit 2 gives a
//            locale names vector of only 20 names, bit 3 one with NA names,
//            bit 4 the extended rules, bit 5 with them strptime's input rules
//   byte 1   two-digit-year cutoff as a signed byte; 0x80 is NA
//   rest     pieces separated by 0x1F: the text first, then formats (or
//            orders); a piece that starts with 0x1E is a zone name instead,
//            and a piece that is exactly 0x1D is a missing (NA) string.
// Every piece is copied into a heap block of exactly its length with no NUL
// after it, so any read past a length is caught by the address sanitizer.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "calendar.h"
#include "fuzz_util.h"
#include "text_parse.h"

using kalo::text::Text;
using kalo_fuzz::check;

namespace {

constexpr size_t kMaxPieces = 64;

const char* const kNames[kalo::text::kLocaleNames] = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
    "January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
    "November", "December", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun", "Monday", "Tuesday",
    "Wednesday", "Thursday", "Friday", "Saturday", "Sunday", "AM", "PM"};

// An exact-length heap copy (nullptr for a missing piece); the caller frees it.
Text copy_piece(const uint8_t* p, size_t n) {
  const kalo_fuzz::Bytes b = kalo_fuzz::copy_piece(p, n);
  return Text{b.p, b.n};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t flags = data[0];
  const uint8_t cut = data[1];
  data += 2;
  size -= 2;

  Text pieces[kMaxPieces];
  Text zones[kMaxPieces];
  size_t n_pieces = 0;
  size_t n_zones = 0;
  kalo_fuzz::for_each_piece(data, size, [&](const uint8_t* p, size_t n) {
    if (n > 0 && p[0] == 0x1E) {
      if (n_zones < kMaxPieces) zones[n_zones++] = copy_piece(p + 1, n - 1);
    } else if (n_pieces < kMaxPieces) {
      pieces[n_pieces++] = copy_piece(p, n);
    }
  });

  kalo::text::ParseSetup setup;
  const int mode = flags % 3;
  setup.mode = mode == 0 ? kalo::text::ParseMode::kIndex
               : mode == 1 ? kalo::text::ParseMode::kTimeOfDay
                           : kalo::text::ParseMode::kDateTime;
  setup.cutoff = cut == 0x80 ? kalo::text::kNaInt : static_cast<int>(static_cast<int8_t>(cut));
  setup.extended = (flags & 16) != 0;
  setup.loose = setup.extended && (flags & 32) != 0;
  const int n_names = (flags & 4) ? 20 : kalo::text::kLocaleNames;
  Text names[kalo::text::kLocaleNames];
  for (int k = 0; k < kalo::text::kLocaleNames; ++k) {
    const bool missing = k >= n_names || ((flags & 8) && k % 3 == 0);
    names[k] = missing ? Text{nullptr, 0}
                       : copy_piece(reinterpret_cast<const uint8_t*>(kNames[k]), std::strlen(kNames[k]));
    setup.names[k] = names[k];
  }
  kalo::text::note_digit_names(setup);
  setup.zones = zones;
  setup.n_zones = n_zones;

  // The text is the first piece; an NA text is skipped as the glue does.
  const Text x = pieces[0];
  if (n_pieces > 0 && x.p != nullptr && !kalo::text::is_missing_text(x.p, x.n)) {
    kalo::text::ParseOut out;
#ifdef KALO_FUZZ_ORDERS
    const bool ok = kalo::text::parse_by_orders(x, pieces + 1, n_pieces - 1, setup, &out);
#else
    // Each format is compiled into blocks of exactly the room it asks for,
    // so that writing past it is caught too.
    kalo::text::Format formats[kMaxPieces];
    kalo::text::Step* steps[kMaxPieces];
    for (size_t k = 1; k < n_pieces; ++k) {
      const size_t need = kalo::text::steps_needed(pieces[k]);
      steps[k] = static_cast<kalo::text::Step*>(std::malloc(need == 0 ? 1 : need * sizeof(kalo::text::Step)));
      formats[k] = kalo::text::compile_format(pieces[k], steps[k], setup.extended, setup.loose);
    }
    const bool ok = kalo::text::parse_by_formats(x, formats + 1, n_pieces - 1, setup, &out);
    for (size_t k = 1; k < n_pieces; ++k) std::free(steps[k]);
#endif
    if (ok) {
      // Whatever was read, results stay within the limits of their kinds.
      if (setup.mode != kalo::text::ParseMode::kTimeOfDay)
        check(out.index >= kalo::cal::kDateMin && out.index <= kalo::cal::kDateMax);
      if (setup.mode != kalo::text::ParseMode::kIndex) check(out.tod >= 0.0 && out.tod <= 86400.0);
      if (setup.mode == kalo::text::ParseMode::kDateTime)
        check(out.zone == kalo::text::kNaInt ||
              (out.zone >= -kalo::cal::kZoneOffsetMax && out.zone <= kalo::cal::kZoneOffsetMax) ||
              (out.zone % kalo::text::kZoneNameStep == 0 && out.zone > 0 &&
               static_cast<size_t>(out.zone / kalo::text::kZoneNameStep) <= n_zones));
    }
  }

  for (size_t k = 0; k < n_pieces; ++k) std::free(const_cast<char*>(pieces[k].p));
  for (size_t k = 0; k < n_zones; ++k) std::free(const_cast<char*>(zones[k].p));
  for (int k = 0; k < kalo::text::kLocaleNames; ++k) std::free(const_cast<char*>(names[k].p));
  return 0;
}
