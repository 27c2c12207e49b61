// The keys of conf/app.conf, one row each: what a key sets in the web server's settings, its
// default and its documentation. load_settings reads the file through it, and the example file
// and the configuration document are written from it.
#pragma once

#include "platform/conf/setting_table.hpp"
#include "platform/web/application.hpp"

namespace platform::web {

// What conf/app.conf sets: the settings, and the Redis store's options, which count only once
// session_store names Redis, whatever the order of the keys.
struct settings_file {
  settings values;
  bool redis_chosen = false;
  redis_session_options redis;
};

const conf::setting_table<settings_file>& settings_table();

}  // namespace platform::web
