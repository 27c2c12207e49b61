// The call context handed to every call to the provider.
#pragma once

#include "platform/http/client.hpp"

namespace platform::oidc {

// Names the HTTP client that provider calls go through. It carries no deadline, no
// cancellation and no values.
struct context {
  http::client* client = &http::default_client();
};

}  // namespace platform::oidc
