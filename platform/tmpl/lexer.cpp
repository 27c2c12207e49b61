/*
 * Splits a template into tokens in one forward pass. run alternates between literal text, which
 * emit_text trims and records, and the action after "{{", which action reads by calling lex_token
 * until the closing delimiter; a comment yields no token. All of them move the shared pos_ and
 * line_, and the first error stops the pass through fail. A successful pass ends the output with
 * an eof token.
 */
#include "platform/tmpl/lexer.hpp"

namespace platform::tmpl::detail {

namespace {

bool is_template_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// ASCII letters and "_" only: any other byte outside quotes or comments is an error in an action.
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alnum(char c) { return is_alpha(c) || is_digit(c); }

// Good for a single run, as the position is not reset.
class lexer {
 public:
  lexer(std::string_view in, std::vector<token>& out) : in_(in), out_(out) {}

  bool run() {
    // Set by one action's closing delimiter and used by the text that follows it.
    bool trim_next = false;
    while (pos_ < in_.size()) {
      std::size_t open = in_.find("{{", pos_);
      std::size_t text_end = open == std::string_view::npos ? in_.size() : open;
      // The dash trims only when whitespace follows it: "{{- 3}}" trims, while "{{-3}}" holds the
      // number -3. The length test keeps both reads inside the input.
      bool trim_left = open != std::string_view::npos && open + 3 < in_.size() &&
                       in_[open + 2] == '-' && is_template_space(in_[open + 3]);
      emit_text(pos_, text_end, trim_next, trim_left);
      if (open == std::string_view::npos) break;
      pos_ = open + 2 + (trim_left ? 2 : 0);
      if (!action(trim_next)) return false;
    }
    out_.push_back({token_kind::eof, false, line_, {}});
    return true;
  }

  std::string error;
  int error_line = 0;

 private:
  // Skips whitespace at the ends as asked and emits no token when nothing is left.
  void emit_text(std::size_t from, std::size_t to, bool trim_start, bool trim_end) {
    std::string_view t = in_.substr(from, to - from);
    int line = line_;
    for (char c : t)
      if (c == '\n') ++line_;
    if (trim_start) {
      std::size_t n = 0;
      while (n < t.size() && is_template_space(t[n])) {
        if (t[n] == '\n') ++line;
        ++n;
      }
      t.remove_prefix(n);
    }
    if (trim_end)
      while (!t.empty() && is_template_space(t.back())) t.remove_suffix(1);
    if (!t.empty()) out_.push_back({token_kind::text, false, line, t});
  }

  // Returns false so that callers can return its result directly. The error gets the current
  // line_, so a caller that wants the opening line reported must restore it first.
  bool fail(std::string message) {
    error = std::move(message);
    error_line = line_;
    return false;
  }

  // The caller must have checked that n characters remain. Used wherever the skipped text may hold
  // newlines.
  void advance(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
      if (in_[pos_ + i] == '\n') ++line_;
    pos_ += n;
  }

  // Near the end of the input the substring is shorter and simply compares unequal.
  bool at(std::string_view s) const { return in_.substr(pos_, s.size()) == s; }

  // After the opening delimiter; leaves pos_ after the closing one.
  bool action(bool& trim_next) {
    // A comment is recognised only as the first thing in an action.
    if (at("/*")) return comment(trim_next);
    int start_line = line_;
    out_.push_back({token_kind::left, false, line_, in_.substr(pos_, 0)});
    // Whether whitespace came just before the next token; each token records it.
    bool space = false;
    while (true) {
      if (pos_ >= in_.size()) {
        line_ = start_line;
        return fail("unclosed action");
      }
      char c = in_[pos_];
      if (is_template_space(c)) {
        // Looked for before the whitespace is skipped, because the closing dash counts only after
        // whitespace: "{{3 -}}" trims, but "{{3-}}" is a bad number.
        if (at_trim_close()) {
          advance(1);
          pos_ += 3;
          out_.push_back({token_kind::right, true, line_, {}});
          trim_next = true;
          return true;
        }
        advance(1);
        space = true;
        continue;
      }
      if (at("}}")) {
        pos_ += 2;
        out_.push_back({token_kind::right, space, line_, {}});
        trim_next = false;
        return true;
      }
      if (!lex_token(space)) return false;
      space = false;
    }
  }

