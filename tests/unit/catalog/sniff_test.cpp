/*
 * Runs literal byte strings through sniffContentType and compares the media type it answers. One
 * table covers leading signatures and markup, and a second test covers how far into the data the
 * sniffing looks. The two tests share no state, and a row's outcome does not depend on its
 * neighbours.
 */
#include <gtest/gtest.h>

#include <string>

#include "api-client/zu-catalog/body.hpp"

namespace swagger {
namespace {

using namespace std::string_literals;

// A tag counts only when a byte that ends its name follows it, as in "<p>" and "<br "; case and
// leading blanks do not matter. Data matching no signature is judged by its bytes: the control
// byte \x1B still passes as text, while \x01 and \x1C make it binary.
TEST(Sniff, FindsTheMediaTypeOfBytes) {
  const struct {
    // A std::string keeps the full length of rows holding NUL bytes. Such rows need the s suffix,
    // because a plain literal would be cut at its first NUL.
    std::string data;
    const char* type;
  } cases[] = {
      {"", "text/plain; charset=utf-8"},
      {"plain words\r\n", "text/plain; charset=utf-8"},
      {"\t <!DOCTYPE html><html>", "text/html; charset=utf-8"},
      {"<HtMl><body>", "text/html; charset=utf-8"},
      {"<p>", "text/html; charset=utf-8"},
      {"<br ", "text/html; charset=utf-8"},
      {"<!-- note -->", "text/html; charset=utf-8"},
      {"<pre>", "text/plain; charset=utf-8"},  // not a listed tag
      {"<html", "text/plain; charset=utf-8"},  // no byte after the name
      {" <?xml version=\"1.0\"?>", "text/xml; charset=utf-8"},
      {"%PDF-1.7", "application/pdf"},
      {"%!PS-Adobe-3.0", "application/postscript"},
      {"\xFE\xFF\x00\x41"s, "text/plain; charset=utf-16be"},
      {"\xFF\xFE\x41\x00"s, "text/plain; charset=utf-16le"},
      {"\xEF\xBB\xBFtext", "text/plain; charset=utf-8"},
      {"\x00\x00\x01\x00"s, "image/x-icon"},
      {"BM....", "image/bmp"},
      {"GIF89a", "image/gif"},
      {"GIF87a", "image/gif"},
      {"RIFF\x10\x20\x30\x40WEBPVP8 ", "image/webp"},
      {"\x89PNG\r\n\x1A\n", "image/png"},
      {"\xFF\xD8\xFF\xE0", "image/jpeg"},
      {"FORM\0\0\0\0AIFF"s, "audio/aiff"},
      {"ID3\x03", "audio/mpeg"},
      {"OggS\x00\x02"s, "application/ogg"},
      {"MThd\x00\x00\x00\x06\x00\x01"s, "audio/midi"},
      {"RIFF\0\0\0\0AVI LIST"s, "video/avi"},
      {"RIFF\0\0\0\0WAVEfmt "s, "audio/wave"},
      {"\x00\x00\x00\x18"
       "ftypmp42\x00\x00\x00\x00"
       "isommp42"s,
       "video/mp4"},
      {"\x00\x00\x00\x14"
       "ftypisom\x00\x00\x02\x00"
       "mp41"s,
       "video/mp4"},
      {"\x1A\x45\xDF\xA3", "video/webm"},
      {std::string(34, 'x') + "LP", "application/vnd.ms-fontobject"},
      {"\x00\x01\x00\x00"s, "font/ttf"},
      {"OTTO", "font/otf"},
      {"ttcf", "font/collection"},
      {"wOFF", "font/woff"},
      {"wOF2", "font/woff2"},
      {"\x1F\x8B\x08", "application/x-gzip"},
      {"PK\x03\x04", "application/zip"},
      {"Rar!\x1A\x07\x00"s, "application/x-rar-compressed"},
      {"Rar!\x1A\x07\x01\x00"s, "application/x-rar-compressed"},
      {"\x00"
       "asm\x01\x00\x00\x00"s,
       "application/wasm"},
      {"\x01\x02\x03", "application/octet-stream"},
      {"escape \x1B is text", "text/plain; charset=utf-8"},
      {"but \x1C is not", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(sniffContentType(c.data), c.type) << c.data;
}

TEST(Sniff, LooksAtTheFirst512BytesOnly) {
  // After 512 letters the \x01 has index 512, just past the bytes looked at. After 511 it has
  // index 511, the last one that counts, and the answer turns binary.
  EXPECT_EQ(sniffContentType(std::string(512, 'a') + "\x01"), "text/plain; charset=utf-8");
  EXPECT_EQ(sniffContentType(std::string(511, 'a') + "\x01"), "application/octet-stream");
}

}  // namespace
}  // namespace swagger
