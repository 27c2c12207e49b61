/*
 * Parses lists of addresses and CIDR networks and tests addresses against them. Both sides are
 * brought to 16 bytes, with IPv4 in its mapped form, and prefixes are counted in those 128 bits,
 * so a single bitwise comparison serves both families.
 */
#include "platform/ops/networks.hpp"

#include <charconv>

namespace platform::ops {

namespace {

namespace ip = boost::asio::ip;

// IPv4 addresses compare as IPv4-mapped IPv6 ones, so that one list serves both families.
std::array<unsigned char, 16> mapped_bytes(const ip::address& a) {
  if (a.is_v6()) return a.to_v6().to_bytes();
  return ip::make_address_v6(ip::v4_mapped, a.to_v4()).to_bytes();
}

std::optional<network> parse_one(std::string_view entry) {
  const auto slash = entry.find('/');
  boost::system::error_code ec;
  const auto address = ip::make_address(std::string(entry.substr(0, slash)), ec);
  if (ec) return std::nullopt;
  const unsigned family_bits = address.is_v4() ? 32 : 128;
  // An entry without a slash keeps the full width and so matches one address only.
  unsigned bits = family_bits;
  if (slash != std::string_view::npos) {
    const auto digits = entry.substr(slash + 1);
    const auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), bits);
    // The digits must fill the rest of the entry and fit the family: "/8x", "/" and an IPv4 "/33"
    // are refused.
    if (digits.empty() || err != std::errc{} || end != digits.data() + digits.size() ||
        bits > family_bits)
      return std::nullopt;
  }
  // An IPv4 prefix moves past the 96 leading bits of the mapped form: /8 becomes 104, and /0
  // becomes 96, which still matches IPv4 addresses only.
  return network{mapped_bytes(address), bits + (128 - family_bits)};
}

bool matches(const network& n, const std::array<unsigned char, 16>& bytes) {
  unsigned left = n.prefix;
  for (std::size_t i = 0; i < bytes.size() && left > 0; ++i) {
    const unsigned take = left >= 8 ? 8 : left;
    const auto mask = static_cast<unsigned char>(0xFF << (8 - take));
    if ((bytes[i] & mask) != (n.bytes[i] & mask)) return false;
    left -= take;
  }
  return true;
}

}  // namespace

std::optional<std::vector<network>> parse_networks(std::string_view text, std::string& error) {
  std::vector<network> out;
  while (!text.empty()) {
    const auto start = text.find_first_not_of(", \t");
    // Only separators were left. An empty or blank text thus gives an empty list, not an error.
    if (start == std::string_view::npos) break;
    text.remove_prefix(start);
    const auto entry = text.substr(0, text.find_first_of(", \t"));
    text.remove_prefix(entry.size());
    auto parsed = parse_one(entry);
    if (!parsed) {
      // Built piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "literal" + string here.
      error.clear();
      error.push_back('"');
      error.append(entry).append("\" is not an address or a network such as 10.0.0.0/8");
      return std::nullopt;
    }
    out.push_back(*parsed);
  }
  return out;
}

bool contains(const std::vector<network>& networks, const ip::address& address) {
  const auto bytes = mapped_bytes(address);
  for (const auto& n : networks) {
    if (matches(n, bytes)) return true;
  }
  return false;
}

}  // namespace platform::ops
