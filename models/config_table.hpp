// The portal's keys in its layered sources (the environment, ./search.json and
// /etc/zu/search.json), one row each: the field a key sets, its default and its documentation.
// loadConfig reads the sources through it, and the configuration document is written from it.
#pragma once

#include "models/config.hpp"
#include "platform/conf/setting_table.hpp"

namespace models {

// Where the layered keys go: the catalog's settings and the pages' and sign-in's.
struct ConfigTargets {
  Config& Catalog;
  PortalSettings& Site;
};

const platform::conf::setting_table<ConfigTargets>& ConfigTable();

}  // namespace models
