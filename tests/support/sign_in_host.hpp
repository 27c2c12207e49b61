// The loopback address of this test program's sign-in provider. The portal's sign-in settings
// take any host, and all of 127.0.0.0/8 is loopback, so each program that runs a provider gets
// an address of its own: ./scripts/run (127.0.0.1:5556) and other test runs never collide
// with it.
#pragma once

#include <string>
#include <string_view>

namespace test_support {

// Where the portal looks for its provider: port 5556 of the issuer host.
inline constexpr unsigned short sign_in_port = 5556;

// Chosen at random in 127.0.0.0/8 on first use, never 127.0.0.1, where sign_in_port was free
// to bind; the same for the rest of the process. Throws after a bounded number of tries. Port
// 8080 of it is only named in the callback URL (the tests take the callback to their
// in-process portal), so whoever listens there does not matter.
const std::string& sign_in_host();

// http://<host>:5556/dex, the issuer the portal makes of its issuer host.
std::string issuer_url(std::string_view host = sign_in_host());
// http://<host>:8080/oidc-callback, the callback the portal makes of its redirect host.
std::string callback_url(std::string_view host = sign_in_host());

}  // namespace test_support
