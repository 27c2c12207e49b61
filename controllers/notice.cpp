#include "controllers/notice.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace controllers {

namespace {

// One session key per part, so that no text needs an encoding of its own.
constexpr std::array<std::string_view, 4> kKeys{"notice.failed", "notice.text", "notice.name",
                                                "notice.path"};

}  // namespace

void LeaveNotice(platform::web::controller& c, const Notice& notice) {
  auto& session = c.session();
  session.set(kKeys[0], notice.failed ? "1" : "");
  session.set(kKeys[1], notice.text);
  session.set(kKeys[2], notice.name);
  session.set(kKeys[3], notice.path);
}

platform::tmpl::value TakeNotice(platform::web::controller& c) {
  // Without a session there is no notice; nor when its store does not answer: the page
  // still shows.
  auto* opened = c.opened_session();
  if (!opened) return {};
  auto& session = *opened;
  std::optional<std::string> text = session.get(kKeys[1]);
  if (!text) return {};
  platform::tmpl::map notice{{"Failed", !session.get(kKeys[0]).value_or("").empty()},
                             {"Text", std::move(*text)},
                             {"Name", session.get(kKeys[2]).value_or("")},
                             {"Path", session.get(kKeys[3]).value_or("")}};
  for (auto key : kKeys) session.erase(key);
  return notice;
}

}  // namespace controllers
