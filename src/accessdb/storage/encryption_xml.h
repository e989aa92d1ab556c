#pragma once

// A small, strict reader for the XML that describes the encryption of an .accdb file: a
// declaration, then nested elements with attributes and nothing but white space between them. It
// keeps each element's qualified name (prefix included) and attributes; anything else (text,
// comments, CDATA, DOCTYPE, character references) is refused.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vellutab::accessdb {

struct XmlElement {
  std::string name;                                             // as written, e.g. "p:encryptedKey"
  std::size_t depth = 0;                                        // 0 for the root element
  std::vector<std::pair<std::string, std::string>> attributes;  // values with entities resolved

  // The value of attribute `name`, or null.
  const std::string* Find(std::string_view attribute) const;
};

// The elements of `xml` in document order. Raises Error ("The encryption description is not
// readable XML: ...") on malformed or unsupported input.
std::vector<XmlElement> ReadXmlElements(std::string_view xml);

}  // namespace vellutab::accessdb
