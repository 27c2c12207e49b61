/*
 * Folds UTF-8 text for matching by walking it one character at a time: ASCII is lowercased
 * directly, anything else is decomposed, stripped of non-spacing marks, case folded and stripped
 * again. Both fold() and folded_text run the same loop, FoldInto, so their output agrees byte for
 * byte. folded_text also uses the loop's callback to record where output and source begin, which
 * source() later searches to map a match back.
 */
#include "platform/text/fold.hpp"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <stdexcept>

#include "platform/text/ascii.hpp"

namespace platform::text {

namespace {

// ICU's own immutable instance, shared by every thread.
const UNormalizer2* Decomposer() {
  static const UNormalizer2* const nfd = [] {
    UErrorCode error = U_ZERO_ERROR;
    const UNormalizer2* n = unorm2_getNFDInstance(&error);
    if (U_FAILURE(error)) throw std::runtime_error("ICU: no NFD normalizer");
    return n;
  }();
  return nfd;
}

bool IsMark(UChar32 c) { return u_charType(c) == U_NON_SPACING_MARK; }

// Appends nothing when c has no UTF-8 form, such as a lone surrogate.
void AppendUtf8(UChar32 c, std::string& out) {
  char bytes[U8_MAX_LENGTH];
  std::int32_t n = 0;
  UBool error = false;
  U8_APPEND(bytes, n, U8_MAX_LENGTH, c, error);
  if (!error) out.append(bytes, static_cast<std::size_t>(n));
}

// Appends the folded form of c (not ASCII) to out.
void FoldCodePoint(UChar32 c, std::string& out) {
  UChar decomposed[32];
  UErrorCode error = U_ZERO_ERROR;
  std::int32_t length = unorm2_getDecomposition(Decomposer(), c, decomposed, 32, &error);
  // A negative length means c has no decomposition, so c itself goes through the loop below as its
  // own single-character decomposition.
  if (U_FAILURE(error) || length < 0) {
    length = 0;
    U16_APPEND_UNSAFE(decomposed, length, c);
  }
  for (std::int32_t i = 0; i < length;) {
    UChar32 d;
    const std::int32_t start = i;
    U16_NEXT(decomposed, i, length, d);
    if (IsMark(d)) continue;
    UChar folded[8];
    error = U_ZERO_ERROR;
    const std::int32_t n =
        u_strFoldCase(folded, 8, decomposed + start, i - start, U_FOLD_CASE_DEFAULT, &error);
    if (U_FAILURE(error)) continue;
    for (std::int32_t j = 0; j < n;) {
      UChar32 f;
      U16_NEXT(folded, j, n, f);
      if (!IsMark(f)) AppendUtf8(f, out);  // "İ" folds to "i" and a combining dot
    }
  }
}

// Calls each(source begin, source end) after appending each character's folded form to out.
template <class Each>
void FoldInto(std::string_view text, std::string& out, Each each) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto size = static_cast<std::int32_t>(text.size());
  for (std::int32_t i = 0; i < size;) {
    const std::int32_t start = i;
    if (bytes[i] < 0x80) {
      out += to_lower(static_cast<char>(bytes[i++]));
    } else {
      UChar32 c;
      U8_NEXT(bytes, i, size, c);
      // U8_NEXT has already moved i past the ill-formed bytes, so copying from start keeps them
      // unchanged and the loop still advances.
      if (c < 0)
        out.append(
            text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
      else
        FoldCodePoint(c, out);
    }
    each(static_cast<std::size_t>(start));
  }
}

}  // namespace

bool is_ascii(std::string_view text) noexcept {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string fold(std::string_view text) {
  if (is_ascii(text)) return to_lower(text);
  std::string out;
  // Only a first guess: a three-byte Hangul syllable decomposes into two or three jamo of three
  // bytes each and is not recomposed.
  out.reserve(text.size());
  FoldInto(text, out, [](std::size_t) {});
  return out;
}

folded_text::folded_text(std::string_view text) : source_size_(text.size()) {
  folded_.reserve(text.size());
  std::size_t before = 0;
  FoldInto(text, folded_, [&](std::size_t source) {
    if (folded_.size() == before) return;  // an accent: part of the character before it
    // Recording only characters that produced output keeps out_begin_ strictly increasing, as the
    // binary searches in source() need.
    out_begin_.push_back(static_cast<std::uint32_t>(before));
    source_begin_.push_back(static_cast<std::uint32_t>(source));
    before = folded_.size();
  });
}

// Needs begin < end, both within the folded text. For "e", a two-byte combining accent and "a",
// the folded text is "ea", out_begin_ is {0, 1} and source_begin_ is {0, 3}; source(0, 1) gives
// {0, 3}, accent included.
std::pair<std::size_t, std::size_t> folded_text::source(std::size_t begin, std::size_t end) const {
  // The characters whose output holds the first and the last byte.
  const auto first = std::upper_bound(out_begin_.begin(), out_begin_.end(), begin) - 1;
  // Finds the first character whose output starts after byte end - 1; its source start closes the
  // range, or the source size does when there is none.
  const auto last = std::upper_bound(out_begin_.begin(), out_begin_.end(), end - 1);
  const auto at = [&](auto it) { return source_begin_[it - out_begin_.begin()]; };
  return {at(first), last == out_begin_.end() ? source_size_ : at(last)};
}

}  // namespace platform::text
