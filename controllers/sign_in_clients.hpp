// The sign-in clients of the portal: made when a sign-in starts, used by its callback and the
// sign-out, replaced while other requests read them.
#pragma once

#include <memory>

#include "platform/memo/replaceable.hpp"
#include "platform/oidc/discovery.hpp"
#include "platform/oidc/oauth2.hpp"
#include "platform/oidc/verifier.hpp"

namespace controllers {

// The sign-in client objects. Connect replaces them as one unit and Callback takes all three
// from one unit, so a reader never sees half a replacement. The discovered provider comes
// with them for the callback's issuer check and the sign-out.
struct SignInClients {
  std::shared_ptr<const platform::oidc::context> ctx;
  std::shared_ptr<const platform::oidc::oauth2_config> oauth2Config;
  std::shared_ptr<const platform::oidc::id_token_verifier> idTokenVerifier;
  std::shared_ptr<const platform::oidc::provider> provider;
};

// The current set; never null: an empty set until the first sign-in starts.
class CurrentClients : public platform::memo::replaceable<SignInClients> {
 public:
  CurrentClients() : replaceable(std::make_shared<const SignInClients>()) {}
};

}  // namespace controllers
