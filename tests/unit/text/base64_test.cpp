// Base64 in both alphabets: the RFC 4648 vectors, every byte value, and long inputs.
#include "platform/text/base64.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <string>
#include <utility>

namespace {

using namespace std::string_literals;
namespace text = platform::text;

TEST(text_base64, the_rfc_vectors_and_credentials) {
  const std::pair<std::string, std::string> standard[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"zunova-search:s3cr%C3%A9t", "enVub3ZhLXNlYXJjaDpzM2NyJUMzJUE5dA=="},
      {"\xfb\xff\xbf", "+/+/"},  // the two letters the alphabets differ in
      {"\0\0"s, "AAA="},
  };
  for (const auto& [in, out] : standard) EXPECT_EQ(text::base64_encode(in), out) << in;
  EXPECT_EQ(text::base64url_encode(""), "");
  EXPECT_EQ(text::base64url_encode("f"), "Zg");
  EXPECT_EQ(text::base64url_encode("fo"), "Zm8");
  EXPECT_EQ(text::base64url_encode("foobar"), "Zm9vYmFy");
  EXPECT_EQ(text::base64url_encode("\xfb\xff\xbf"), "-_-_");
}

std::string decoded(const std::string& encoded) {
  std::string out(encoded.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(encoded.data()),
                                static_cast<int>(encoded.size()));
  if (n < 0) return "not base64";
  // EVP_DecodeBlock keeps the zero bytes the padding stands for.
  const auto padding = encoded.size() - encoded.find_last_not_of('=') - 1;
  out.resize(static_cast<std::size_t>(n) - padding);
  return out;
}

// Inputs of every byte value and of lengths around the encoder's internal pieces (3 MiB) come
// back whole.
TEST(text_base64, long_inputs_of_every_byte_decode_to_themselves) {
  for (const std::size_t size : {255u, 256u, 257u, 3u * 1024 * 1024 - 1, 3u * 1024 * 1024,
                                 3u * 1024 * 1024 + 1, 6u * 1024 * 1024 + 2}) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 256) % 256);
    const auto encoded = text::base64_encode(bytes);
    ASSERT_EQ(encoded.size(), 4 * ((size + 2) / 3)) << size;
    EXPECT_TRUE(decoded(encoded) == bytes) << size;
    // The URL-safe form is the standard one with two letters swapped and no padding.
    auto url = text::base64url_encode(bytes);
    ASSERT_EQ(url.find_first_of("+/="), std::string::npos) << size;
    std::replace(url.begin(), url.end(), '-', '+');
    std::replace(url.begin(), url.end(), '_', '/');
    url.resize(encoded.size(), '=');
    EXPECT_TRUE(url == encoded) << size;
  }
}

// The URL-safe decoder takes back what the encoder makes and nothing else.
TEST(text_base64, url_safe_decoding_accepts_one_spelling_only) {
  for (const std::string& bytes : {std::string(), std::string("f"), std::string("fo"),
                                   std::string("foo"), std::string("\xfb\xff\xbf\x00", 4)}) {
    EXPECT_EQ(text::base64url_decode(text::base64url_encode(bytes)), bytes);
  }
  for (const char* bad : {"Zg==", "Z", "Zh", "Zm9", "Zm+v", "Zm/v", "Zm v", "Zm9vY"}) {
    EXPECT_EQ(text::base64url_decode(bad), std::nullopt) << bad;
  }
}

}  // namespace
