/*
 * Looks up a data set's format word in a fixed table of media types and EU file-type codes. The
 * result points into that constant table, so it stays valid for the whole run, and EuFileTypeIri
 * turns its code into an IRI.
 */
#include "pages/file_formats.hpp"

#include <array>

#include "platform/text/ascii.hpp"

namespace pages {

namespace {

// clang-format off
constexpr std::array<FileFormat, 16> kFormats{{
    {"csv",     "text/csv",                         "CSV"},
    {"tsv",     "text/tab-separated-values",        "TSV"},
    {"json",    "application/json",                 "JSON"},
    {"geojson", "application/geo+json",             "GEOJSON"},
    {"jsonld",  "application/ld+json",              "JSON_LD"},
    {"xml",     "application/xml",                  "XML"},
    {"netcdf",  "application/x-netcdf",             "NETCDF"},
    {"nc",      "application/x-netcdf",             "NETCDF"},
    {"hdf5",    "application/x-hdf5",               ""},
    {"parquet", "application/vnd.apache.parquet",   "PARQUET"},
    {"tiff",    "image/tiff",                       "TIFF"},
    {"geotiff", "image/tiff",                       "GEOTIFF"},
    {"zip",     "application/zip",                  "ZIP"},
    {"txt",     "text/plain",                       "TXT"},
    {"pdf",     "application/pdf",                  "PDF"},
    {"grib",    "application/x-grib",               ""},
}};
// clang-format on

}  // namespace

const FileFormat* FindFileFormat(std::string_view word) {
  // Only the searched word is lowered, so the words in the table must be lower case themselves.
  // "CSV" finds the csv row; ".csv" finds none.
  const std::string lower = platform::text::to_lower(word);
  for (const auto& format : kFormats)
    if (format.word == lower) return &format;
  return nullptr;
}

// Callers check first that eu_code is not empty, as AddDataset does, because without a code the
// result would name no file type.
std::string EuFileTypeIri(const FileFormat& format) {
  return "http://publications.europa.eu/resource/authority/file-type/" +
         std::string(format.eu_code);
}

}  // namespace pages
