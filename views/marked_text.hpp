// Text cut into pieces where searched words occur, so that a template can wrap the matches in
// <mark> while every piece stays text the engine escapes.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tmpl/value.hpp"

namespace views {

// The words of a search: the pieces between white space.
std::vector<std::string> SearchWords(std::string_view word);

// A list of pairs [plain, marked] that in order give text back, each marked text a match
// (empty in the last pair when the text ends unmatched); null when no word occurs in text,
// which is then shown as it is. Matching ignores the case of ASCII letters; overlapping
// matches join.
platform::tmpl::value MarkedText(std::string_view text, std::span<const std::string> words);

}  // namespace views
