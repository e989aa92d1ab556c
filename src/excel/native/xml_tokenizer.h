#pragma once

// A streaming XML tokenizer for the parts of an OPC package ("Extensible Markup Language (XML)
// 1.0", with "Namespaces in XML 1.0"). It pulls bytes from a source in chunks and hands out one
// event at a time; names, attribute values and texts are views into its own buffer, valid until
// the next call of Next.
//
// What it does not do, on purpose: no DTD processing (a DOCTYPE is skipped whole), no entity
// other than the five predefined ones and numeric character references, no encoding other than
// UTF-8. Depth, attribute count and token size are bounded. Input past a bound, input that is not
// well formed (a tag it cannot read, an end tag that does not close the open element) and input
// that ends before its elements are closed raise Error naming the part (the source's Name) and
// what is wrong; reading never just stops early. References it does not know are kept as
// written.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellutab {

// A source of document bytes. Read fills up to `capacity` bytes and returns how many it wrote;
// 0 means the end. It may raise Error (a damaged or oversized part).
class TXmlSource {
 public:
  virtual ~TXmlSource() = default;
  virtual std::size_t Read(char* buffer, std::size_t capacity) = 0;
  // The part the bytes come from, for messages; empty when they are not a named part.
  virtual std::string_view Name() const { return {}; }
};

// Raises Error "The part <part> is damaged: <what>" ("The XML is damaged: <what>" without a
// part name).
[[noreturn]] void RaiseDamagedPart(std::string_view part, std::string_view what);

// A source over bytes already in memory.
class TXmlMemorySource : public TXmlSource {
 public:
  explicit TXmlMemorySource(std::string_view data) : data_(data) {}
  std::size_t Read(char* buffer, std::size_t capacity) override;

 private:
  std::string_view data_;
};

// The namespaces the workbook readers tell apart (transitional and strict spellings fold together).
enum class TXmlNs : std::uint8_t {
  None,          // no namespace
  Other,         // any namespace not listed
  Main,          // SpreadsheetML main
  OfficeRels,    // relationship ids inside document parts (r:id)
  PackageRels,   // relationship parts
  ContentTypes,  // [Content_Types].xml
  Xml,           // the reserved xml prefix
};

enum class TXmlEvent : std::uint8_t { StartElement, EndElement, Text, End };

class TXmlTokenizer {
 public:
  static constexpr std::size_t kMaxDepth = 256;
  static constexpr std::size_t kMaxAttributes = 256;
  static constexpr std::size_t kMaxToken = 8u << 20;  // one tag or text run

  // The source must outlive the tokenizer.
  explicit TXmlTokenizer(TXmlSource& source);

  TXmlEvent Next();

  // Element (StartElement, EndElement): local name and namespace; Depth is 1 for the root.
  std::string_view LocalName() const { return local_; }
  TXmlNs Namespace() const { return ns_; }
  std::size_t Depth() const { return depth_; }
  // True for an element in the SpreadsheetML namespace (or in none) with this local name.
  bool IsMain(std::string_view local) const {
    return local_ == local && (ns_ == TXmlNs::Main || ns_ == TXmlNs::None);
  }

  // Attribute value of the current start element, entities resolved; nothing when absent. An
  // unprefixed name has no namespace; `ns` other than None looks for a prefixed one.
  std::optional<std::string_view> Attribute(std::string_view local, TXmlNs ns = TXmlNs::None);

  // The attributes of the current start element in document order, qualified names as written
  // and values with entities resolved: for readers that pick several attributes of a frequent
  // element in one pass instead of one lookup each.
  std::size_t AttributeCount() const { return attr_count_; }
  std::string_view AttributeName(std::size_t index) const { return attrs_[index].name; }
  std::string_view AttributeValue(std::size_t index);

  // Text (Text): character data or a CDATA section, entities resolved. A text may come as several
  // Text events in a row.
  std::string_view Text() const { return text_; }

  // Right after a StartElement that is not empty: when the element holds nothing but plain
  // character data (no markup, references or carriage returns) and its end tag is already
  // buffered, sets `text` to it and consumes the element as if Text and EndElement had been read.
  // Otherwise returns false and changes nothing. Saves two events per value on the hot path.
  bool TakeSimpleText(std::string_view& text);

  // Right after a StartElement that is not empty: when the element holds exactly one child
  // written `<child>` (no prefix, no attributes) with plain character data, followed at once by
  // the element's own end tag, all of it buffered, sets `text` to the child's text and consumes
  // up to and including the element's end tag, as if every event in between had been read.
  // Otherwise returns false and changes nothing. A worksheet cell `<c r="A1"><v>1</v></c>` is
  // the pattern this saves five events on.
  bool TakeOnlyChildText(std::string_view child, std::string_view& text);

