// XML decoding and encoding of wire records: element names are the C++ field names, compared
// exactly; attributes and the root element's name are not looked at.
#pragma once

#include <charconv>
#include <cstdint>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "api-client/zu-catalog/error.hpp"
#include "api-client/zu-catalog/record_kinds.hpp"
#include "api-client/zu-catalog/record_table.hpp"

namespace swagger {

namespace detail {

// The character data directly inside an element.
inline std::string xml_text(const pugi::xml_node& node) {
  std::string text;
  for (const pugi::xml_node& child : node.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
      text += child.value();
  }
  return text;
}

inline std::string_view trim_space(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// Integer and truth-value texts as Go's strconv reads them; empty text is zero.
template <class T>
bool parse_xml_scalar(std::string_view text, T& out) {
  text = trim_space(text);
  if (text.empty()) {
    out = T{};
    return true;
  }
  if constexpr (std::is_same_v<T, bool>) {
    for (std::string_view t : {"1", "t", "T", "TRUE", "true", "True"}) {
      if (text == t) return out = true, true;
    }
    for (std::string_view f : {"0", "f", "F", "FALSE", "false", "False"}) {
      if (text == f) return out = false, true;
    }
    return false;
  } else {
    if (text.front() == '+') text.remove_prefix(1);
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    out = value;
    return true;
  }
}

template <class T>
void read_xml(T& out, const pugi::xml_node& node, const std::string& where, failures& fails);

template <WireRecord T>
void read_xml_record(T& out, const pugi::xml_node& node, const std::string& where,
                     failures& fails) {
  for (const pugi::xml_node& child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    const std::string_view name = child.name();
    for_each_field<T>([&](const auto& f) {
      if (f.name == name)
        read_xml(out.*(f.member), child, where + "." + std::string(f.name), fails);
    });
  }
}

// Repeated elements append to lists; other fields take the last element of their name.
template <class T>
void read_xml(T& out, const pugi::xml_node& node, const std::string& where, failures& fails) {
  if constexpr (std::is_same_v<T, std::string>) {
    out = xml_text(node);
  } else if constexpr (std::is_arithmetic_v<T>) {
    const std::string text = xml_text(node);
    if (!parse_xml_scalar(text, out)) {
      fails.add("xml: cannot read \"" + text + "\" into field " + where + " of type " +
                type_label<T>());
    }
  } else if constexpr (is_vector<T>::value) {
    read_xml(out.emplace_back(), node, where, fails);
  } else if constexpr (is_optional<T>::value) {
    if (!out) out.emplace();
    read_xml_record(*out, node, where, fails);
  } else {
    read_xml_record(out, node, where, fails);
  }
}

template <class T>
void write_xml(pugi::xml_node parent, std::string_view name, const T& v) {
  if constexpr (std::is_same_v<T, std::string>) {
    parent.append_child(std::string(name).c_str()).text().set(v.c_str());
  } else if constexpr (std::is_same_v<T, bool>) {
    parent.append_child(std::string(name).c_str()).text().set(v ? "true" : "false");
  } else if constexpr (std::is_arithmetic_v<T>) {
    parent.append_child(std::string(name).c_str()).text().set(std::to_string(v).c_str());
  } else if constexpr (is_vector<T>::value) {
    for (const auto& e : v) write_xml(parent, name, e);
  } else if constexpr (is_optional<T>::value) {
    if (v) write_xml(parent, name, *v);
  } else {
    pugi::xml_node node = parent.append_child(std::string(name).c_str());
    for_each_field<T>([&](const auto& f) { write_xml(node, f.name, v.*(f.member)); });
  }
}

}  // namespace detail

// Reads an XML document into a record, or into one more element of a list of records.
template <class T>
Error decodeXML(T& target, std::string_view text) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
  if (!parsed) {
    return Error(ErrorKind::BadAnswer, "xml: " + std::string(parsed.description()) + " at offset " +
                                           std::to_string(parsed.offset));
  }
  detail::failures fails;
  detail::read_xml(target, doc.document_element(), detail::root_label<T>(), fails);
  return fails.first.empty() ? Error() : Error(ErrorKind::BadAnswer, fails.first);
}

// All fields, each as an element of its C++ name, under a root element named after the record;
// a list gives its records one after another.
template <class T>
std::string encodeXML(const T& value) {
  pugi::xml_document doc;
  if constexpr (detail::is_vector<T>::value) {
    for (const auto& e : value) detail::write_xml(doc, detail::root_label<T>(), e);
  } else {
    detail::write_xml(doc, detail::root_label<T>(), value);
  }
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  return out.str();
}

}  // namespace swagger
