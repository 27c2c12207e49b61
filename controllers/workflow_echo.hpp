// The echo of a saved value on standard output, in a form no reader can take for a log entry.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace controllers {

// The most of one save's values that is echoed, in bytes.
inline constexpr std::size_t kEchoLimit = 64 * 1024;

// value as printable lines: each line starts with prefix, control bytes other than the tab are
// left out (a CR, LF or CRLF ends a line), and once budget bytes of value are shown the rest is
// replaced by one line "<prefix>... N more bytes not shown". Takes what it shows from budget.
std::string EchoText(std::string_view prefix, std::string_view value, std::size_t& budget);

}  // namespace controllers
