/*
 * Parses the XML that describes an encrypted file into a flat list of elements in document order,
 * each with its nesting depth and its attributes. A Scanner walks the text by byte offset.
 * ReadXmlElements drives it: it skips an optional byte order mark and declaration, then reads
 * start, empty and end tags, using a stack of open names to check that each end tag matches. Every
 * unsupported construct goes through Refuse, which throws. A returned vector therefore has one
 * root element with all tags balanced.
 */
#include "accessdb/storage/encryption_xml.h"

#include "platform/error.h"

namespace vellutab::accessdb {

// Linear search in stored order; ReadXmlElements refuses repeated attribute names, so its elements
// have at most one match.
const std::string* XmlElement::Find(std::string_view attribute) const {
  for (const auto& [key, value] : attributes) {
    if (key == attribute) return &value;
  }
  return nullptr;
}

namespace {

[[noreturn]] void Refuse(const std::string& why) {
  throw Error("The encryption description is not readable XML: " + why + ".");
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ':' ||
         c == '_' || c == '-' || c == '.';
}

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool AtEnd() const { return at_ == text_.size(); }
  // substr(at_) stays in range because at_ only advances after an AtEnd check or past a prefix
  // that LookingAt just matched.
  bool LookingAt(std::string_view what) const { return text_.substr(at_).starts_with(what); }
  void SkipSpace() {
    while (!AtEnd() && IsSpace(text_[at_]))
      ++at_;
  }
  void Expect(std::string_view what) {
    if (!LookingAt(what)) Refuse("expected \"" + std::string(what) + "\" at byte " + Where());
    at_ += what.size();
  }
  // No separate rule for the first character, so a name may start with a digit, a dot or a hyphen.
  std::string Name() {
    std::size_t start = at_;
    while (!AtEnd() && IsNameChar(text_[at_]))
      ++at_;
    if (start == at_) Refuse("expected a name at byte " + Where());
    return std::string(text_.substr(start, at_ - start));
  }
  // A quoted attribute value with the five predefined entities resolved.
  std::string Value() {
    if (AtEnd() || (text_[at_] != '"' && text_[at_] != '\'')) {
      Refuse("expected a quoted value at byte " + Where());
    }
    char quote = text_[at_++];
    std::string value;
    while (true) {
      if (AtEnd()) Refuse("an attribute value is not closed");
      // Any character other than the closing quote, '<' or '&' is copied through unchanged,
      // including the other quote kind.
      char c = text_[at_++];
      if (c == quote) return value;
      if (c == '<') Refuse("\"<\" inside an attribute value");
      if (c != '&') {
        value += c;
        continue;
      }
      // Matching starts after the '&' has been consumed, so each entry includes its semicolon.
      // Numeric references such as "&#65;" match nothing and are refused.
      static constexpr std::pair<std::string_view, char> kEntities[] = {
          {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
      bool known = false;
      for (const auto& [entity, replacement] : kEntities) {
        if (LookingAt(entity)) {
          value += replacement;
          at_ += entity.size();
          known = true;
          break;
        }
      }
      if (!known) Refuse("an unsupported entity or character reference at byte " + Where());
    }
  }
  std::string Where() const { return std::to_string(at_); }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::vector<XmlElement> ReadXmlElements(std::string_view xml) {
  Scanner in(xml);
  // Only a UTF-8 byte order mark is skipped; any other leading byte that is not '<' is later
  // refused as text content.
  if (in.LookingAt("\xEF\xBB\xBF")) in.Expect("\xEF\xBB\xBF");
  if (in.LookingAt("<?xml")) {
    in.Expect("<?xml");
    // The declaration's pseudo-attributes (version, encoding, standalone) change nothing here.
    while (true) {
      in.SkipSpace();
      // The loop ends only on "?>", so an unclosed declaration fails inside Name or Expect.
      if (in.LookingAt("?>")) break;
      in.Name();
      in.SkipSpace();
      in.Expect("=");
      in.SkipSpace();
      in.Value();
    }
    in.Expect("?>");
  }
  std::vector<XmlElement> elements;
  // Names of elements whose end tag is still due; the stack's size becomes the depth of the next
  // element read.
  std::vector<std::string> open;
  bool root_done = false;
  while (true) {
    in.SkipSpace();
    if (in.AtEnd()) break;
    if (!in.LookingAt("<")) Refuse("text content at byte " + in.Where());
    // Checked before the end-tag branch, because "<!" and "<?" would otherwise be read as a start
    // tag whose name is missing.
    if (in.LookingAt("<!") || in.LookingAt("<?")) {
      Refuse("comments, CDATA, DOCTYPE and processing instructions are not expected (byte " +
             in.Where() + ")");
    }
    if (in.LookingAt("</")) {
      in.Expect("</");
      std::string name = in.Name();
      in.SkipSpace();
      in.Expect(">");
      if (open.empty() || open.back() != name) Refuse("\"</" + name + ">\" closes nothing open");
      open.pop_back();
      if (open.empty()) root_done = true;
      continue;
    }
    // Once the root has closed, only white space or further end tags may follow; an end tag then
    // fails because the stack is empty.
    if (root_done) Refuse("a second root element");
    in.Expect("<");
    XmlElement element;
    element.name = in.Name();
    element.depth = open.size();
    bool closed = false;
    while (true) {
      // Whether white space came next is noted before skipping it, so `a="1"b="2"` is refused. The
      // first attribute also needs a space after the element name.
      bool spaced =
          in.LookingAt(" ") || in.LookingAt("\t") || in.LookingAt("\r") || in.LookingAt("\n");
      in.SkipSpace();
      if (in.LookingAt("/>")) {
        in.Expect("/>");
        closed = true;
        break;
      }
      if (in.LookingAt(">")) {
        in.Expect(">");
        break;
      }
      if (!spaced) Refuse("attributes must be separated by white space (byte " + in.Where() + ")");
      std::string key = in.Name();
      in.SkipSpace();
      in.Expect("=");
      in.SkipSpace();
      std::string value = in.Value();
      if (element.Find(key)) Refuse("attribute \"" + key + "\" given twice");
      element.attributes.emplace_back(std::move(key), std::move(value));
    }
    // An empty-element tag adds nothing to the stack; if it is the root itself, the document is
    // complete.
    if (!closed) open.push_back(element.name);
    if (closed && open.empty()) root_done = true;
    elements.push_back(std::move(element));
  }
  if (!open.empty()) Refuse("element \"" + open.back() + "\" is not closed");
  // Reached for empty input, or input holding only a declaration and white space.
  if (elements.empty()) Refuse("no element");
  return elements;
}

}  // namespace vellutab::accessdb
