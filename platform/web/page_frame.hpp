// The page data that every rendered page shares: the site's own links, the signed-in state.
#pragma once

#include <functional>

#include "platform/tmpl/value.hpp"
#include "platform/web/session.hpp"

namespace platform::web {

// Fills the frame's keys into a page's data before it renders; keys the action set already
// stand. browser_session is null when the request carries no session.
using page_frame = std::function<void(tmpl::map& data, session* browser_session)>;

// Adds key and value to data unless the key is there already.
inline void add_frame_value(tmpl::map& data, std::string_view key, tmpl::value v) {
  if (data.find(key) == data.end()) data.emplace(std::string(key), std::move(v));
}

}  // namespace platform::web
