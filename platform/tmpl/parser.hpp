// Builds the parsed form of one template file, with function names resolved.
#pragma once

#include "platform/tmpl/ast.hpp"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::tmpl::detail {

struct parsed_file {
  std::unique_ptr<template_def> main;
  std::map<std::string, std::unique_ptr<template_def>, std::less<>> defines;
  std::vector<std::unique_ptr<template_def>> blocks;  // bodies of {{block}}
  std::vector<call_site> calls;                       // call ids first_call_id, +1, ...
};

// Parse errors read "file:line: message".
bool parse_file(std::string_view file, std::string_view text, const function_table& functions,
                int first_call_id, parsed_file& out, std::string& error);

}  // namespace platform::tmpl::detail
