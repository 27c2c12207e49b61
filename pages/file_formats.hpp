// What the catalog's format words (a data set's dtype: "csv", "netcdf") are in the vocabularies
// machines read: IANA media types, and the EU's file-type authority table (DCAT-AP).
#pragma once

#include <string>
#include <string_view>

namespace pages {

struct FileFormat {
  std::string_view word;        // as the catalog writes it, lower case
  std::string_view media_type;  // "text/csv"
  std::string_view eu_code;     // "CSV": .../authority/file-type/CSV; empty when it has none
};

// The format of a word, in any case; null for one not known here.
const FileFormat* FindFileFormat(std::string_view word);

// The EU file-type IRI of a format with a code.
std::string EuFileTypeIri(const FileFormat& format);

}  // namespace pages
