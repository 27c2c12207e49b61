/*
 * Pins how broken UTF-8 is repaired and how the length of a leading sequence is measured. The
 * repair rows pair input bytes with the exact expected output, and the length checks cover the
 * same kinds of fault through a result of 0.
 */
#include "platform/text/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::text::repaired_utf8;
using platform::text::utf8_sequence_length;

// U+FFFD as its three UTF-8 bytes; being a std::string, it can be joined with + in the rows.
const std::string fffd = "\xEF\xBF\xBD";

struct Row {
  const char* what;
  std::string bytes, repaired;
};

// The rows of the Unicode standard's own example (U+FFFD substitution of maximal subparts),
// as browsers decode them.
TEST(Utf8, RepairsEachIllFormedPartWithOneReplacementCharacter) {
  // A cut-off but valid beginning is replaced as one part: E2 82 gives one U+FFFD. In E0 80 AF the
  // 80 may not follow E0, so no longer part forms and each byte is replaced alone, giving three.
  const Row rows[] = {
      {"ASCII", "sea ice", "sea ice"},
      {"well-formed of every length", "\xC3\xA9\xE2\x9C\x93\xF0\x9D\x84\x9E",
       "\xC3\xA9\xE2\x9C\x93\xF0\x9D\x84\x9E"},
      {"highest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      {"lone continuation", "a\x80z", "a" + fffd + "z"},
      {"continuations", "\x80\xBF", fffd + fffd},
      {"overlong slash of two bytes", "\xC0\xAF", fffd + fffd},
      {"overlong of three bytes", "\xE0\x80\xAF", fffd + fffd + fffd},
      {"overlong of four bytes", "\xF0\x80\x80\xAF", fffd + fffd + fffd + fffd},
      {"surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
      {"surrogate pair in UTF-8", "\xED\xA0\xBD\xED\xB8\x80",
       fffd + fffd + fffd + fffd + fffd + fffd},
      {"past U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
      {"never a lead", "\xF5\xFE\xFF", fffd + fffd + fffd},
      {"truncated at the end", "ok\xE2\x82", "ok" + fffd},
      {"truncated before ASCII", "\xF0\x9D\x84z", fffd + "z"},
      {"truncated before a lead", "\xE2\x82\xC3\xA9", fffd + "\xC3\xA9"},
      {"NUL stays", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(repaired_utf8(row.bytes), row.repaired) << row.what;
    // Repairing twice must equal repairing once.
    EXPECT_EQ(repaired_utf8(row.repaired), row.repaired) << row.what << ": a repair is valid UTF-8";
  }
}

TEST(Utf8, TellsTheLengthOfTheSequenceAtTheStart) {
  // Zero means that no complete, valid sequence starts here, be it empty, cut short, overlong (C1
  // BF) or a surrogate (ED BF BF). A caller that advances by the result must handle it or it would
  // not move.
  EXPECT_EQ(utf8_sequence_length(""), 0u);
  EXPECT_EQ(utf8_sequence_length("ab"), 1u);
  EXPECT_EQ(utf8_sequence_length("\xC3\xA9x"), 2u);
  EXPECT_EQ(utf8_sequence_length("\xEF\xBF\xBD"), 3u);
  EXPECT_EQ(utf8_sequence_length("\xF0\x9D\x84\x9E"), 4u);
  EXPECT_EQ(utf8_sequence_length("\xE2\x82"), 0u);
  EXPECT_EQ(utf8_sequence_length("\xC1\xBF"), 0u);
  EXPECT_EQ(utf8_sequence_length("\xED\xBF\xBF"), 0u);
}

}  // namespace
