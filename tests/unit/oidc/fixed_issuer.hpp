// The issuer that these tests' fixed documents and tokens name.
#pragma once

#include <string>

namespace oidc_unit {

inline const std::string issuer = "http://127.0.0.1:5556/dex";

}  // namespace oidc_unit
