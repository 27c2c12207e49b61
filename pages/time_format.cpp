#include "pages/time_format.hpp"

#include <chrono>
#include <span>
#include <string>

namespace pages {

void RegisterTimeFunctions(platform::tmpl::function_table& functions,
                           const PageLanguage& language) {
  functions.add("dateTime",
                [&language](std::span<const platform::tmpl::value> args,
                            std::string& error) -> platform::tmpl::value {
                  const std::int64_t* seconds = args.size() == 1 ? args[0].if_int() : nullptr;
                  if (!seconds) {
                    error = "dateTime: expected one integer, seconds since 1970";
                    return {};
                  }
                  return language.Numbers().date_time(
                      std::chrono::sys_seconds(std::chrono::seconds(*seconds)));
                });
}

}  // namespace pages
