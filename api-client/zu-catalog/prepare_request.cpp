// The request builder that every operation uses.
#include <algorithm>
#include <any>
#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>
#include <filesystem>
#include <vector>

#include "api-client/zu-catalog/client.hpp"
#include "api-client/zu-catalog/headers.hpp"
#include "platform/http/multipart.hpp"
#include "platform/text/base64.hpp"

namespace swagger {

namespace {

using platform::http::client_request;
using platform::http::form_values;
using platform::http::header_list;

// Gives an empty string for a missing key, so callers can test a prefix without a separate check.
std::string lookup(const HeaderParams& headers, const std::string& key) {
  auto it = headers.find(key);
  return it == headers.end() ? std::string() : it->second;
}

// Replaces instead of adding: every line with exactly this name is removed before the new one goes
// to the end.
void set_header(header_list& headers, const std::string& name, std::string value) {
  std::erase_if(headers, [&](const auto& h) { return h.first == name; });
  headers.emplace_back(name, std::move(value));
}

// On failure err is set and body is empty; on success it is the other way round.
struct built_body {
  std::optional<std::string> body;
  Error err;
};

// Step 2: form fields ("@" keys name files to attach) and the file bytes; sets the content type.
built_body multipart_body(const form_values& formParams, const std::string& fileName,
                          const std::string& fileBytes, HeaderParams& headerParams) {
  std::string body;
  platform::http::multipart_writer writer(body);
  for (const auto& [key, values] : formParams) {
    for (const std::string& value : values) {
      // For the key "@photo" the field name passed on is "photo", and each of its values goes to
      // addFile.
      if (key.starts_with("@")) {
        if (Error err = addFile(writer, std::string_view(key).substr(1), value))
          return {std::nullopt, err};
      } else {
        writer.write_field(key, value);
      }
    }
  }
  // Both the name and the bytes are needed. Directories are dropped from the name, so
  // "/tmp/a/b.csv" is sent as "b.csv".
  if (!fileBytes.empty() && !fileName.empty()) {
    writer.write_file("file", std::filesystem::path(fileName).filename().string(), fileBytes);
  }
  // Overwrites any type the caller gave, because the receiver can split the parts only with the
  // boundary this writer uses.
  headerParams["Content-Type"] = "multipart/form-data; boundary=" + writer.boundary();
  // Must come before the body is moved out, since a multipart body ends with a closing boundary.
  writer.close();
  return {std::move(body), {}};
}

// Step 9: credentials carried by the call context.
Error apply_context(const Context& ctx, header_list& headers) {
  if (const std::any* v = ctx.Value(ContextOAuth2)) {
    // Checks both the stored type and that the function is not empty, as calling an empty one
    // would throw.
    if (const TokenSource* source = std::any_cast<TokenSource>(v); source && *source) {
      TokenResult token = (*source)();
      // A failed token ends the whole build, so no request goes out without the credentials asked
      // for.
      if (token.err) return token.err;
      const std::string type = token.token.TokenType.empty() ? "Bearer" : token.token.TokenType;
      set_header(headers, "Authorization", type + " " + token.token.AccessToken);
    }
  }
  if (const std::any* v = ctx.Value(ContextBasicAuth)) {
    if (const BasicAuth* auth = std::any_cast<BasicAuth>(v)) {
      // Replaces an Authorization line set from the token source above, so basic credentials win
      // when the context has both.
      set_header(headers, "Authorization",
                 "Basic " + platform::text::base64_encode(auth->UserName + ":" + auth->Password));
    }
  }
  if (const std::any* v = ctx.Value(ContextAccessToken)) {
    if (const std::string* token = std::any_cast<std::string>(v))
      headers.emplace_back("Authorization", "Bearer " + *token);
  }
  if (const std::any* v = ctx.Value(ContextTraceparent)) {
    // An empty trace text adds no line.
    if (const std::string* trace = std::any_cast<std::string>(v); trace && !trace->empty())
      set_header(headers, "traceparent", *trace);
  }
  return {};
}

}  // namespace

// The steps run in order and the first error returns without a request. headerParams is both input
// and output: steps 1 and 2 may write its Content-Type, and step 6 copies the final headers, so
// body steps must stay ahead of it. path has to be a full URL.
PreparedRequest APIClient::prepareRequest(
    const Context* ctx, const std::string& path, const std::string& method, const Body* postBody,
    HeaderParams& headerParams, const form_values& queryParams, const form_values& formParams,
    const std::string& fileName, const std::string& fileBytes) const {
  // Unset means no body, which is different from an empty one; the conflict checks and step 5
  // depend on this.
  std::optional<std::string> body;

  // 1. Body.
  if (postBody) {
    std::string contentType = lookup(headerParams, "Content-Type");
    if (contentType.empty()) {
      contentType = detectContentType(*postBody);
      // Stored back so that the detected type is also sent, not just used for encoding.
      headerParams["Content-Type"] = contentType;
    }
    BodyResult built = setBody(*postBody, contentType);
    if (built.err) return {std::nullopt, built.err};
    body = std::move(built.buffer);
  }

  // 2. Multipart form.
  if ((lookup(headerParams, "Content-Type").starts_with("multipart/form-data") &&
       !formParams.empty()) ||
      (!fileBytes.empty() && !fileName.empty())) {
    // Step 1 has already filled the body, and a form would silently replace it.
    if (body)
      return {std::nullopt, Error(ErrorKind::InvalidRequest,
                                  "Cannot specify postBody and multipart form at the same time.")};
    // Changes the content type to multipart, so step 3 cannot match afterwards and encode the same
    // fields again.
    built_body built = multipart_body(formParams, fileName, fileBytes, headerParams);
    if (built.err) return {std::nullopt, built.err};
    body = std::move(built.body);
  }

  // 3. URL-encoded form.
  if (lookup(headerParams, "Content-Type").starts_with("application/x-www-form-urlencoded") &&
      !formParams.empty()) {
    if (body)
      return {std::nullopt,
              Error(ErrorKind::InvalidRequest,
                    "Cannot specify postBody and x-www-form-urlencoded form at the same time.")};
    body = platform::http::form_encode(formParams);
  }

  // 4. URL: the query it has, plus the query parameters, in the form encoding.
  auto parsed = boost::urls::parse_uri(path);
  if (!parsed)
    return {std::nullopt, Error(ErrorKind::InvalidRequest,
                                "parse \"" + path + "\": " + parsed.error().message())};
  // The parse result is a view into path; this copy owns its text and can be modified.
  boost::urls::url url = *parsed;
  form_values query;
  if (url.has_query()) {
    std::string message;
    auto existing = platform::http::form_decode(url.encoded_query(), message);
    if (!existing) return {std::nullopt, Error(ErrorKind::InvalidRequest, message)};
    // Values collect under their key, so "a=1&a=2" gives a the values 1 and 2; a query parameter
    // a=3 is then appended after them.
    for (auto& [key, value] : *existing) query[key].push_back(std::move(value));
  }
  for (const auto& [key, values] : queryParams) {
    auto& into = query[key];
    into.insert(into.end(), values.begin(), values.end());
  }
  const std::string encoded = platform::http::form_encode(query);
  // Removing the query also drops a bare "?" at the end of the URL.
  if (encoded.empty()) {
    url.remove_query();
  } else {
    // The text is already encoded, so it must go in through the encoded setter; the plain one
    // would escape its percent signs again.
    url.set_encoded_query(encoded);
  }

  // 5. Request. POST, PUT and PATCH declare a length even with no body.
  client_request request;
  request.method = method;
  request.url = std::string(url.buffer());
  request.has_body = body.has_value() || method == "POST" || method == "PUT" || method == "PATCH";
  if (body) request.body = std::move(*body);

  // 6. Header parameters.
  for (const auto& [key, value] : headerParams)
    request.headers.emplace_back(canonicalHeaderKey(key), value);

  // 7. Host.
  if (!cfg->Host.empty()) set_header(request.headers, "Host", cfg->Host);

  // 8. User agent: the HTTP client adds none, and an empty one is no line at all.
  if (!cfg->UserAgent.empty()) request.headers.emplace_back("User-Agent", cfg->UserAgent);

  // 9. Call context.
  if (ctx) {
    // Runs after the header parameters, so OAuth2 or basic credentials from the context replace an
    // Authorization passed there.
    if (Error err = apply_context(*ctx, request.headers)) return {std::nullopt, err};
  }

  // 10. Default headers, beside any value already present.
  for (const auto& [key, value] : cfg->DefaultHeader)
    request.headers.emplace_back(canonicalHeaderKey(key), value);

  // Header names and values that could break the request are refused by the HTTP client.
  return {std::move(request), {}};
}

}  // namespace swagger