  // Expects pos_ to be on whitespace, which the callers have checked.
  bool at_trim_close() const { return pos_ + 3 < in_.size() && in_.substr(pos_ + 1, 3) == "-}}"; }

  bool comment(bool& trim_next) {
    int start_line = line_;
    std::size_t end = in_.find("*/", pos_ + 2);
    if (end == std::string_view::npos) return fail("unclosed comment");
    advance(end + 2 - pos_);
    // Nothing but the closing delimiter, with or without a trim mark, may follow the comment.
    if (at("}}")) {
      pos_ += 2;
      trim_next = false;
      return true;
    }
    if (pos_ < in_.size() && is_template_space(in_[pos_]) && at_trim_close()) {
      advance(1);
      pos_ += 3;
      trim_next = true;
      return true;
    }
    line_ = start_line;
    return fail("comment ends before closing delimiter");
  }

  // Consumes len characters but leaves the first skip out of the token: ".Name" has len 5 and skip
  // 1 and gives "Name". The token is recorded before advance, so one that spans lines carries the
  // line it begins on.
  void push(token_kind k, bool space, std::size_t len, std::size_t skip = 0) {
    out_.push_back({k, space, line_, in_.substr(pos_ + skip, len - skip)});
    advance(len);
  }

  bool lex_token(bool space) {
    char c = in_[pos_];
    char next = pos_ + 1 < in_.size() ? in_[pos_ + 1] : '\0';
    switch (c) {
      case '|':
        push(token_kind::pipe, space, 1);
        return true;
      case '(':
        push(token_kind::lparen, space, 1);
        return true;
      case ')':
        push(token_kind::rparen, space, 1);
        return true;
      case ',':
        push(token_kind::comma, space, 1);
        return true;
      case '=':
        push(token_kind::assign, space, 1);
        return true;
      case ':':
        if (next != '=') return fail("expected :=");
        push(token_kind::declare, space, 2);
        return true;
      case '"':
        return quoted(space);
      case '`':
        return raw(space);
      case '\'':
        return character(space);
      // A bare "$" is a variable too, with n staying 1.
      case '$': {
        std::size_t n = 1;
        while (pos_ + n < in_.size() && is_alnum(in_[pos_ + n])) ++n;
        push(token_kind::variable, space, n);
        return true;
      }
      // A letter after the dot makes a field, a digit makes a number such as ".5", and anything
      // else leaves the dot alone.
      case '.':
        if (is_alpha(next)) {
          std::size_t n = 1;
          while (pos_ + n < in_.size() && is_alnum(in_[pos_ + n])) ++n;
          push(token_kind::field, space, n, 1);
          return true;
        }
        if (!is_digit(next)) {
          push(token_kind::dot, space, 1);
          return true;
        }
        return number(space);
      default:
        break;
    }
    // A sign belongs to a number only with a digit or "." right after it; otherwise it falls
    // through to the error below.
    if (is_digit(c) || ((c == '-' || c == '+') && (is_digit(next) || next == '.')))
      return number(space);
    if (is_alpha(c)) {
      std::size_t n = 1;
      while (pos_ + n < in_.size() && is_alnum(in_[pos_ + n])) ++n;
      push(token_kind::identifier, space, n);
      return true;
    }
    return fail(std::string("unexpected \"") + c + "\" in action");
  }

  // Go's number syntax: a sign, a 0x, 0o or 0b prefix, digits with "_" separators, a fraction
  // and an exponent (p for hexadecimal); literals::parse_number checks what was taken.
  // A number followed by a letter or another sign (a complex number) is an error.
  bool number(bool space) {
    std::size_t n = accept_number(pos_);
    auto continues = [&](std::size_t i) {
      char c = in_[i];
      return is_alnum(c) || c == '+' || c == '-' || c == '.';
    };
    // Takes in the whole run for the message, so "12ab" is reported as one bad number instead of
    // becoming 12 and an identifier.
    if (pos_ + n < in_.size() && continues(pos_ + n)) {
      while (pos_ + n < in_.size() && continues(pos_ + n)) ++n;
      return fail("bad number syntax: " + std::string(in_.substr(pos_, n)));
    }
    push(token_kind::number, space, n);
    return true;
  }

