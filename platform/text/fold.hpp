// Text folded for matching what people type: case folded the Unicode way ("ß" as "ss", "İ" as
// "i") and accents dropped ("é" as "e", a combining accent as nothing), so that "océan",
// "OCEAN" and "ocean" are one word. ASCII text folds to its lower case, byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::text {

// text folded; ill-formed UTF-8 bytes stay as they are.
std::string fold(std::string_view text);

bool is_ascii(std::string_view text) noexcept;

// A folded text with where each of its parts came from, to mark matches in the text itself.
class folded_text {
 public:
  explicit folded_text(std::string_view text);

  const std::string& text() const { return folded_; }
  // The part of the original text that gave folded bytes [begin, end): whole characters, with
  // the accents that followed them.
  std::pair<std::size_t, std::size_t> source(std::size_t begin, std::size_t end) const;

 private:
  std::string folded_;
  std::size_t source_size_ = 0;
  // One entry per character that left something in folded_: where its output and its source
  // begin.
  std::vector<std::uint32_t> out_begin_, source_begin_;
};

}  // namespace platform::text
