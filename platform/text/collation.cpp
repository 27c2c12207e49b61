#include "platform/text/collation.hpp"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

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
  // The whole key at once from UTF-16, which ICU makes far faster than in parts from UTF-8.
  thread_local std::u16string utf16;
  utf16.resize(text.size());  // UTF-8 never has fewer code units than UTF-16
  std::int32_t length = 0;
  UErrorCode error = U_ZERO_ERROR;
  u_strFromUTF8WithSub(utf16.data(), static_cast<std::int32_t>(utf16.size()), &length, text.data(),
                       static_cast<std::int32_t>(text.size()), 0xFFFD, nullptr, &error);
  if (U_FAILURE(error)) return;
  const std::size_t at = out.size();
  std::int32_t room = static_cast<std::int32_t>(2 * text.size() + 16);
  for (;;) {
    out.resize(at + static_cast<std::size_t>(room));
    const std::int32_t n = ucol_getSortKey(ThreadCollator(), utf16.data(), length,
                                           reinterpret_cast<std::uint8_t*>(out.data() + at), room);
    if (n <= room) {
      out.resize(at + static_cast<std::size_t>(n > 0 ? n - 1 : 0));  // without its final 0
      return;
    }
    room = n;
  }
}

}  // namespace platform::text
