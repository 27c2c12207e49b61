// The page data that every rendered page shares: the site's own links, the signed-in state.
#pragma once

#include <functional>
#include <string_view>

#include "platform/tmpl/value.hpp"
#include "platform/web/session.hpp"

namespace platform::web {

// The request a page answers, as the frame sees it.
struct frame_request {
  // Implicit, so that a frame can be called with the session alone.
  frame_request(session* s = nullptr, std::string_view t = {}, std::size_t l = 0)
      : browser_session(s), target(t), language(l) {}
  session* browser_session;  // null when the request carries no session
  // The target (path and query) of a page an action rendered; empty for failure pages, whose
  // links need not come back to a failing address.
  std::string_view target;
  std::size_t language;  // the page's, by index among the application's languages
};

// Fills the frame's keys into a page's data before it renders; keys the action set already
// stand.
using page_frame = std::function<void(tmpl::map& data, const frame_request& request)>;

// Adds key and value to data unless the key is there already.
inline void add_frame_value(tmpl::map& data, std::string_view key, tmpl::value v) {
  if (data.find(key) == data.end()) data.emplace(std::string(key), std::move(v));
}

}  // namespace platform::web