  // Between events, for a reader with its own scanner for a frequent, simple element: the bytes
  // buffered and not read yet, the buffer refilled first when fewer than `want` remain (fewer may
  // still come back near the end of the document). Empty while an event is owed (the end of an
  // empty element) or after the end. Views from earlier calls become invalid.
  std::string_view Unread(std::size_t want);
  // Consumes `size` bytes of what Unread returned. They must hold whole elements (or blanks), none
  // of them declaring a namespace: depth and scopes stay as they are.
  void Skip(std::size_t size) { begin_ += size; }
  // Consumes `size` bytes of what Unread returned that hold the start tag, named `name` as
  // written, of an element that is not empty and declares no namespace, as if its StartElement
  // had been read (Depth grows by one). False, consuming nothing, when the element would go past
  // the depth bound.
  bool SkipStartTag(std::size_t size, std::string_view name);
  // Consumes `size` bytes of what Unread returned that hold the end tag of the current element,
  // as if its EndElement had been read and the next event begun. The caller checks with
  // IsOpenElement that the tag closes it.
  void SkipEndTag(std::size_t size);
  // Between events: true when the innermost open element's name as written is `name`.
  bool IsOpenElement(std::string_view name) const { return OpenName() == name; }

 private:
  struct Attr {
    std::string_view name;  // qualified
    char* value;            // into buffer_, decoded in place on first use
    std::size_t size;
    bool needs_decoding;
  };
  struct Scope {
    std::string prefix;
    TXmlNs ns;
    std::size_t depth;
  };
  enum class Scan : std::uint8_t { Done, More, Bad };

  bool Fill();  // moves the unread bytes forward and reads more; false at the end of the source
  void CloseEnded();  // leaves the element whose EndElement was the last event
  // Reads the markup at begin_ ('<'): Done with an event in `event`, Done with nothing for
  // skipped markup (comments, processing instructions, DOCTYPE), More when the token is cut off.
  Scan ParseMarkup(TXmlEvent& event, bool& has_event);
  Scan ParseStartTag(char* p, char* end, char*& tag_end);
  TXmlNs Resolve(std::string_view prefix);
  // Sets local_ and ns_ from a qualified name; `colon` is the position of its ':' or npos.
  void SetElementName(std::string_view name, std::size_t colon);
  static TXmlNs NamespaceOf(std::string_view uri);
  static std::size_t DecodeInPlace(char* p, std::size_t size);
  TXmlEvent Stop();
  // The end of the source: Stop after a complete document, else raises Error.
  TXmlEvent Finish();
  std::string_view OpenName() const {
    return std::string_view(open_names_).substr(name_starts_[depth_]);
  }
  void OpenElement(std::string_view name);
  // Raises Error: `what` happened at byte `at` of the buffer.
  [[noreturn]] void Damaged(const std::string& what, const char* at) const;
  [[noreturn]] void Cut() const;      // the source ended inside markup or an element
  [[noreturn]] void TooLong() const;  // a token would not fit the buffer

  TXmlSource* source_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;      // first unread byte
  std::size_t end_ = 0;        // one past the last byte read
  std::uint64_t shifted_ = 0;  // bytes moved out of the buffer before begin_, for positions
  bool source_done_ = false;
  bool stopped_ = false;
  bool saw_root_ = false;
  bool pending_end_ = false;    // an empty element owes its EndElement
  bool close_pending_ = false;  // the element just ended still counts in depth_ and scopes_
  std::size_t depth_ = 0;

  // The names of the open elements as written, one after another; name_starts_[d] is where the
  // name of the element at depth d begins (index 0 stands for the document: nothing open).
  std::string open_names_;
  std::array<std::uint32_t, kMaxDepth + 1> name_starts_{};

  std::string_view local_;
  std::string_view qualified_;  // the name of the last start tag as written
  TXmlNs ns_ = TXmlNs::None;
  std::string_view text_;
  std::array<Attr, kMaxAttributes> attrs_{};
  std::size_t attr_count_ = 0;
  std::vector<Scope> scopes_;
  // The last prefix resolved, reused while no scope was opened or closed.
  std::string cached_prefix_;
  TXmlNs cached_ns_ = TXmlNs::None;
  bool cache_valid_ = false;
  TXmlNs default_ns_ = TXmlNs::None;
  bool default_valid_ = false;
};

}  // namespace vellutab
