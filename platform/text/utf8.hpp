// UTF-8 as RFC 3629 defines it: no overlong forms, no surrogates, nothing past U+10FFFF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::text {

// The length of the well-formed sequence that text starts with; 0 when it starts with none.
std::size_t utf8_sequence_length(std::string_view text);

// text with each ill-formed part replaced by U+FFFD: one for each maximal part that begins a
// sequence but does not end it, one for each other stray byte, as browsers decode it.
std::string repaired_utf8(std::string_view text);

}  // namespace platform::text
