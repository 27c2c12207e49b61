// The portal assembled in-process as main.cpp assembles it (routes, template functions,
// sessions, favicon, listings, /static and /swagger), once for the whole test program, its
// catalog client pointed at a scripted catalog. It runs in a temporary directory holding
// static/, swagger/, favicon.ico and, outside every mapping, secret.txt. Two settings differ
// from the defaults: a 1 s header timeout, so slow senders are cut off quickly, and a 4 MiB
// header limit, so a 1 MiB search word gets through to the catalog.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/in_process_portal.hpp"
#include "tests/support/scripted_catalog.hpp"

namespace bad_input_test {

constexpr std::size_t kHeaderLimit = 4 * 1024 * 1024;
constexpr const char* kSecret = "top secret";  // secret.txt's content

test_support::in_process_portal& Portal();
test_support::scripted_catalog& Catalog();
const std::filesystem::path& PortalDir();
// What graph.xml in the portal's working directory holds; empty when there is none.
std::string SavedGraph();

}  // namespace bad_input_test
