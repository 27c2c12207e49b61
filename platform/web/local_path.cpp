/*
 * Judges a redirect target byte by byte and prepares one for a header; neither function decodes
 * the target.
 */
#include "platform/web/local_path.hpp"

#include "platform/text/ascii.hpp"

namespace platform::web {

namespace {

bool escapes_a_slash(std::string_view path) {
  for (std::size_t at = path.find('%'); at != std::string_view::npos; at = path.find('%', at + 1)) {
    // "/a%2Fb" yields "2f" and is caught, while "/a%252Fb" yields "25" and passes. A "%" at the
    // very end yields an empty code, which is no match.
    const std::string code = text::to_lower(path.substr(at + 1, 2));
    if (code == "2f" || code == "5c") return true;
  }
  return false;
}

}  // namespace

bool is_local_path(std::string_view target) {
  if (target.empty() || target.front() != '/') return false;
  if (target.size() > 1 && (target[1] == '/' || target[1] == '\\')) return false;
  for (const char c : target) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f || c == '\\') return false;
  }
  // Only the path is searched, so "/login?next=%2Fhome" is accepted.
  return !escapes_a_slash(target.substr(0, target.find_first_of("?#")));
}

std::string location_escape(std::string_view target) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : target) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 0x20 && byte < 0x7f) {
      // "%" is itself visible ASCII and passes unchanged, so escapes already present are not
      // doubled; a space becomes "%20".
      out += c;
    } else {
      out += '%';
      out += hex[byte >> 4];
      out += hex[byte & 0xf];
    }
  }
  return out;
}

}  // namespace platform::web
