/*
 * Continues the trace named by a request's traceparent value or begins a new one. continue_trace()
 * checks the fixed layout first and the characters after, and takes fresh ids from random_hex(),
 * so the result can be sent on through traceparent().
 */
#include "platform/ops/trace_context.hpp"

#include <array>
#include <cstdint>
#include <random>

namespace platform::ops {

namespace {

bool lower_hex(std::string_view text) {
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return !text.empty();
}

bool all_zero(std::string_view text) {
  return text.find_first_not_of('0') == std::string_view::npos;
}

// Ids that only need to be unlikely to meet: a generator per thread, seeded once.
std::string random_hex(std::size_t digits) {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(digits);
  while (out.size() < digits) {
    std::uint64_t bits = generator();
    // Each draw yields 16 digits, lowest four bits first; a 32-digit trace id takes two draws.
    for (int i = 0; i < 16 && out.size() < digits; ++i, bits >>= 4) out.push_back(hex[bits & 15]);
  }
  // An all-zero id is invalid in a traceparent. back() needs at least one digit, so digits must
  // not be 0.
  if (all_zero(out)) out.back() = '1';
  return out;
}

}  // namespace

std::string trace_context::traceparent() const {
  return "00-" + trace_id + "-" + span_id + "-" + flags;
}

trace_context continue_trace(std::string_view value) {
  // version "-" trace-id "-" parent-id "-" flags; a later version may add "-..." after them.
  const bool shaped = value.size() >= 55 && value[2] == '-' && value[35] == '-' &&
                      value[52] == '-' &&
                      (value.size() == 55 || (value[55] == '-' && value.substr(0, 2) != "00"));
  if (shaped) {
    const auto version = value.substr(0, 2), trace = value.substr(3, 32),
               parent = value.substr(36, 16), flags = value.substr(53, 2);
    // The parent id is checked but not kept: a new span id takes its place.
    if (lower_hex(version) && version != "ff" && lower_hex(trace) && !all_zero(trace) &&
        lower_hex(parent) && !all_zero(parent) && lower_hex(flags))
      return {std::string(trace), random_hex(16), std::string(flags)};
  }
  return {random_hex(32), random_hex(16), "00"};
}

}  // namespace platform::ops
