/*
 * Turns XML read in chunks from a TXmlSource into a stream of pull events (start element, end
 * element, text, end), using one buffer that it refills, compacts and doubles up to kMaxToken.
 * Next drives the loop: text between tags goes to DecodeInPlace, and markup goes to ParseMarkup,
 * which skips declarations, comments and DOCTYPE, returns CDATA as text and hands start tags to
 * ParseStartTag. A start tag pushes the element's name, namespace scopes and depth at once, but
 * these are popped only on the call after its EndElement, so they stay readable while the end is
 * reported. TakeSimpleText, TakeOnlyChildText, Unread and the Skip methods consume bytes directly
 * and leave the same pending-close state that Next would. Malformed or truncated input throws an
 * Error naming the part and the absolute byte offset.
 */
#include "excel/native/xml_tokenizer.h"

#include <algorithm>
#include <cstring>

#include "platform/error.h"
#include "platform/unicode.h"

namespace vellutab {
namespace {

// Starting buffer size, 256 KiB; Fill doubles it only when a single token fills the whole buffer.
constexpr std::size_t kInitialBuffer = 256u << 10;

// Character classes of the scanning loops, one table lookup per byte instead of a chain of
// comparisons: the loops below run over every byte of every part.
constexpr std::uint8_t kSpace = 1;       // blank, tab, line feed, carriage return
// Ends an element or attribute name; ':' is left out so a prefixed name is read as one name.
constexpr std::uint8_t kNameEnd = 2;     // blank, '/', '>', '='
// Used by the element-name scan so it can stop at each ':' and note the last one as the prefix
// separator.
constexpr std::uint8_t kNameStop = 4;    // a name end or ':'
// A carriage return stops text scanning because it must be turned into a line feed, just like an
// entity.
constexpr std::uint8_t kTextStop = 8;    // '<', '&', carriage return
// Both quote characters stop the scan because the caller must check which one closes the value;
// the other quote is stepped over.
constexpr std::uint8_t kValueStop = 16;  // '"', '\'', '&', '<'

// Builds the table at compile time; a byte can belong to several classes, e.g. a blank carries
// kSpace, kNameEnd and kNameStop.
constexpr std::array<std::uint8_t, 256> MakeClasses() {
  std::array<std::uint8_t, 256> classes{};
  for (const unsigned char c : {' ', '\t', '\n', '\r'})
    classes[c] |= kSpace | kNameEnd | kNameStop;
  for (const unsigned char c : {'/', '>', '='})
    classes[c] |= kNameEnd | kNameStop;
  classes[static_cast<unsigned char>(':')] |= kNameStop;
  for (const unsigned char c : {'<', '&', '\r'})
    classes[c] |= kTextStop;
  for (const unsigned char c : {'"', '\'', '&', '<'})
    classes[c] |= kValueStop;
  return classes;
}
constexpr std::array<std::uint8_t, 256> kClasses = MakeClasses();

bool Is(char c, std::uint8_t what) {
  return (kClasses[static_cast<unsigned char>(c)] & what) != 0;
}

bool IsSpace(char c) {
  return Is(c, kSpace);
}

bool IsNameEnd(char c) {
  return Is(c, kNameEnd);
}

// The character an entity reference stands for, written to `out`; 0 when the reference is not one
// of the predefined entities or a valid character reference (it is then kept as written).
std::size_t Entity(std::string_view name, char* out) {
  // The five predefined entities are matched by name and written as one character each.
  if (name == "lt") return unicode::PutCodePoint(out, '<');
  if (name == "gt") return unicode::PutCodePoint(out, '>');
  if (name == "amp") return unicode::PutCodePoint(out, '&');
  if (name == "quot") return unicode::PutCodePoint(out, '"');
  if (name == "apos") return unicode::PutCodePoint(out, '\'');
  // Anything else must be a character reference, '#' followed by decimal or 'x'/'X' followed by
  // hex, e.g. "#x41" or "#65".
  if (name.size() < 2 || name[0] != '#') return 0;
  const bool hex = name[1] == 'x' || name[1] == 'X';
  std::string_view digits = name.substr(hex ? 2 : 1);
  // At most 8 digits keeps code within uint32_t: 8 hex digits reach at most 0xFFFFFFFF and 8
  // decimal digits at most 99999999.
  if (digits.empty() || digits.size() > 8) return 0;
  std::uint32_t code = 0;
  for (const char c : digits) {
    std::uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      return 0;
    }
    // Example: "#x41" adds 4 then 1, giving 4*16+1 = 0x41; "#65" gives 6*10+5 = 65, the same code
    // point.
    code = code * (hex ? 16 : 10) + digit;
  }
  // Zero, code points past the Unicode range and surrogates are refused, so the reference is left
  // unchanged in the text.
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return unicode::PutCodePoint(out, code);
}

}  // namespace

