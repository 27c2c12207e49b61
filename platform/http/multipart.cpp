/*
 * Builds multipart bodies in a string, and parses received ones from a file into fields and
 * spooled files. When reading, copy_until_delimiter hands a part's content to a sink piece by
 * piece and consumes the delimiter line, then read_part_head reads the next part's headers; the
 * two alternate until the closing delimiter. Both work on one body_source, so each must leave it
 * exactly where the other starts. A failure sets the error text and comes back as an empty
 * optional. The writer shares the quoting rules with the parser and needs close as its last call.
 */
#include "platform/http/multipart.hpp"

#include "platform/text/ascii.hpp"
#include "platform/text/http_space.hpp"

#include <fcntl.h>
#include <openssl/rand.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <system_error>

namespace platform::http {
namespace {

// Gives two characters per byte, so 30 bytes make 60 characters. Throws rather than fall back to
// weaker randomness.
std::string random_hex(std::size_t bytes) {
  std::string raw(bytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1) {
    throw std::runtime_error("no secure random bytes available");
  }
  std::string out;
  for (unsigned char c : raw) {
    out += "0123456789abcdef"[c >> 4];
    out += "0123456789abcdef"[c & 0xF];
  }
  return out;
}

// A quoted header parameter value. CR and LF are percent-encoded, as browsers do, so a
// file name can never end the header line.
std::string quote_param(std::string_view value) {
  // A quote or backslash gets a backslash in front, which parse_media_type takes off again: a"b is
  // written as "a\"b". The percent forms are not decoded there.
  std::string out = "\"";
  for (char c : value) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\r') {
      out += "%0D";
    } else if (c == '\n') {
      out += "%0A";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

bool is_token_char(char c) {
  // The lower bound also keeps out NUL, which strchr would find as the end of its string. Bytes
  // from 0x80 up fail one of the two bounds, whether char is signed or not.
  return c > ' ' && c < 0x7F && std::strchr("()<>@,;:\\\"/[]?={}", c) == nullptr;
}

struct media_type {
  std::string type;                           // lower case
  std::map<std::string, std::string> params;  // names in lower case
};

// "type; name=value; name="quoted \" value"" as in Content-Type and Content-Disposition.
std::optional<media_type> parse_media_type(std::string_view text) {
  media_type out;
  // Without a semicolon the position is npos, so the whole text is the type and no parameters
  // follow.
  std::size_t semi = text.find(';');
  out.type = platform::text::to_lower(platform::text::trim_http_space(text.substr(0, semi)));
  if (out.type.empty()) return std::nullopt;
  text = semi == std::string_view::npos ? std::string_view{} : text.substr(semi + 1);
  // Each turn takes one parameter and the semicolon after it, so a trailing semicolon is accepted:
  // the text is then empty and the loop ends.
  while (!(text = platform::text::trim_http_space(text)).empty()) {
    std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    std::string name = platform::text::to_lower(platform::text::trim_http_space(text.substr(0, eq)));
    if (name.empty()) return std::nullopt;
    for (char c : name) {
      if (!is_token_char(c)) return std::nullopt;
    }
    text = platform::text::trim_http_space(text.substr(eq + 1));
    std::string value;
    if (!text.empty() && text.front() == '"') {
      std::size_t i = 1;
      for (; i < text.size() && text[i] != '"'; ++i) {
        // Steps over the backslash so that the character behind it is taken literally and an
        // escaped quote does not end the value.
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        value += text[i];
      }
      if (i >= text.size()) return std::nullopt;  // unterminated
      text.remove_prefix(i + 1);
    } else {
      std::size_t end = 0;
      while (end < text.size() && is_token_char(text[end])) ++end;
      // An unquoted value must have at least one character; a quoted one may be empty.
      if (end == 0) return std::nullopt;
      value = text.substr(0, end);
      text.remove_prefix(end);
    }
    text = platform::text::trim_http_space(text);
    if (!text.empty()) {
      if (text.front() != ';') return std::nullopt;
      text.remove_prefix(1);
    }
    // A repeated name refuses the whole header, so that no choice between two values is needed.
    // Names are in lower case by now, so Name and name count as the same.
    if (!out.params.emplace(std::move(name), std::move(value)).second) return std::nullopt;
  }
  return out;
}

// The body file, read in chunks. It starts with a virtual CRLF so that a delimiter at the
// very beginning looks like every later one.
class body_source {
 public:
  explicit body_source(const std::filesystem::path& path) : in_(path, std::ios::binary) {}
  bool is_open() const { return in_.is_open(); }
  bool failed() const { return failed_; }
  // The view points into the buffer: it outlives consume, but not more or ensure, which may move
  // the bytes.
  std::string_view data() const { return std::string_view(buf_).substr(pos_); }
  // n must not go beyond data(), or the next data() throws.
  void consume(std::size_t n) { pos_ += n; }

  // Appends the next chunk; false at the end of the input or on a read error.
  bool more() {
    if (done_) return false;
    // Consumed bytes are dropped only here, before a refill, which keeps the buffer from growing
    // with the file.
    if (pos_ > 0) {
      buf_.erase(0, pos_);
      pos_ = 0;
    }
    std::array<char, 64 * 1024> chunk;
    in_.read(chunk.data(), chunk.size());
    // The last chunk is usually short and sets the stream's fail bit, yet its bytes count. Only a
    // read that yields nothing ends the input.
    auto got = static_cast<std::size_t>(in_.gcount());
    if (in_.bad()) failed_ = true;
    if (got == 0) {
      done_ = true;
      return false;
    }
    buf_.append(chunk.data(), got);
    return true;
  }

  // At least n bytes available, unless the input ends first.
  bool ensure(std::size_t n) {
    // When this gives false, the bytes that are left stay available, so callers can still look at
    // a short rest.
    while (data().size() < n) {
      if (!more()) return false;
    }
    return true;
  }

 private:
  std::ifstream in_;
  std::string buf_ = "\r\n";
  std::size_t pos_ = 0;
  bool done_ = false;
  bool failed_ = false;
};

using sink = std::function<bool(std::string_view)>;  // false: stop, error already set

enum class delimiter { next_part, last_part };

constexpr std::size_t max_padding = 1024;  // blanks allowed after a boundary

// Passes everything before the next delimiter line to out and consumes that line.
std::optional<delimiter> copy_until_delimiter(body_source& src, const std::string& dashed,
                                              const sink& out, std::string& error) {
  for (;;) {
    std::string_view d = src.data();
    std::size_t at = d.find(dashed);
    if (at == std::string_view::npos) {
      // The end of the buffer may hold the start of a delimiter, so one byte less than its length
      // is held back. With a delimiter of 10 bytes and 100 buffered, 91 are passed on and 9 wait
      // for the next chunk.
      std::size_t safe = d.size() >= dashed.size() ? d.size() - dashed.size() + 1 : 0;
      if (!out(d.substr(0, safe))) return std::nullopt;
      src.consume(safe);
      if (!src.more()) {
        error = "multipart: unexpected end of body";
        return std::nullopt;
      }
      continue;
    }
    if (!out(d.substr(0, at))) return std::nullopt;
    src.consume(at);
    // i counts from the front of data(), where the delimiter now stands, so it stays right across
    // refills; the view d does not and is taken anew.
    std::size_t i = dashed.size();
    src.ensure(i + 2);
    d = src.data();
    // Whatever follows the closing delimiter is neither read nor checked.
    if (d.substr(i, 2) == "--") {
      src.consume(i + 2);
      return delimiter::last_part;
    }
    // Nothing is consumed while blanks are counted, so without the bound a long run of them would
    // pull the body into memory.
    while (i - dashed.size() <= max_padding && src.ensure(i + 1) &&
           (src.data()[i] == ' ' || src.data()[i] == '\t'))
      ++i;
    src.ensure(i + 2);
    if (src.data().substr(i, 2) == "\r\n") {
      src.consume(i + 2);
      return delimiter::next_part;
    }
    // The boundary text followed by something else is content.
    if (!out(src.data().substr(0, 1))) return std::nullopt;
    // Only the leading CR is given out as content; the search goes on from the LF, so a real
    // delimiter further on is still found.
    src.consume(1);
  }
}

struct part_head {
  std::string name;  // empty: the part is skipped
  std::optional<std::string> file_name;
  std::string content_type = "application/octet-stream";
};

// Expects src just behind a delimiter line and leaves it at the first byte of the part's content,
// past the blank line. Headers other than the two handled here are checked for form and then
// ignored.
std::optional<part_head> read_part_head(body_source& src, std::string& error) {
  part_head head;
  std::size_t bytes = 0;
  std::size_t lines = 0;
  for (;;) {
    std::size_t end;
    while ((end = src.data().find("\r\n")) == std::string_view::npos) {
      // Stops a line without an end from drawing in the whole body; the sum below bounds many
      // short lines.
      if (src.data().size() > multipart_max_header_bytes) {
        error = "multipart: part header too large";
        return std::nullopt;
      }
      if (!src.more()) {
        error = "multipart: unexpected end of body";
        return std::nullopt;
      }
    }
    std::string line(src.data().substr(0, end));
    src.consume(end + 2);
    bytes += end + 2;
    if (bytes > multipart_max_header_bytes) {
      error = "multipart: part header too large";
      return std::nullopt;
    }
    // The blank line counts towards the bytes but not towards the number of headers.
    if (line.empty()) return head;
    if (++lines > multipart_max_part_headers) {
      error = "multipart: too many part headers";
      return std::nullopt;
    }
    std::size_t colon = line.find(':');
    std::string_view raw_name = std::string_view(line).substr(0, colon);
    // Without a colon raw_name is the whole line, and the check fails before colon + 1 is used. A
    // blank before the colon or at the start of a continued line is refused too, as it is no token
    // character.
    bool name_ok = colon != std::string::npos && colon > 0;
    for (char c : raw_name) name_ok = name_ok && is_token_char(c);
    if (!name_ok) {
      error = "multipart: malformed part header";
      return std::nullopt;
    }
    std::string name = text::to_lower(raw_name);
    std::string_view value = platform::text::trim_http_space(std::string_view(line).substr(colon + 1));
    if (name == "content-type") {
      head.content_type = value;
    } else if (name == "content-disposition") {
      auto disposition = parse_media_type(value);
      if (!disposition) {
        error = "multipart: malformed Content-Disposition";
        return std::nullopt;
      }
      // The name stays empty, so the caller skips the part.
      if (disposition->type != "form-data") continue;
      auto& params = disposition->params;
      if (auto it = params.find("name"); it != params.end()) head.name = it->second;
      // An empty filename leaves file_name unset, and the part is read as a plain field.
      if (auto it = params.find("filename"); it != params.end() && !it->second.empty()) {
        std::string_view file = it->second;
        // Keeps what follows the last slash of either kind: C:\docs\a.txt becomes a.txt. With no
        // slash, npos + 1 is 0 and the whole name stays.
        head.file_name = file.substr(file.find_last_of("/\\") + 1);
      }
    }
  }
}

// Removes the spooled files unless the form was handed over.
struct spool_guard {
  std::vector<std::filesystem::path> files;
  bool keep = false;
  ~spool_guard() {
    if (keep) return;
    // With an error code remove does not throw on a file it cannot delete, and the others still
    // get their turn.
    std::error_code ignored;
    for (const auto& f : files) std::filesystem::remove(f, ignored);
  }
};

// Owns the descriptor of one spooled file. The destructor closes it on the early exits, where no
// error can be reported; the normal path calls close to learn of one.
class spool_file {
 public:
  ~spool_file() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool open(const std::filesystem::path& path, std::string& error) {
    // O_EXCL makes open fail on a name that exists, so no other file is overwritten; 0600 leaves
    // the content to this user alone.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0) error = "multipart: create " + path.string() + ": " + std::strerror(errno);
    return fd_ >= 0;
  }
  bool write(std::string_view data, std::string& error) {
    // write may take only part of the data, so the loop goes on with the rest.
    while (!data.empty()) {
      ssize_t n = ::write(fd_, data.data(), data.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = std::string("multipart: write spool file: ") + std::strerror(errno);
        return false;
      }
      data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  bool close(std::string& error) {
    int rc = ::close(fd_);
    // Cleared even when close fails, or the destructor would close the same number again, which
    // may belong to another file by then.
    fd_ = -1;
    if (rc != 0) error = std::string("multipart: close spool file: ") + std::strerror(errno);
    return rc == 0;
  }

 private:
  int fd_ = -1;
};

}  // namespace

// Keeps a reference, so body must outlive the writer. Contents are not searched for the boundary;
// its randomness is what keeps them apart.
multipart_writer::multipart_writer(std::string& body) : body_(body), boundary_(random_hex(30)) {}

void multipart_writer::begin_part(std::string_view disposition, std::string_view content_type) {
  // The CRLF before a delimiter belongs to the delimiter and not to the content before it, so the
  // first one goes without.
  body_ += first_ ? "--" : "\r\n--";
  first_ = false;
  body_ += boundary_;
  body_ += "\r\nContent-Disposition: ";
  body_ += disposition;
  body_ += "\r\n";
  if (!content_type.empty()) {
    body_ += "Content-Type: ";
    body_ += content_type;
    body_ += "\r\n";
  }
  body_ += "\r\n";
}

void multipart_writer::write_field(std::string_view name, std::string_view value) {
  begin_part("form-data; name=" + quote_param(name), {});
  body_ += value;
}

void multipart_writer::write_file(std::string_view field_name, std::string_view file_name,
                                  std::string_view content) {
  begin_part("form-data; name=" + quote_param(field_name) + "; filename=" + quote_param(file_name),
             "application/octet-stream");
  body_ += content;
}

bool multipart_writer::write_file_from(std::string_view field_name,
                                       const std::filesystem::path& path, std::string& error) {
  // The file is read completely before anything is appended, so a failure leaves the body as it
  // was.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "open " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    error = "read " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  write_file(field_name, path.filename().string(), content);
  return true;
}

void multipart_writer::close() {
  body_ += first_ ? "--" : "\r\n--";
  body_ += boundary_;
  body_ += "--\r\n";
}

std::string multipart_boundary(std::string_view content_type) {
  auto media = parse_media_type(content_type);
  // The type was put in lower case by the parser, while the boundary keeps its case. A malformed
  // header gives an empty boundary too, which read_multipart refuses.
  if (!media || media->type != "multipart/form-data") return {};
  auto it = media->params.find("boundary");
  return it == media->params.end() ? std::string{} : it->second;
}

std::optional<multipart_form> read_multipart(const std::filesystem::path& body_file,
                                             std::string_view boundary,
                                             const std::filesystem::path& spool_directory,
                                             std::string& error, std::size_t field_limit) {
  // 70 characters is the longest boundary the MIME standard allows.
  if (boundary.empty() || boundary.size() > 70) {
    error = "multipart: invalid boundary";
    return std::nullopt;
  }
  body_source src(body_file);
  if (!src.is_open()) {
    error = "multipart: open " + body_file.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  const std::string dashed = "\r\n--" + std::string(boundary);
  // A read error looks like the end of the body to the functions above, so its text replaces
  // theirs here.
  auto fail = [&]() -> std::optional<multipart_form> {
    if (src.failed()) error = "multipart: cannot read " + body_file.string();
    return std::nullopt;
  };

  multipart_form form;
  spool_guard spooled;
  std::size_t field_bytes = 0;
  auto skip = [](std::string_view) { return true; };
  auto next = copy_until_delimiter(src, dashed, skip, error);  // the preamble
  for (std::size_t parts = 0; next == delimiter::next_part; ++parts) {
    // Skipped parts count as well; the 1001st part is the one that fails.
    if (parts == multipart_max_parts) {
      error = "multipart: too many parts";
      return fail();
    }
    auto head = read_part_head(src, error);
    if (!head) return fail();
    if (head->name.empty()) {
      next = copy_until_delimiter(src, dashed, skip, error);
    } else if (!head->file_name) {
      std::string value;
      next = copy_until_delimiter(
          src, dashed,
          [&](std::string_view data) {
            // Summed over all fields and checked before the data is stored: with a limit of 10,
            // fields of 6 and 5 bytes stop at 11.
            field_bytes += data.size();
            if (field_bytes > field_limit) {
              error =
                  "multipart: form fields larger than " + std::to_string(field_limit) + " bytes";
              return false;
            }
            value += data;
            return true;
          },
          error);
      if (next) form.fields.emplace_back(std::move(head->name), std::move(value));
    } else {
      // The stored name is random and takes nothing from the client's file name, which is only
      // passed on as text.
      multipart_file file{std::move(head->name), std::move(*head->file_name),
                          std::move(head->content_type),
                          spool_directory / ("multipart-" + random_hex(16)), 0};
      spool_file out;
      if (!out.open(file.stored_at, error)) return fail();
      // Listed only once open has succeeded, so the guard removes just the files this call
      // created.
      spooled.files.push_back(file.stored_at);
      next = copy_until_delimiter(
          src, dashed,
          [&](std::string_view data) {
            file.size += data.size();
            return out.write(data, error);
          },
          error);
      // close is tried only after a complete part, so it cannot overwrite an earlier error.
      if (next && !out.close(error)) return fail();
      if (next) form.files.push_back(std::move(file));
    }
  }
  // The loop also ends when next is empty; only the closing delimiter makes the form complete.
  if (!next) return fail();
  // From here on the caller owns the spooled files and has to remove them.
  spooled.keep = true;
  return form;
}

}  // namespace platform::http
