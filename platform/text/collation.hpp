// Names in the order people expect whatever their letters: Unicode collation (ICU's root
// order), so "Élan" sorts beside "Elan", not after "z".
#pragma once

#include <string>
#include <string_view>

namespace platform::text {

// Appends to out the collation key of text (UTF-8): comparing two keys as bytes orders the
// texts, case aside. Ill-formed bytes count as U+FFFD.
void append_sort_key(std::string_view text, std::string& out);

}  // namespace platform::text