void RaiseDamagedPart(std::string_view part, std::string_view what) {
  // With no part name the message speaks of the XML in general rather than a named part.
  if (part.empty()) throw Error("The XML is damaged: " + std::string(what));
  throw Error("The part " + std::string(part) + " is damaged: " + std::string(what));
}

// Copies at most capacity bytes and drops them from the view; once data_ is used up it returns 0,
// which Fill takes as end of input.
std::size_t TXmlMemorySource::Read(char* buffer, std::size_t capacity) {
  const std::size_t size = std::min(capacity, data_.size());
  if (size > 0) std::memcpy(buffer, data_.data(), size);
  data_.remove_prefix(size);
  return size;
}

TXmlTokenizer::TXmlTokenizer(TXmlSource& source) : source_(&source), buffer_(kInitialBuffer) {}

// Returns false when nothing more can be added: the source has ended, or a full buffer has already
// reached kMaxToken.
bool TXmlTokenizer::Fill() {
  if (source_done_) return false;
  // Moves the unconsumed bytes to the front. Views handed out earlier (text, attribute values,
  // names) point into the buffer and stop being valid once it moves or grows.
  if (begin_ > 0) {
    // shifted_ counts every byte dropped from the front, so error offsets stay absolute within the
    // part.
    shifted_ += begin_;
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  // The buffer grows only when it is full after compaction, meaning a single token fills all of
  // it.
  if (end_ == buffer_.size()) {
    if (buffer_.size() >= kMaxToken) return false;
    buffer_.resize(std::min(buffer_.size() * 2, kMaxToken));
  }
  const std::size_t got = source_->Read(buffer_.data() + end_, buffer_.size() - end_);
  if (got == 0) {
    // Once the source has returned 0 it is never read again; later calls return false at once.
    source_done_ = true;
    return false;
  }
  end_ += got;
  return true;
}

TXmlEvent TXmlTokenizer::Stop() {
  // After this, Next returns End on every call.
  stopped_ = true;
  return TXmlEvent::End;
}

TXmlEvent TXmlTokenizer::Finish() {
  // Cut throws when an element is still open; the root check below is reached only when depth_ is
  // 0.
  if (depth_ > 0) Cut();
  if (!saw_root_) Damaged("it holds no XML element", buffer_.data() + end_);
  return Stop();
}

void TXmlTokenizer::Damaged(const std::string& what, const char* at) const {
  // Example: after 1000 bytes were shifted out, a pointer 20 bytes into the buffer is reported as
  // byte 1020.
  const std::uint64_t position = shifted_ + static_cast<std::uint64_t>(at - buffer_.data());
  RaiseDamagedPart(source_->Name(), what + " (at byte " + std::to_string(position) + ")");
}

void TXmlTokenizer::Cut() const {
  const char* const at = buffer_.data() + end_;
  // depth_ is 0 here only when the input stops in the middle of markup before any element is open.
  if (depth_ == 0) Damaged("the XML ends inside a tag", at);
  Damaged("the XML ends before the element <" + std::string(OpenName()) + "> is closed", at);
}

void TXmlTokenizer::TooLong() const {
  // Reports the limit in whole MB and points at the start of the unfinished token.
  Damaged("a tag or text runs past " + std::to_string(kMaxToken >> 20) + " MB",
          buffer_.data() + begin_);
}

void TXmlTokenizer::OpenElement(std::string_view name) {
  // Records where this element's name starts in open_names_, indexed by the already incremented
  // depth; CloseEnded truncates back to this offset.
  name_starts_[depth_] = static_cast<std::uint32_t>(open_names_.size());
  open_names_.append(name);
}

TXmlNs TXmlTokenizer::NamespaceOf(std::string_view uri) {
  // An empty URI, as in xmlns="", maps to None so that it undoes a default namespace.
  if (uri.empty()) return TXmlNs::None;
  // Both the transitional and the strict URIs map to the same namespace.
  if (uri == "http://schemas.openxmlformats.org/spreadsheetml/2006/main" ||
      uri == "http://purl.oclc.org/ooxml/spreadsheetml/main") {
    return TXmlNs::Main;
  }
  if (uri == "http://schemas.openxmlformats.org/officeDocument/2006/relationships" ||
      uri == "http://purl.oclc.org/ooxml/officeDocument/relationships") {
    return TXmlNs::OfficeRels;
  }
  if (uri == "http://schemas.openxmlformats.org/package/2006/relationships") {
    return TXmlNs::PackageRels;
  }
  if (uri == "http://schemas.openxmlformats.org/package/2006/content-types") {
    return TXmlNs::ContentTypes;
  }
  // Any URI not listed here maps to Other, which callers cannot tell apart from one another.
  return TXmlNs::Other;
}

void TXmlTokenizer::SetElementName(std::string_view name, std::size_t colon) {
  if (colon == std::string_view::npos) {
    local_ = name;
    // Unprefixed names are the common case: their namespace is kept until a scope changes.
    if (!default_valid_) {
      default_ns_ = Resolve({});
      default_valid_ = true;
    }
    ns_ = default_ns_;
  } else {
    // colon is the offset of the last ':' in name, so for "x:row" the local name is "row" and the
    // prefix is "x".
    local_ = name.substr(colon + 1);
    ns_ = Resolve(name.substr(0, colon));
  }
}

TXmlNs TXmlTokenizer::Resolve(std::string_view prefix) {
  // A one-entry cache: repeated lookups of the same prefix skip the scope search until a scope is
  // pushed or popped.
  if (cache_valid_ && prefix == cached_prefix_) return cached_ns_;
  // An unbound prefix gives Other; an unbound empty prefix gives None.
  TXmlNs ns = prefix.empty() ? TXmlNs::None : TXmlNs::Other;
  // The "xml" prefix is bound by XML itself and needs no declaration.
  if (prefix == "xml") {
    ns = TXmlNs::Xml;
  } else {
    // The search runs from the innermost scope outward, so a nested declaration hides an outer one
    // for the same prefix.
    for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
      if (it->prefix == prefix) {
        ns = it->ns;
        break;
      }
    }
  }
  cached_prefix_.assign(prefix);
  cached_ns_ = ns;
  cache_valid_ = true;
  return ns;
}

