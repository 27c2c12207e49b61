/*
 * Seals a short value into URL-safe text and opens it again. Both directions build their cipher
 * through start, which derives a key from the server key and the purpose, so the two calls must be
 * given the same pair. The sealed bytes are the nonce, then the encrypted expiry and value, then
 * the tag; unseal cuts them apart by the same fixed sizes. Failures while sealing throw, while
 * unseal answers nullopt for text that is malformed, altered or expired.
 */
#include "platform/web/sealed_value.hpp"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/text/base64.hpp"

namespace platform::web {

namespace {

// Sizes in bytes. Sealing an empty value gives 12 + 8 + 16 = 36 bytes before base64url, the least
// unseal accepts.
constexpr std::size_t kNonce = 12, kTag = 16, kExpiry = 8;

const unsigned char* in(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// The cipher's key for one purpose: HMAC-SHA256 of the purpose under the server key.
std::array<unsigned char, 32> purpose_key(std::string_view key, std::string_view purpose) {
  std::array<unsigned char, 32> out{};
  unsigned int length = 0;
  if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), in(purpose), purpose.size(),
            out.data(), &length) ||
      length != out.size()) {
    throw std::runtime_error("HMAC-SHA256 failed");
  }
  return out;
}

using cipher_context = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// A context for AES-256-GCM in the direction asked, with the key, nonce and the purpose as
// associated data; null when OpenSSL refuses.
cipher_context start(bool encrypt, std::string_view key, std::string_view purpose,
                     const unsigned char* nonce) {
  cipher_context ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  const auto k = purpose_key(key, purpose);
  int ignored = 0;
  // The update with a null output feeds associated data only. It has to come before the caller's
  // update with the payload, and both directions must feed the same bytes or the tag check fails.
  if (!ctx ||
      EVP_CipherInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, k.data(), nonce, encrypt ? 1 : 0) !=
          1 ||
      EVP_CipherUpdate(ctx.get(), nullptr, &ignored, in(purpose),
                       static_cast<int>(purpose.size())) != 1)
    return {nullptr, EVP_CIPHER_CTX_free};
  return ctx;
}

// Cuts off fractions of a second, so an expiry of 1000.9 is sealed as 1000.
std::int64_t seconds_of(wall_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

}  // namespace

std::string seal(std::string_view key, std::string_view purpose, std::string_view value,
                 wall_clock::time_point expires) {
  std::string plain(kExpiry, '\0');
  const auto expiry = static_cast<std::uint64_t>(seconds_of(expires));
  // Big-endian: i = 0 stores the top byte (shift 56) and i = 7 the lowest (shift 0). unseal reads
  // them back in this order.
  for (std::size_t i = 0; i < kExpiry; ++i) plain[i] = static_cast<char>(expiry >> (56 - 8 * i));
  plain.append(value);

  // GCM ciphertext is as long as its plaintext, so the tag starts at kNonce + plain.size().
  std::vector<unsigned char> out(kNonce + plain.size() + kTag);
  if (RAND_bytes(out.data(), kNonce) != 1)
    throw std::runtime_error("the secure random source failed");
  auto ctx = start(true, key, purpose, out.data());
  int written = 0, last = 0;
  if (!ctx ||
      EVP_CipherUpdate(ctx.get(), out.data() + kNonce, &written, in(plain),
                       static_cast<int>(plain.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), out.data() + kNonce + written, &last) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTag,
                          out.data() + kNonce + plain.size()) != 1)
    throw std::runtime_error("AES-256-GCM sealing failed");
  return text::base64url_encode(
      std::string_view(reinterpret_cast<const char*>(out.data()), out.size()));
}

std::optional<std::string> unseal(std::string_view key, std::string_view purpose,
                                  std::string_view sealed, wall_clock::time_point now) {
  const auto raw = text::base64url_decode(sealed);
  // Without this check the subtraction below could wrap around, and plain could be shorter than
  // the eight expiry bytes read from it.
  if (!raw || raw->size() < kNonce + kExpiry + kTag) return std::nullopt;
  const std::size_t length = raw->size() - kNonce - kTag;
  auto ctx = start(false, key, purpose, in(*raw));
  std::string plain(length, '\0');
  int written = 0, last = 0;
  // The tag is checked by the final step; nothing decrypted is used before it passes.
  std::array<unsigned char, kTag> tag{};
  // Copied out because raw is const and the control call takes a pointer to non-const.
  std::copy_n(in(*raw) + kNonce + length, kTag, tag.begin());
  if (!ctx ||
      EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &written,
                       in(*raw) + kNonce, static_cast<int>(length)) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTag, tag.data()) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + written,
                         &last) != 1)
    return std::nullopt;
  std::uint64_t expires = 0;
  for (std::size_t i = 0; i < kExpiry; ++i)
    expires = (expires << 8) | static_cast<unsigned char>(plain[i]);
  // The expiry second itself is already too late: a value sealed until 1000 opens at 999 and is
  // refused at 1000.
  if (seconds_of(now) >= static_cast<std::int64_t>(expires)) return std::nullopt;
  return plain.substr(kExpiry);
}

}  // namespace platform::web
