// Splits template text into literal text and the tokens of {{ }} actions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::tmpl::detail {

enum class token_kind : std::uint8_t {
  text,
  left,   // {{
  right,  // }}
  identifier,
  field,     // .Name (text without the dot)
  variable,  // $name, or $ alone
  string,    // "..." or `...` (text with its quotes)
  number,
  character,  // 'x' (text with its quotes)
  dot,
  pipe,
  lparen,
  rparen,
  declare,  // :=
  assign,   // =
  comma,
  eof,
};

struct token {
  token_kind kind;
  bool space_before;  // whitespace separates it from the previous token
  int line;
  std::string_view text;
};

// Comments are dropped and trim markers applied to the neighbouring text. False with an
// error ("line: message" is built by the caller from error_line) on a malformed action.
bool lex(std::string_view input, std::vector<token>& out, std::string& error, int& error_line);

}  // namespace platform::tmpl::detail
