#pragma once

// The ZIP container of an OPC package (PKWARE's APPNOTE.TXT for the
// container, ECMA-376 Part 2 "Open Packaging Conventions" for parts and relationships).
//
// The central directory is read through libzip; entry data is inflated here with zlib (raw
// deflate, method 8) or taken as is (stored, method 0). Parts are streamed: nothing holds a
// whole inflated part unless a caller asks for one.
//
// Relationship part (…/_rels/<name>.rels), elements of the package-relationships namespace:
//   Relationships/Relationship  Id, Type (a URI; its last segment names the kind, e.g.
//                               ".../officeDocument", ".../worksheet"), Target (relative to the
//                               source part's folder, or absolute from the package root),
//                               TargetMode ("External" targets are not parts)

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "excel/native/xml_tokenizer.h"

struct zip;

namespace vellutab {

struct TOpcRelationship {
  std::string Id;
  std::string Kind;    // last segment of the Type URI: "officeDocument", "worksheet", ...
  std::string Target;  // part name from the package root, no leading '/'
};

class TOpcPackage {
 public:
  // Upper bound of the inflated size of any one part: a part that inflates further fails the load
  // instead of streaming on (a zip bomb), and a part read whole stays below it.
  static constexpr std::uint64_t kMaxPartSize = std::uint64_t{4} << 30;
  static constexpr std::uint64_t kMaxWholePartSize = std::uint64_t{256} << 20;

  // Opens the package held in `bytes`. Raises Error when it is not a readable ZIP archive. A
  // streamed part that inflates beyond `max_part_size` raises Error when it gets there.
  explicit TOpcPackage(std::vector<std::uint8_t> bytes, std::uint64_t max_part_size = kMaxPartSize);
  // Opens the package file; its parts are read from the file as they are needed.
  explicit TOpcPackage(const std::string& file_name, std::uint64_t max_part_size = kMaxPartSize);
  ~TOpcPackage();
  TOpcPackage(const TOpcPackage&) = delete;
  TOpcPackage& operator=(const TOpcPackage&) = delete;

  bool HasPart(std::string_view name) const;
  // A source that inflates the part as it is read. Raises Error "Can not find file <name> in ZIP"
  // when the entry is absent. Its reads raise Error "The part <name> is damaged: ..." when the
  // data cannot be inflated, ends early, or differs in size or CRC from what the ZIP directory
  // records (checked when the end is read).
  std::unique_ptr<TXmlSource> OpenPart(std::string_view name) const;
  // The whole inflated part (up to kMaxWholePartSize).
  std::string ReadPart(std::string_view name) const;

  // The relationships whose source is `part` ("" for the package itself); empty when the part has
  // no relationship part.
  std::vector<TOpcRelationship> Relationships(std::string_view part) const;

 private:
  std::int64_t Locate(std::string_view name) const;

  std::vector<std::uint8_t> bytes_;
  std::uint64_t max_part_size_;
  zip* archive_ = nullptr;
};

// "a/b/../c.xml" -> "a/c.xml"; a name relative to `base_folder` unless it starts with '/'.
std::string ResolvePartName(std::string_view base_folder, std::string_view target);

}  // namespace vellutab
