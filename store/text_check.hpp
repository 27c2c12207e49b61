// What text the store takes: UTF-8 without NUL, the same in SQLite and PostgreSQL (which
// refuses anything else) and in the JSON of an account's data.
#pragma once

#include <string_view>

namespace store {

bool storable_text(std::string_view text);

// Throws failure (invalid) naming what when text is not storable.
void check_storable(std::string_view text, std::string_view what);

}  // namespace store
