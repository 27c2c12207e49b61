// A sign-in provider that the tests steer: discovery, key set and token endpoint on
// sign_in_host():5556 under /dex, answering however a test asks, and recording how it was
// called. It accepts the client "zunova-search" with the callback callback_url().
#pragma once

#include "tests/support/jose_test_keys.hpp"
#include "tests/support/sign_in_host.hpp"

#include <boost/json/object.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::http {
class server;
}

namespace test_support {

struct provider_behaviour {
  std::string issuer = issuer_url();  // what discovery names as the issuer
  unsigned discovery_status = 200;
  std::string token_path = "/dex/token";
  bool accept_basic = true;  // client credentials as HTTP Basic
  bool accept_form = true;   // client credentials in the form body
  bool check_pkce = true;    // a code bound to a challenge needs its verifier
  std::string end_session_path = "/dex/session/end";  // advertised; empty: not advertised
};

// The key a provider publishes and an impostor of the same id. Making RSA keys takes a while,
// so a test suite makes one pair for all the providers it starts.
struct provider_keys {
  test_key published = rsa_key("fake-1");
  test_key impostor = rsa_key("fake-1");
};

class fake_provider {
 public:
  fake_provider(std::string client_secret, provider_keys keys);
  ~fake_provider();

  void behave(provider_behaviour b);
  // The token endpoint answers this code with this JSON object (status 200); with a PKCE
  // challenge, only to the exchange that sends its verifier.
  void issue(const std::string& code, boost::json::object response, std::string challenge = {});

  const test_key& key() const { return keys_.published; }
  // An RS256 ID token signed with the published key, or with another key of the same id.
  std::string id_token(const boost::json::object& claims, bool forged = false) const;

  std::vector<std::string> token_requests() const;  // "basic" or "form", in order
  std::vector<std::string> code_verifiers() const;  // as the exchanges sent them, in order
  int key_fetches() const;

 private:
  struct impl;
  std::unique_ptr<impl> impl_;
  provider_keys keys_;
};

// Claims of a valid ID token for the portal's client; `email` empty leaves the claim out.
boost::json::object valid_claims(const std::string& email);

}  // namespace test_support
