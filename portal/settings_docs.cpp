/*
 * Renders the two setting tables as text: an example settings file with a fixed heading, and a
 * document whose two tables are written anew between their marker lines.
 */
#include "portal/settings_docs.hpp"

#include "models/config_table.hpp"
#include "platform/conf/setting_docs.hpp"
#include "platform/web/settings_table.hpp"

namespace portal {

std::string AppConfExample() {
  return "# The web server's own settings file, conf/app.conf, with every key at its default.\n"
         "# Copy it to conf/app.conf (under the working directory, or beside the executable)\n"
         "# and uncomment what you change. A key that is not listed here stops the start, with\n"
         "# the nearest known one. The portal's own settings (the catalog, sign-in, pages) come\n"
         "# from the environment and search.json instead: see docs/configuration.md.\n"
         "#\n"
         "# Written from platform/web/settings_table.cpp by build/settings-docs.\n\n" +
         platform::conf::ini_example(platform::web::settings_table().texts());
}

std::string WithSettingsTables(std::string_view document) {
  namespace conf = platform::conf;
  // Both tables end with the same marker line, so it is the begin marker that tells them apart.
  std::string out =
      conf::replace_between(document, kAppConfTableBegin, kTableEnd,
                            conf::markdown_table(platform::web::settings_table().texts()));
  // Works on the result of the first replacement, not on document, so the returned text carries
  // both new tables.
  return conf::replace_between(out, kLayeredTableBegin, kTableEnd,
                               conf::markdown_table(models::ConfigTable().texts()));
}

}  // namespace portal
