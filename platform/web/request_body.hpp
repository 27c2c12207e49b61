// The fields of a request's form body: x-www-form-urlencoded, or multipart/form-data from the
// spooled body file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/http/codec.hpp"
#include "platform/http/server.hpp"

namespace platform::web {

// Appends the body's fields to fields; other content types have none. The temporary files of
// multipart file parts are appended to files (the caller removes them). False with an error
// text when the body cannot be parsed.
bool read_form_fields(const http::server_request& request,
                      const std::filesystem::path& spool_directory, http::param_list& fields,
                      std::vector<std::filesystem::path>& files, std::string& error);

}  // namespace platform::web