// Decodes entities and line ends inside p and returns the new length; output never gets ahead of
// input because every decoded form is no longer than its source.
std::size_t TXmlTokenizer::DecodeInPlace(char* p, std::size_t size) {
  char* out = p;
  const char* in = p;
  const char* const end = p + size;
  while (in < end) {
    const char c = *in;
    if (c == '&') {
      const auto* semicolon =
          static_cast<const char*>(std::memchr(in, ';', std::min<std::size_t>(end - in, 12)));
      if (semicolon != nullptr) {
        char encoded[4];
        // encoded holds at most 4 bytes, the most that one code point needs.
        const std::size_t n = Entity(std::string_view(in + 1, semicolon - in - 1), encoded);
        if (n > 0) {
          std::memcpy(out, encoded, n);
          out += n;
          in = semicolon + 1;
          continue;
        }
      }
      *out++ = *in++;
    } else if (c == '\r') {
      // Line ends reach the application as a single line feed.
      *out++ = '\n';
      ++in;
      // A CR LF pair becomes one line feed, and a lone CR becomes one line feed too.
      if (in < end && *in == '\n') ++in;
    } else {
      *out++ = *in++;
    }
  }
  return static_cast<std::size_t>(out - p);
}

std::string_view TXmlTokenizer::AttributeValue(std::size_t index) {
  // Values are decoded on first access and the flag is cleared, so a second call returns the same
  // bytes without decoding again.
  Attr& attr = attrs_[index];
  if (attr.needs_decoding) {
    attr.size = DecodeInPlace(attr.value, attr.size);
    attr.needs_decoding = false;
  }
  return std::string_view(attr.value, attr.size);
}