  // Measures the longest stretch shaped like a number and returns its length without moving pos_.
  std::size_t accept_number(std::size_t start) const {
    std::size_t i = start;
    auto accept = [&](std::string_view set) {
      bool any = false;
      while (i < in_.size() && set.find(in_[i]) != std::string_view::npos) {
        ++i;
        any = true;
      }
      return any;
    };
    auto accept_one = [&](std::string_view set) {
      if (i < in_.size() && set.find(in_[i]) != std::string_view::npos) {
        ++i;
        return true;
      }
      return false;
    };
    accept_one("+-");
    // The size of the set also tells the base further down: 11 is decimal, 23 hexadecimal, 9 octal
    // and 3 binary.
    std::string_view digits = "0123456789_";
    if (i + 1 < in_.size() && in_[i] == '0') {
      char p = in_[i + 1];
      if (p == 'x' || p == 'X')
        digits = "0123456789abcdefABCDEF_";
      else if (p == 'o' || p == 'O')
        digits = "01234567_";
      else if (p == 'b' || p == 'B')
        digits = "01_";
      // Steps over the two characters of a prefix; a plain leading zero, as in "012", leaves the
      // set decimal and is read as a digit.
      if (digits.size() != 11) i += 2;
    }
    accept(digits);
    if (accept_one(".")) accept(digits);
    // Decimal only, since "e" is a digit in hexadecimal, where "p" marks the exponent: "0x1p-2" is
    // taken whole.
    if (digits.size() == 11 && accept_one("eE")) {
      accept_one("+-");
      accept("0123456789_");
    }
    if (digits.size() == 23 && accept_one("pP")) {
      accept_one("+-");
      accept("0123456789_");
    }
    return i - start;
  }

  // 'x', '\n', '\u00e9': a character constant, whose value is its code point.
  bool character(bool space) {
    std::size_t n = 1;
    while (true) {
      if (pos_ + n >= in_.size() || in_[pos_ + n] == '\n')
        return fail("unterminated character constant");
      char c = in_[pos_ + n];
      if (c == '\\') {
        // Skips the escaped character as well, so '\'' does not end at its middle quote. If that
        // passes the end of the input, the check above reports it.
        n += 2;
        continue;
      }
      ++n;
      if (c == '\'') break;
    }
    push(token_kind::character, space, n);
    return true;
  }

  // The token keeps its quotes and escapes as written; an escaped quote does not end it.
  bool quoted(bool space) {
    std::size_t n = 1;
    while (true) {
      if (pos_ + n >= in_.size() || in_[pos_ + n] == '\n') return fail("unterminated quoted text");
      char c = in_[pos_ + n];
      if (c == '\\') {
        n += 2;
        continue;
      }
      ++n;
      if (c == '"') break;
    }
    push(token_kind::string, space, n);
    return true;
  }

  bool raw(bool space) {
    std::size_t end = in_.find('`', pos_ + 1);
    if (end == std::string_view::npos) return fail("unterminated raw quoted text");
    // The same kind as quoted text, with the backquotes kept as the visible difference. Newlines
    // are allowed, and push counts them.
    push(token_kind::string, space, end + 1 - pos_);
    return true;
  }

  // Neither the input nor the token vector is owned, so both must outlive the lexer.
  std::string_view in_;
  std::vector<token>& out_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

}  // namespace

// Tokens are appended to out, and those read before an error stay there. error and error_line are
// written only on failure.
bool lex(std::string_view input, std::vector<token>& out, std::string& error, int& error_line) {
  lexer l(input, out);
  if (l.run()) return true;
  error = std::move(l.error);
  error_line = l.error_line;
  return false;
}

}  // namespace platform::tmpl::detail
