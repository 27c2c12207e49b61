#include "platform/text/collation.hpp"

#include <unicode/ucol.h>
#include <unicode/uiter.h>

#include <cstdint>
#include <memory>
#include <stdexcept>

namespace platform::text {

namespace {

struct CloseCollator {
  void operator()(UCollator* c) const { ucol_close(c); }
};

// A collator is not safe to share between threads: each thread opens its own once.
UCollator* ThreadCollator() {
  thread_local const std::unique_ptr<UCollator, CloseCollator> collator = [] {
    UErrorCode error = U_ZERO_ERROR;
    std::unique_ptr<UCollator, CloseCollator> c(ucol_open("", &error));
    if (U_FAILURE(error)) throw std::runtime_error("ICU: no root collator");
    // Letters and accents tell names apart, case does not: "same" and "Same" keep the
    // catalog's order.
    ucol_setStrength(c.get(), UCOL_SECONDARY);
    return c;
  }();
  return collator.get();
}

}  // namespace

void append_sort_key(std::string_view text, std::string& out) {
  UCharIterator iterator;
  uiter_setUTF8(&iterator, text.data(), static_cast<std::int32_t>(text.size()));
  std::uint32_t state[2] = {0, 0};
  // The key in parts, so that it needs no UTF-16 copy of the text.
  for (;;) {
    std::uint8_t part[64];
    UErrorCode error = U_ZERO_ERROR;
    const std::int32_t n = ucol_nextSortKeyPart(ThreadCollator(), &iterator, state, part,
                                                sizeof part, &error);
    if (U_FAILURE(error) || n <= 0) return;
    out.append(reinterpret_cast<const char*>(part), static_cast<std::size_t>(n));
    if (n < static_cast<std::int32_t>(sizeof part)) return;
  }
}

}  // namespace platform::text
