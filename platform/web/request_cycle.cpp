#include "platform/web/request_cycle.hpp"

#include <exception>
#include <system_error>

#include "platform/http/codec.hpp"
#include "platform/log/log.hpp"
#include "platform/text/ascii.hpp"
#include "platform/web/cookie.hpp"
#include "platform/web/cross_site.hpp"
#include "platform/web/page_language.hpp"
#include "platform/web/request_body.hpp"
#include "platform/web/request_context.hpp"
#include "platform/web/route_lookup.hpp"

namespace platform::web {

namespace {

namespace bhttp = http::beast::http;

// The action a verb route runs for a method, and its name.
std::pair<std::string, action_fn> verb_handler(std::string_view method) {
  using member = asio::awaitable<void> (controller::*)();
  struct verb {
    std::string_view method, name;
    member fn;
  };
  static const verb verbs[] = {
      {"GET", "Get", &controller::Get},
      {"POST", "Post", &controller::Post},
      {"PUT", "Put", &controller::Put},
      {"DELETE", "Delete", &controller::Delete},
      {"HEAD", "Head", &controller::Head},
      {"PATCH", "Patch", &controller::Patch},
      {"OPTIONS", "Options", &controller::Options},
  };
  for (const auto& v : verbs) {
    if (v.method == method) {
      auto fn = v.fn;
      return {std::string(v.name), [fn](controller& c, const std::string&) { return (c.*fn)(); }};
    }
  }
  // TRACE, CONNECT and the WebDAV methods have no handler: the base's answer to any verb.
  std::string name = text::to_lower(method);
  if (!name.empty()) name[0] = text::to_upper(name[0]);
  return {name, [](controller& c, const std::string&) { return c.controller::Get(); }};
}

// Removes the temporary files of multipart file parts when the request is over.
struct upload_files {
  std::vector<std::filesystem::path> paths;
  ~upload_files() {
    std::error_code ec;
    for (const auto& p : paths) std::filesystem::remove(p, ec);
  }
};

// Controllers see a body only as its form fields: once they are read, a large body need not
// stay in memory beside them.
void let_go_of_read_body(http::server_request& request) { std::string().swap(request.body); }

// A log line about the request, with its id.
void log_about(const request_context& ctx, log::level l, std::string_view message) {
  log::write_for_request(l, ctx.trace ? std::string_view(ctx.trace->trace_id) : std::string_view{},
                         message);
}

session* session_of(request_context& ctx) { return ctx.session ? &*ctx.session : nullptr; }

failure session_unavailable_failure() {
  return failure(503, i18n::N_("Session unavailable"),
                 i18n::N_("Your session cannot be reached just now, so this page cannot be shown. "
                          "Please try again in a moment."));
}

// The languages pages are offered in; none when there are no templates.
std::span<const std::string> languages_of(const cycle_parts& parts) {
  return parts.templates ? parts.templates->languages() : std::span<const std::string>();
}

// A failure page in the request's language, and varying by what chose it; under a namespace
// that answers failures in its own form, in that form.
http::server_response failure_answer(const cycle_parts& parts, std::string_view raw_path,
                                     const failure& f, session* s,
                                     const i18n::language_choice& language) {
  auto res = parts.failures ? parts.failures->render_at(raw_path, f, {s, {}, language.index})
                            : plain_failure_page(f);
  add_language_vary(res.headers, language, languages_of(parts).size());
  return res;
}

std::string_view raw_path_of(std::string_view target) { return target.substr(0, target.find('?')); }

// Every 405 names what the path does answer.
void add_allow(const cycle_parts& parts, std::string_view path, http::server_response& res) {
  if (res.status != 405 || res.headers.find(bhttp::field::allow) != res.headers.end()) return;
  res.headers.set(bhttp::field::allow,
                  parts.routes ? allowed_methods(*parts.routes, parts.statics, path) : "");
}

// A request that reached a trusted proxy over https gets Secure cookies, whatever the settings.
std::string secured(std::string cookie, std::string_view scheme) {
  if (scheme == "https" && !cookie.ends_with("; Secure")) cookie += "; Secure";
  return cookie;
}

http::server_response finish(const cycle_parts& parts, request_context& ctx) {
  http::server_response res;
  if (ctx.failure) {
    res = failure_answer(parts, raw_path_of(ctx.request.head.target()), *ctx.failure,
                         session_of(ctx), ctx.language);
  } else {
    res.status = ctx.status != 0 ? ctx.status : 200;
    res.headers = std::move(ctx.headers);
    res.body = std::move(ctx.body);
  }
  add_allow(parts, ctx.path, res);
  if (ctx.session) {
    if (auto cookie = ctx.session->cookie_to_set())
      res.headers.insert(bhttp::field::set_cookie, secured(std::move(*cookie), ctx.scheme));
  }
  for (std::string& cookie : ctx.cookies)
    res.headers.insert(bhttp::field::set_cookie, secured(std::move(cookie), ctx.scheme));
  return res;
}

// A failure the request boundary caught: 500 with an empty body, unless the answer had started.
void fail(request_context& ctx) {
  if (ctx.started) return;
  ctx.status = 500;
  ctx.headers.clear();
  ctx.body.clear();
  ctx.started = true;
}

void render(const cycle_parts& parts, request_context& ctx, std::string_view controller_name,
            std::string_view action_name, const std::string& where) {
  std::string name = ctx.template_name.empty()
                         ? text::to_lower(controller_name) + "/" + text::to_lower(action_name) + ".tpl"
                         : ctx.template_name;
  std::string chain = where + " -> render \"" + name + "\": ";
  if (!parts.templates || !parts.templates->for_language(ctx.language.index).contains(name)) {
    log_about(ctx, log::level::critical, chain + "template not found");
    fail(ctx);
    return;
  }
  const tmpl::template_set& templates = parts.templates->for_language(ctx.language.index);
  parts.templates->add_language(ctx.data, ctx.language.index);
  if (parts.frame && *parts.frame)
    (*parts.frame)(ctx.data, {session_of(ctx), ctx.request.head.target(), ctx.language.index});
  std::string out;
  auto error = templates.execute(name, tmpl::value(std::move(ctx.data)), out);
  ctx.status = 200;
  if (ctx.headers.find(bhttp::field::content_type) == ctx.headers.end()) {
    ctx.headers.set(bhttp::field::content_type, "text/html; charset=utf-8");
  }
  if (!error.empty()) {
    // Nothing of a partly rendered page goes out.
    log_about(ctx, log::level::error, chain + error);
    ctx.failure = failure(500);
    return;
  }
  // The site frame shows who is signed in: no cache may keep such a page.
  if (ctx.headers.find(bhttp::field::cache_control) == ctx.headers.end())
    ctx.headers.set(bhttp::field::cache_control, "no-store");
  add_language_vary(ctx.headers, ctx.language, parts.templates->languages().size());
  ctx.body = std::move(out);
}

}  // namespace

asio::awaitable<http::server_response> handle_request(cycle_parts parts,
                                                      http::server_request& request) {
  std::string_view method = request.head.method_string();
  // Chosen from the head, so that even a request refused before its query is read gets its
  // failure page in the reader's language.
  const i18n::language_choice language = languages_of(parts).size() > 1
                                             ? page_language(request.head, languages_of(parts))
                                             : i18n::language_choice{};
  std::string_view target = request.head.target();
  auto question = target.find('?');
  std::string_view raw_path = raw_path_of(target);
  auto failed = [&parts, raw_path, &language](unsigned status, session* s = nullptr) {
    return failure_answer(parts, raw_path, failure{status, {}, {}, {}}, s, language);
  };
  std::string_view raw_query =
      question == std::string_view::npos ? std::string_view{} : target.substr(question + 1);
  auto path = http::path_unescape(raw_path);
  if (!is_recognised_method(method)) {
    auto res = failed(405);
    add_allow(parts, path.value_or(""), res);
    co_return res;
  }
  if (!path) co_return failed(400);

  const bool get_or_head = method == "GET" || method == "HEAD";
  if (get_or_head && parts.statics) {
    if (auto res = parts.statics->serve(*path, raw_query, static_request_of(request.head))) {
      if (parts.route_label) *parts.route_label = "static";
      co_return std::move(*res);
    }
  }

  request_context ctx{request};
  ctx.method = method;
  ctx.path = std::move(*path);
  ctx.scheme = parts.scheme;
  ctx.trace = parts.trace;
  ctx.arrived = parts.arrived;
  ctx.language = language;
  std::string error;
  if (!raw_query.empty()) {
    auto query = http::form_decode(raw_query, error);
    if (!query) co_return failed(400);
    ctx.query = std::move(*query);
  }
  upload_files uploads;
  if (!get_or_head &&
      !read_form_fields(request, parts.spool_directory, ctx.form, uploads.paths, error)) {
    co_return failed(500);
  }
  let_go_of_read_body(request);

  if (parts.sessions) {
    ctx.sessions = parts.sessions;
    ctx.cookie_id =
        cookie_value(request.head[bhttp::field::cookie], parts.sessions->options().cookie_name);
    // Opening a known session marks it as used; a new one is made only when something is stored.
    // When the store does not answer, only a request that uses its session fails.
    if (!ctx.cookie_id.empty()) {
      auto opened = co_await parts.sessions->open(ctx.cookie_id);
      if (opened)
        ctx.session = std::move(opened);
      else
        ctx.session_unavailable = true;
    }
  }

  auto match = parts.routes ? route_for_request(*parts.routes, method, raw_path) : std::nullopt;
  if (!match) co_return failed(404, session_of(ctx));
  const auto& route = *match->route;
  if (parts.route_label) *parts.route_label = route.pattern;
  if (route.policy.refuse_cross_site && is_cross_site(request.head, ctx.scheme))
    co_return failure_answer(parts, raw_path, cross_site_refusal(), session_of(ctx), language);
  ctx.route_pattern = route.pattern;
  for (const auto& segment : route.segments) {
    if (segment.front() == ':') ctx.parameter_name = std::string_view(segment).substr(1);
  }
  ctx.parameter = std::move(match->id);

  std::string effective(action_method(route, method));
  if (method == "POST") {
    const std::string* override_method = first_value(ctx.form, "_method");
    if (!override_method) override_method = first_value(ctx.query, "_method");
    if (override_method && (*override_method == "PUT" || *override_method == "DELETE")) {
      effective = *override_method;
    }
  }
  auto chosen = route.action_for(effective);
  auto action = chosen ? *chosen : verb_handler(effective);

  // Log lines name the raw path: a decoded one could carry line breaks.
  const std::string where =
      std::string(method) + " " + std::string(raw_path) + ": " + route.controller_name + ".";
  std::string step = where + "Prepare";
  try {
    auto c = route.make();
    c->bind(ctx);
    co_await c->Prepare();
    if (!ctx.started) {
      step = where + action.first;
      co_await action.second(*c, ctx.parameter);
      if (!ctx.started && ctx.status == 0)
        render(parts, ctx, route.controller_name, action.first, step);
    }
  } catch (const session_unavailable&) {
    // The store's client has logged the fault.
    ctx.failure = session_unavailable_failure();
  } catch (const std::exception& e) {
    log_about(ctx, log::level::critical, step + ": " + e.what());
    fail(ctx);
  } catch (...) {
    log_about(ctx, log::level::critical, step + ": unknown exception");
    fail(ctx);
  }
  // What the request changed in its session lasts before the answer goes out, or the answer
  // says it could not.
  if (ctx.session && !co_await ctx.session->commit()) {
    ctx.session.reset();
    ctx.failure = session_unavailable_failure();
  }
  co_return finish(parts, ctx);
}

}  // namespace platform::web
