// Media-type sniffing of request bodies after the WHATWG MIME Sniffing Standard: the HTML and
// XML patterns after leading white space, then exact and masked byte signatures, then text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "api-client/zu-catalog/body.hpp"
#include "platform/text/ascii.hpp"

namespace swagger {

namespace {

using namespace std::string_view_literals;

// Only the first 512 bytes count: a zero byte at offset 600 of an otherwise plain text leaves the
// answer at text/plain.
constexpr std::size_t sniff_length = 512;

bool is_ws(unsigned char c) {
  return c == '\t' || c == '\n' || c == '\x0c' || c == '\r' || c == ' ';
}

// Bytes that never occur in text.
bool is_binary(unsigned char c) {
  // The gaps in these ranges are deliberate: tab, line feed, form feed and carriage return are
  // white space, and 0x1b (escape) passes as text. Bytes from 0x20 up pass too, so UTF-8 letters
  // do not make a body binary.
  return c <= 0x08 || c == 0x0b || (c >= 0x0e && c <= 0x1a) || (c >= 0x1c && c <= 0x1f);
}

// An HTML tag name, compared without letter case, followed by a space or ">".
bool html_tag(std::string_view data, std::string_view tag) {
  // The size test leaves room for the byte after the tag, so data[tag.size()] stays in range. That
  // byte also keeps short tags from claiming longer names: "<b>" matches "<B", while "<body>" does
  // not and is left to "<BODY".
  if (data.size() < tag.size() + 1 || !platform::text::istarts_with(data, tag)) return false;
  const char end = data[tag.size()];
  return end == ' ' || end == '>';
}

// The mask must be at least as long as the pattern, since both are read at the same index. Only
// the data is masked, so a pattern byte may set no bit that its mask clears, or it can never
// match. Where the mask is 0x00 the pattern must be 0x00, and any data byte fits.
bool masked(std::string_view data, std::string_view pattern, std::string_view mask) {
  if (data.size() < pattern.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if ((static_cast<unsigned char>(data[i]) & static_cast<unsigned char>(mask[i])) !=
        static_cast<unsigned char>(pattern[i]))
      return false;
  }
  return true;
}

bool is_mp4(std::string_view data) {
  // Twelve bytes hold the box size, "ftyp" and the first brand, so the fixed reads below stay in
  // range.
  if (data.size() < 12) return false;
  const auto byte = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(data[i]));
  };
  // The size is big-endian: 00 00 00 18 is 24. Each byte is widened without sign first, so one
  // above 0x7f cannot spill into the others.
  const std::uint32_t box_size = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
  // The whole box must lie within the data given, which the caller has already cut to the sniffing
  // length. With the size also a multiple of 4, every three-byte read in the loop ends inside the
  // box. A size of 0 passes here, but the loop then never runs and the answer is false.
  if (data.size() < box_size || box_size % 4 != 0) return false;
  if (data.substr(4, 4) != "ftyp") return false;
  // For a box of 24 bytes this compares the brands at 8, 16 and 20.
  for (std::size_t at = 8; at < box_size; at += 4) {
    if (at == 12) continue;  // the minor version
    if (data.substr(at, 3) == "mp4") return true;
  }
  return false;
}

struct signature {
  std::string_view pattern;
  std::string_view mask;  // empty: exact comparison
  std::string_view type;
};

// Order does not matter here, as every tag leads to the same type.
constexpr std::string_view html_tags[] = {"<!DOCTYPE HTML",
                                          "<HTML",
                                          "<HEAD",
                                          "<SCRIPT",
                                          "<IFRAME",
                                          "<H1",
                                          "<DIV",
                                          "<FONT",
                                          "<TABLE",
                                          "<A",
                                          "<STYLE",
                                          "<TITLE",
                                          "<B",
                                          "<BODY",
                                          "<BR",
                                          "<P",
                                          "<!--"};

