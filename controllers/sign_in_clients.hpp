// The sign-in clients of the portal: made when a sign-in starts, used by its callback and the
// sign-out, replaced while other requests read them.
#pragma once

#include <memory>
#include <mutex>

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

// The current set behind a mutex held only to copy or swap the pointer (the replaced set is
// released after the lock). libstdc++ 12's std::atomic<std::shared_ptr> guards the pointer
// with a lock bit that ThreadSanitizer cannot follow; a mutex every tool can check.
class CurrentClients {
 public:
  std::shared_ptr<const SignInClients> load() const {
    std::lock_guard lock(mutex_);
    return clients_;
  }
  void store(std::shared_ptr<const SignInClients> replacement) {
    std::lock_guard lock(mutex_);
    clients_.swap(replacement);
  }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const SignInClients> clients_ = std::make_shared<const SignInClients>();
};

}  // namespace controllers
