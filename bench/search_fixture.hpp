// A large search answer for the in-process benchmarks.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

// A JSON search answer with `records` resources spread over the four lists.
std::string search_answer_json(std::size_t records);

}  // namespace bench
