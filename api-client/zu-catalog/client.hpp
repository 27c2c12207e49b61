// The catalog service client (namespace swagger): configuration, request builder, sending,
// decoding, and the process-wide client ZUCatalogAPI.
#pragma once

namespace swagger {

// Builds the shared client from the configuration and stores it in ZUCatalogAPI.
void CreateZUCatalogAPI();

}  // namespace swagger
