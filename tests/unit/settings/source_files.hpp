// The repository's own files, as the tests of its documents read them.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Finds repository files under the directory in ZUSCOUT_SOURCE_DIR, which must be set, and reads
// them whole or by line.
inline std::filesystem::path SourcePath(const std::filesystem::path& relative) {
  return std::filesystem::path(std::getenv("ZUSCOUT_SOURCE_DIR")) / relative;
}

// A file that cannot be opened reads as empty text, so callers see a mismatch and not an error.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A final newline adds no empty last line.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}