std::optional<std::string_view> TXmlTokenizer::Attribute(std::string_view local, TXmlNs ns) {
  // Attributes are searched in the order they were written; the first match wins.
  for (std::size_t i = 0; i < attr_count_; ++i) {
    Attr& attr = attrs_[i];
    if (ns == TXmlNs::None) {
      if (attr.name != local) continue;  // a prefixed name never equals a bare one
    } else {
      const std::size_t colon = attr.name.find(':');
      if (colon == std::string_view::npos || attr.name.substr(colon + 1) != local ||
          Resolve(attr.name.substr(0, colon)) != ns) {
        continue;
      }
    }
    if (attr.needs_decoding) {
      attr.size = DecodeInPlace(attr.value, attr.size);
      attr.needs_decoding = false;
    }
    return std::string_view(attr.value, attr.size);
  }
  return std::nullopt;
}

TXmlTokenizer::Scan TXmlTokenizer::ParseStartTag(char* p, char* end, char*& tag_end) {
  // One pass from just past '<' to the closing '>': nothing changes before the whole tag is in
  // the buffer, so a tag cut off by the buffer's end is simply parsed again after a refill.
  char* q = p;
  // Ends up at the last ':' in the element name, or stays null for an unprefixed name.
  char* colon = nullptr;
  for (;;) {
    while (q < end && !Is(*q, kNameStop))
      ++q;
    // A ':' continues the name; any other stop (space, '/', '>', '=') ends it.
    if (q == end || *q != ':') break;
    colon = q++;
  }
  if (q == end) return Scan::More;
  const std::string_view name(p, static_cast<std::size_t>(q - p));
  if (name.empty()) return Scan::Bad;
  // attr_count_ is reset before the tag is known to be complete; a rescan after a refill counts
  // the attributes again from zero.
  attr_count_ = 0;
  bool empty = false;
  bool declares = false;
  for (;;) {
    while (q < end && IsSpace(*q))
      ++q;
    if (q == end) return Scan::More;
    if (*q == '>') break;
    if (*q == '/') {
      if (q + 1 == end) return Scan::More;
      // A '/' must be followed straight away by '>', as in "<a/>"; anything else is malformed.
      if (q[1] != '>') return Scan::Bad;
      empty = true;
      ++q;
      break;
    }
    char* attr_name = q;
    while (q < end && !IsNameEnd(*q))
      ++q;
    const std::string_view qname(attr_name, static_cast<std::size_t>(q - attr_name));
    while (q < end && IsSpace(*q))
      ++q;
    if (q == end) return Scan::More;
    // Each attribute needs a name and '=', e.g. "<a b>" or "<a =1>" gives Bad.
    if (qname.empty() || *q != '=') return Scan::Bad;
    ++q;
    while (q < end && IsSpace(*q))
      ++q;
    if (q == end) return Scan::More;
    if (*q != '"' && *q != '\'') return Scan::Bad;
    const char quote = *q++;
    char* value = q;
    bool has_amp = false;
    for (;;) {
      while (q < end && !Is(*q, kValueStop))
        ++q;
      if (q == end || *q == quote) break;
      // A raw '<' is not allowed in an attribute value.
      if (*q == '<') return Scan::Bad;
      if (*q == '&') has_amp = true;
      ++q;  // '&' or the other quote character
    }
    if (q == end) return Scan::More;
    // kMaxAttributes caps the fixed attrs_ array; one more attribute makes the tag malformed
    // rather than being dropped.
    if (attr_count_ == kMaxAttributes) return Scan::Bad;
    // The stored value excludes the quotes; has_amp marks it for decoding on first access.
    attrs_[attr_count_++] = Attr{qname, value, static_cast<std::size_t>(q - value), has_amp};
    ++q;
    // A rough test: names like "xmlnsfoo" also set declares, but the exact filter below skips
    // them.
    if (qname.size() >= 5 && qname.substr(0, 5) == "xmlns") declares = true;
  }
  tag_end = q;
  // The depth limit is checked only after the whole tag is in the buffer, so the error points at
  // its '<'.
  if (depth_ == kMaxDepth) {
    Damaged("elements are nested deeper than " + std::to_string(kMaxDepth), p - 1);
  }
  ++depth_;
  OpenElement(name);
  saw_root_ = true;
  if (declares) {
    for (std::size_t i = 0; i < attr_count_; ++i) {
      Attr& attr = attrs_[i];
      const std::string_view qname = attr.name;
      // Keeps only "xmlns" itself (the default namespace) and "xmlns:prefix".
      if (qname.substr(0, 5) != "xmlns" || (qname.size() > 5 && qname[5] != ':')) continue;
      if (attr.needs_decoding) {
        attr.size = DecodeInPlace(attr.value, attr.size);
        attr.needs_decoding = false;
      }
      const std::string_view prefix = qname.size() == 5 ? std::string_view() : qname.substr(6);
      scopes_.push_back(
          Scope{std::string(prefix), NamespaceOf(std::string_view(attr.value, attr.size)), depth_});
      cache_valid_ = default_valid_ = false;
    }
  }
  // Runs after the tag's own declarations are pushed, so a prefix declared on this element applies
  // to its own name.
  SetElementName(name,
                 colon == nullptr ? std::string_view::npos : static_cast<std::size_t>(colon - p));
  qualified_ = name;
  // For an empty element Next reports the EndElement next without reading any more input.
  pending_end_ = empty;
  return Scan::Done;
}

