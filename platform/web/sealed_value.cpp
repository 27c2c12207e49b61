/*
 * Seals a value with its expiry under a keyed MAC and opens it again. Both directions compute the
 * MAC through the same helper, and opening checks it before reading the expiry or the value.
 */
#include "platform/web/sealed_value.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <charconv>
#include <stdexcept>

#include "platform/text/base64.hpp"

namespace platform::web {

namespace {

std::string mac(std::string_view key, std::string_view purpose, std::string_view sealed_part) {
  std::string input(purpose);
  // The zero byte marks where the purpose ends, so "ab" with "c" and "a" with "bc" give different
  // MACs. A purpose must hold no zero byte itself.
  input += '\0';
  input += sealed_part;
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
            reinterpret_cast<const unsigned char*>(input.data()), input.size(), out, &length)) {
    throw std::runtime_error("HMAC-SHA256 failed");
  }
  return text::base64url_encode(std::string_view(reinterpret_cast<const char*>(out), length));
}

std::int64_t seconds_of(wall_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

}  // namespace

std::string seal(std::string_view key, std::string_view purpose, std::string_view value,
                 wall_clock::time_point expires) {
  // The value "hi" expiring at second 1000 gives "aGk.1000", and the MAC covers exactly that text.
  std::string sealed = text::base64url_encode(value) + "." + std::to_string(seconds_of(expires));
  return sealed + "." + mac(key, purpose, sealed);
}

std::optional<std::string> unseal(std::string_view key, std::string_view purpose,
                                  std::string_view sealed, wall_clock::time_point now) {
  const auto last_dot = sealed.rfind('.');
  if (last_dot == std::string_view::npos) return std::nullopt;
  const std::string_view covered = sealed.substr(0, last_dot);
  const std::string expected = mac(key, purpose, covered);
  const std::string_view given = sealed.substr(last_dot + 1);
  // The comparison reads equally many bytes from both sides, so lengths are checked first.
  // CRYPTO_memcmp takes the same time wherever the bytes differ.
  if (given.size() != expected.size() ||
      CRYPTO_memcmp(given.data(), expected.data(), given.size()) != 0) {
    return std::nullopt;
  }
  const auto dot = covered.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view expiry = covered.substr(dot + 1);
  std::int64_t expires = 0;
  auto [end, ec] = std::from_chars(expiry.data(), expiry.data() + expiry.size(), expires);
  // The number must fill the whole field, so "10x" is refused.
  if (ec != std::errc{} || end != expiry.data() + expiry.size()) return std::nullopt;
  // The expiry second itself is too late: 1000 is accepted at 999 and refused at 1000.
  if (seconds_of(now) >= expires) return std::nullopt;
  return text::base64url_decode(covered.substr(0, dot));
}

}  // namespace platform::web