// The sv suffix keeps zero bytes in the length. As a plain C string "\x00\x00\x01\x00" would be
// empty, and an empty pattern without a mask matches every body. Literals such as "AIFF" stand
// apart because a hex escape would otherwise swallow the leading A as one more digit.
const signature signatures[] = {
    {"%PDF-"sv, ""sv, "application/pdf"sv},
    {"%!PS-Adobe-"sv, ""sv, "application/postscript"sv},
    {"\xFE\xFF\x00\x00"sv, "\xFF\xFF\x00\x00"sv, "text/plain; charset=utf-16be"sv},
    {"\xFF\xFE\x00\x00"sv, "\xFF\xFF\x00\x00"sv, "text/plain; charset=utf-16le"sv},
    {"\xEF\xBB\xBF"sv, ""sv, "text/plain; charset=utf-8"sv},
    {"\x00\x00\x01\x00"sv, ""sv, "image/x-icon"sv},
    {"\x00\x00\x02\x00"sv, ""sv, "image/x-icon"sv},
    {"BM"sv, ""sv, "image/bmp"sv},
    {"GIF87a"sv, ""sv, "image/gif"sv},
    {"GIF89a"sv, ""sv, "image/gif"sv},
    {"RIFF\x00\x00\x00\x00WEBPVP"sv, "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF\xFF\xFF"sv,
     "image/webp"sv},
    {"\x89PNG\x0D\x0A\x1A\x0A"sv, ""sv, "image/png"sv},
    {"\xFF\xD8\xFF"sv, ""sv, "image/jpeg"sv},
    {"FORM\x00\x00\x00\x00"
     "AIFF"sv,
     "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF"sv, "audio/aiff"sv},
    {"ID3"sv, ""sv, "audio/mpeg"sv},
    {"OggS\x00"sv, ""sv, "application/ogg"sv},
    {"MThd\x00\x00\x00\x06"sv, ""sv, "audio/midi"sv},
    {"RIFF\x00\x00\x00\x00"
     "AVI "sv,
     "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF"sv, "video/avi"sv},
    {"RIFF\x00\x00\x00\x00WAVE"sv, "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF"sv,
     "audio/wave"sv},
};

// After the MP4 test, which lies between these groups.
const signature later_signatures[] = {
    {"\x1A\x45\xDF\xA3"sv, ""sv, "video/webm"sv},
    // 34 bytes of anything, then "LP".
    {"\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
     "\x00"
     "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00LP"sv,
     "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
     "\x00"
     "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xFF\xFF"sv,
     "application/vnd.ms-fontobject"sv},
    {"\x00\x01\x00\x00"sv, ""sv, "font/ttf"sv},
    {"OTTO"sv, ""sv, "font/otf"sv},
    {"ttcf"sv, ""sv, "font/collection"sv},
    {"wOFF"sv, ""sv, "font/woff"sv},
    {"wOF2"sv, ""sv, "font/woff2"sv},
    {"\x1F\x8B\x08"sv, ""sv, "application/x-gzip"sv},
    {"PK\x03\x04"sv, ""sv, "application/zip"sv},
    {"Rar!\x1A\x07\x00"sv, ""sv, "application/x-rar-compressed"sv},
    {"Rar!\x1A\x07\x01\x00"sv, ""sv, "application/x-rar-compressed"sv},
    {"\x00\x61\x73\x6D"sv, ""sv, "application/wasm"sv},
};

// Emptiness alone selects the exact comparison; a mask made of zero bytes is not empty and still
// goes through masked().
bool matches(std::string_view data, const signature& sig) {
  return sig.mask.empty() ? data.starts_with(sig.pattern) : masked(data, sig.pattern, sig.mask);
}

}  // namespace

// The first test that succeeds decides, so moving a group changes the answer for bodies that fit
// two of them. Empty input fails every test and ends as text/plain.
std::string sniffContentType(std::string_view data) {
  data = data.substr(0, sniff_length);
  std::size_t first = 0;
  while (first < data.size() && is_ws(data[first])) ++first;
  // Only the HTML and XML tests skip leading white space. The signatures are compared from the
  // very first byte, so " %PDF-" with a space in front is not taken for a PDF.
  const std::string_view content = data.substr(first);

  for (std::string_view tag : html_tags) {
    if (html_tag(content, tag)) return "text/html; charset=utf-8";
  }
  if (content.starts_with("<?xml")) return "text/xml; charset=utf-8";
  for (const signature& sig : signatures) {
    if (matches(data, sig)) return std::string(sig.type);
  }
  if (is_mp4(data)) return "video/mp4";
  for (const signature& sig : later_signatures) {
    if (matches(data, sig)) return std::string(sig.type);
  }
  // Scanning content instead of data misses nothing, because the skipped bytes are white space and
  // none of those is binary.
  for (unsigned char c : content) {
    if (is_binary(c)) return "application/octet-stream";
  }
  return "text/plain; charset=utf-8";
}

}  // namespace swagger