TXmlTokenizer::Scan TXmlTokenizer::ParseMarkup(TXmlEvent& event, bool& has_event) {
  char* const p = buffer_.data() + begin_;
  char* const end = buffer_.data() + end_;
  const auto available = static_cast<std::size_t>(end - p);
  const std::string_view rest(p, available);
  has_event = false;
  // At least two bytes are needed to tell an end tag, a declaration or processing instruction, a
  // "<!" construct and a start tag apart.
  if (available < 2) return Scan::More;

  if (p[1] == '/') {
    char* gt = p + 2;
    std::size_t colon = std::string_view::npos;
    while (gt < end && *gt != '>') {
      // colon is stored relative to the name's start (p + 2), which is what SetElementName
      // expects.
      if (*gt == ':') colon = static_cast<std::size_t>(gt - p - 2);
      ++gt;
    }
    if (gt == end) return Scan::More;
    std::string_view name(p + 2, static_cast<std::size_t>(gt - p - 2));
    while (!name.empty() && IsSpace(name.back()))
      name.remove_suffix(1);
    // The name must match the innermost open element byte for byte, prefix included.
    if (depth_ == 0 || name != OpenName()) {
      Damaged("the end tag </" + std::string(name) + "> does not close " +
                  (depth_ == 0 ? std::string("any element") : "<" + std::string(OpenName()) + ">"),
              p);
    }
    SetElementName(name, colon);
    begin_ += static_cast<std::size_t>(gt - p) + 1;
    // The element stays open during the EndElement event; the next call closes it through
    // CloseEnded.
    close_pending_ = true;
    event = TXmlEvent::EndElement;
    has_event = true;
    return Scan::Done;
  }

  if (p[1] == '?') {
    // Processing instructions and the XML declaration are skipped without producing an event.
    const std::size_t close = rest.find("?>", 2);
    if (close == std::string_view::npos) return Scan::More;
    begin_ += close + 2;
    return Scan::Done;
  }

  if (p[1] == '!') {
    constexpr std::string_view kComment = "<!--";
    constexpr std::string_view kCdata = "<![CDATA[";
    constexpr std::string_view kDoctype = "<!DOCTYPE";
    const auto starts = [&](std::string_view marker) {
      // Compares only as many bytes as are present, so a partial marker such as "<!-" still
      // chooses its branch and then asks for more input.
      return rest.substr(0, marker.size()) == marker.substr(0, std::min(marker.size(), available));
    };
    if (starts(kComment)) {
      if (available < kComment.size()) return Scan::More;
      const std::size_t close = rest.find("-->", kComment.size());
      if (close == std::string_view::npos) return Scan::More;
      begin_ += close + 3;
      return Scan::Done;
    }
    if (starts(kCdata)) {
      if (available < kCdata.size()) return Scan::More;
      const std::size_t close = rest.find("]]>", kCdata.size());
      if (close == std::string_view::npos) return Scan::More;
      // CDATA outside the root element is treated as malformed.
      if (depth_ == 0) return Scan::Bad;
      // CDATA text is passed on as written, without entity or line-end decoding.
      text_ = rest.substr(kCdata.size(), close - kCdata.size());
      begin_ += close + 3;
      event = TXmlEvent::Text;
      has_event = true;
      return Scan::Done;
    }
    if (starts(kDoctype)) {
      if (available < kDoctype.size()) return Scan::More;
      // Skipped whole, internal subset included: nothing in it is ever expanded.
      int brackets = 0;
      char quote = 0;
      for (std::size_t i = kDoctype.size(); i < available; ++i) {
        const char c = p[i];
        if (quote != 0) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '[') {
          ++brackets;
        } else if (c == ']') {
          --brackets;
        } else if (c == '>' && brackets <= 0) {
          begin_ += i + 1;
          return Scan::Done;
        }
      }
      return Scan::More;
    }
    return Scan::Bad;
  }

  char* gt = nullptr;
  // Anything else after '<' is read as a start tag; gt receives the position of its closing '>'.
  const Scan scan = ParseStartTag(p + 1, end, gt);
  if (scan != Scan::Done) return scan;
  begin_ += static_cast<std::size_t>(gt - p) + 1;
  event = TXmlEvent::StartElement;
  has_event = true;
  return Scan::Done;
}

bool TXmlTokenizer::TakeSimpleText(std::string_view& text) {
  // Works only right after a non-empty StartElement with no close pending, and only on what is
  // already buffered; it never refills.
  if (stopped_ || pending_end_ || close_pending_) return false;
  char* const p = buffer_.data() + begin_;
  const char* const limit = buffer_.data() + end_;
  const char* lt = p;
  while (lt < limit && !Is(*lt, kTextStop))
    ++lt;
  // Text that contains '&' or a carriage return stops the scan before '<' and is left to Next, so
  // text returned here never needs decoding.
  if (lt == limit || *lt != '<') return false;
  if (limit - lt < 3 || lt[1] != '/') return false;
  const auto* gt =
      static_cast<const char*>(std::memchr(lt + 2, '>', static_cast<std::size_t>(limit - lt - 2)));
  // The end tag must match qualified_ exactly, with no spaces before '>'.
  if (gt == nullptr ||
      std::string_view(lt + 2, static_cast<std::size_t>(gt - lt - 2)) != qualified_) {
    return false;
  }
  text = std::string_view(p, static_cast<std::size_t>(lt - p));
  // Consumes the text and the end tag together; no EndElement event is reported, and
  // close_pending_ closes the element as if one had been.
  begin_ += static_cast<std::size_t>(gt + 1 - p);
  close_pending_ = true;
  return true;
}

bool TXmlTokenizer::TakeOnlyChildText(std::string_view child, std::string_view& text) {
  // The depth check keeps the child within kMaxDepth, even though the child is never actually
  // opened here.
  if (stopped_ || pending_end_ || close_pending_ || depth_ + 1 > kMaxDepth) return false;
  const char* const p = buffer_.data() + begin_;
  const char* const limit = buffer_.data() + end_;
  // Checks for a bare "<name>" (size + 2 bytes) or "</name>" (size + 3 bytes) at at, with no
  // attributes or spaces, inside the buffered bytes.
  const auto tag_is = [limit](const char* at, bool closing, std::string_view name) {
    const std::size_t size = name.size() + (closing ? 3 : 2);
    if (static_cast<std::size_t>(limit - at) < size || at[0] != '<') return false;
    const char* n = at + (closing ? 2 : 1);
    return (!closing || at[1] == '/') && std::memcmp(n, name.data(), name.size()) == 0 &&
           n[name.size()] == '>';
  };
  if (!tag_is(p, false, child)) return false;
  const char* const start = p + child.size() + 2;
  const char* lt = start;
  while (lt < limit && !Is(*lt, kTextStop))
    ++lt;
  if (lt == limit || *lt != '<' || !tag_is(lt, true, child)) return false;
  const char* const own_end = lt + child.size() + 3;
  // Example: with qualified_ "c" and child "v", the input "<v>42</v></c>" gives text "42" and
  // begin_ moves past "</c>".
  if (!tag_is(own_end, true, qualified_)) return false;
  text = std::string_view(start, static_cast<std::size_t>(lt - start));
  begin_ = static_cast<std::size_t>(own_end + qualified_.size() + 3 - buffer_.data());
  close_pending_ = true;  // as after the element's EndElement
  return true;
}

void TXmlTokenizer::CloseEnded() {
  close_pending_ = false;
  open_names_.resize(name_starts_[depth_]);
  // The caches are cleared only when a scope declared at this depth is actually popped.
  if (!scopes_.empty() && scopes_.back().depth == depth_) {
    while (!scopes_.empty() && scopes_.back().depth == depth_)
      scopes_.pop_back();
    cache_valid_ = default_valid_ = false;
  }
  // The depth goes down last, because the lookups above use the depth of the element being closed.
  --depth_;
}

std::string_view TXmlTokenizer::Unread(std::size_t want) {
  // Returns an empty view while stopped or while an empty element's EndElement is still owed.
  if (stopped_ || pending_end_) return {};
  if (close_pending_) CloseEnded();
  // Refills at most once, so the view can still be shorter than want near the end of input or when
  // the buffer is full.
  if (end_ - begin_ < want) Fill();
  return std::string_view(buffer_.data() + begin_, end_ - begin_);
}

bool TXmlTokenizer::SkipStartTag(std::size_t size, std::string_view name) {
  // Returns false without consuming anything when opening one more element would pass kMaxDepth.
  if (depth_ + 1 > kMaxDepth) return false;
  // The caller has already parsed the tag from Unread; only the name is recorded, with no
  // attributes or namespace scopes.
  begin_ += size;
  ++depth_;
  OpenElement(name);
  return true;
}

void TXmlTokenizer::SkipEndTag(std::size_t size) {
  // Closes the innermost element directly, with no check of the end tag's name.
  begin_ += size;
  CloseEnded();
}

TXmlEvent TXmlTokenizer::Next() {
  if (stopped_) return TXmlEvent::End;
  // Reports the end of an element written as "<a/>" and schedules its close, as for a normal end
  // tag.
  if (pending_end_) {
    pending_end_ = false;
    close_pending_ = true;
    return TXmlEvent::EndElement;
  }
  if (close_pending_) CloseEnded();
  for (;;) {
    // Input ending cleanly at a token boundary lands in Finish, which throws if an element is
    // still open.
    if (begin_ == end_ && !Fill()) return Finish();
    char* const p = buffer_.data() + begin_;
    const auto available = end_ - begin_;
    if (*p != '<') {
      // Texts between tags are mostly a few characters: one pass finds the '<' and notes whether
      // anything needs decoding.
      const char* lt = p;
      const char* const limit = p + available;
      bool special = false;
      for (;;) {
        while (lt < limit && !Is(*lt, kTextStop))
          ++lt;
        // The inner loop jumps past each '&' or CR and only notes it; decoding waits until the
        // text is known to be complete.
        if (lt == limit || *lt == '<') break;
        special = true;  // '&' or carriage return
        ++lt;
      }
      if (lt == limit) {
        // Text runs to the next tag; without one the document is cut off (or has trailing text).
        if (available >= kMaxToken) TooLong();
        if (Fill()) continue;
        // Trailing bytes with no tag after them are discarded before Finish checks the element
        // depth.
        begin_ = end_;
        return Finish();
      }
      const auto size = static_cast<std::size_t>(lt - p);
      begin_ += size;
      // Text outside the root element, such as blanks between prolog items, is skipped without an
      // event.
      if (depth_ == 0) continue;  // between prolog items
      std::size_t text_size = size;
      // Only text that contains '&' or CR is rewritten; the view then covers just the decoded
      // length.
      if (special) text_size = DecodeInPlace(p, size);
      text_ = std::string_view(p, text_size);
      return TXmlEvent::Text;
    }
    TXmlEvent event = TXmlEvent::End;
    bool has_event = false;
    const Scan scan = ParseMarkup(event, has_event);
    if (scan == Scan::Bad) Damaged("the XML is not well formed", p);
    if (scan == Scan::More) {
      // A token that already fills a maximum-size buffer cannot be completed by any refill.
      if (available >= kMaxToken) TooLong();
      // Running out of input mid-markup throws through Cut.
      if (!Fill()) Cut();
      continue;
    }
    // Comments, processing instructions and DOCTYPE report no event, so the loop goes on to the
    // next token.
    if (has_event) return event;
  }
}

}  // namespace vellutab
