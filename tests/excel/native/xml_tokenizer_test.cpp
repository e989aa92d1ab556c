#include "excel/native/xml_tokenizer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/error.h"

namespace vellutab {
namespace {

// Hands out the document a few bytes at a time, so tokens straddle the reads.
class TrickleSource : public TXmlSource {
 public:
  TrickleSource(std::string data, std::size_t step, std::string name = "")
      : data_(std::move(data)), step_(step), name_(std::move(name)) {}
  std::string_view Name() const override { return name_; }
  std::size_t Read(char* buffer, std::size_t capacity) override {
    const std::size_t size = std::min({capacity, step_, data_.size() - at_});
    std::memcpy(buffer, data_.data() + at_, size);
    at_ += size;
    return size;
  }

 private:
  std::string data_;
  std::size_t step_;
  std::string name_;
  std::size_t at_ = 0;
};

const char* NsName(TXmlNs ns) {
  switch (ns) {
    case TXmlNs::None:
      return "";
    case TXmlNs::Main:
      return "main:";
    case TXmlNs::OfficeRels:
      return "rels:";
    case TXmlNs::Xml:
      return "xml:";
    default:
      return "other:";
  }
}

// Events as text: <ns:name a=value>, [text], </name>; the attribute `a` is shown when present.
std::string Events(const std::string& xml, std::size_t step = 1 << 20) {
  TrickleSource source(xml, step);
  TXmlTokenizer tokenizer(source);
  std::string out;
  for (TXmlEvent event = tokenizer.Next(); event != TXmlEvent::End; event = tokenizer.Next()) {
    switch (event) {
      case TXmlEvent::StartElement: {
        out +=
            "<" + std::string(NsName(tokenizer.Namespace())) + std::string(tokenizer.LocalName());
        if (const auto a = tokenizer.Attribute("a")) out += " a=" + std::string(*a);
        if (const auto id = tokenizer.Attribute("id", TXmlNs::OfficeRels)) {
          out += " r:id=" + std::string(*id);
        }
        out += ">";
        break;
      }
      case TXmlEvent::EndElement:
        out += "</" + std::string(tokenizer.LocalName()) + ">";
        break;
      case TXmlEvent::Text:
        out += "[" + std::string(tokenizer.Text()) + "]";
        break;
      case TXmlEvent::End:
        break;
    }
  }
  return out;
}

constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

TEST(XmlTokenizer, ReadsWhatWorkbookPartsUse) {
  const std::string with_ns = std::string("<x:a xmlns:x=\"") + kMain + "\" xmlns:q=\"" + kRels +
                              "\"><x:b q:id=\"rId1\"/><c/></x:a>";
  struct Case {
    std::string xml;
    std::string events;
  };
  const Case cases[] = {
      // declaration, comment and processing instruction are skipped; empty elements end at once
      {"<?xml version=\"1.0\"?>\n<!-- c --><r><?pi x?><e a='1'/>t</r>", "<r><e a=1></e>[t]</r>"},
      // predefined entities and character references, in text and in attributes
      {"<r a=\"&lt;&amp;&#65;&#x42;&quot;\">&gt;&apos;&#233;&#x1F600;</r>",
       "<r a=<&AB\">[>'\xC3\xA9\xF0\x9F\x98\x80]</r>"},
      // unknown or invalid references stay as written
      {"<r>&nbsp;&#0;&#xD800;&</r>", "<r>[&nbsp;&#0;&#xD800;&]</r>"},
      // CDATA is taken literally
      {"<r><![CDATA[<b>&amp;</b>]]></r>", "<r>[<b>&amp;</b>]</r>"},
      // a DOCTYPE with an internal subset is skipped; its entity is never expanded
      {"<!DOCTYPE r [<!ENTITY big \"xxxxxxxx\"> ]><r>&big;</r>", "<r>[&big;]</r>"},
      // a '>' inside an attribute value does not end the tag, nor does the other quote character
      {"<r a=\"x>y\"/>", "<r a=x>y></r>"},
      {"<r a='say \"hi\" &amp; go'/>", "<r a=say \"hi\" & go></r>"},
      // line ends become single line feeds
      {"<r>a\r\nb\rc</r>", "<r>[a\nb\nc]</r>"},
      // namespaces are told by their URI, whatever the prefix
      {with_ns, "<main:a><main:b r:id=rId1></b><c></c></a>"},
      {std::string("<a xmlns=\"") + kMain + "\"><b xmlns=\"urn:x\"/><c/></a>",
       "<main:a><other:b></b><main:c></c></a>"},
      // blanks in end tags and after the document
      {"<r><e></e ></r>\r\n  ", "<r><e></e></r>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    EXPECT_EQ(Events(c.xml), c.events);
    // the same events when the bytes arrive one at a time
    EXPECT_EQ(Events(c.xml, 1), c.events);
  }
}

TEST(XmlTokenizer, ListsAttributesInDocumentOrder) {
  TXmlMemorySource source("<c r=\"B7\" s='2' x:t=\"a&amp;b\" t=\"s\"/>");
  TXmlTokenizer tokenizer(source);
  ASSERT_EQ(tokenizer.Next(), TXmlEvent::StartElement);
  std::string listed;
  for (std::size_t i = 0; i < tokenizer.AttributeCount(); ++i) {
    listed += std::string(tokenizer.AttributeName(i)) + "=" +
              std::string(tokenizer.AttributeValue(i)) + ";";
  }
  EXPECT_EQ(listed, "r=B7;s=2;x:t=a&b;t=s;");
  // a value read again stays decoded once
  EXPECT_EQ(tokenizer.AttributeValue(2), "a&b");
}

TEST(XmlTokenizer, TakesPlainElementTextInOneStep) {
  // Each v element is taken whole when it can be; otherwise its events come one by one.
  const std::string xml = "<c><v>12</v><v></v><v>a&amp;b</v><v>x<i/></v><v/><v>cut</v></c>";
  for (const std::size_t step : {std::size_t{1} << 20, std::size_t{7}}) {
    SCOPED_TRACE(step);
    TrickleSource source(xml, step);
    TXmlTokenizer tokenizer(source);
    std::string out;
    for (TXmlEvent event = tokenizer.Next(); event != TXmlEvent::End; event = tokenizer.Next()) {
      std::string_view text;
      if (event == TXmlEvent::StartElement && tokenizer.LocalName() == "v" &&
          tokenizer.TakeSimpleText(text)) {
        out += "{" + std::string(text) + "}";
      } else if (event == TXmlEvent::StartElement) {
        out += "<" + std::string(tokenizer.LocalName()) + ">";
      } else if (event == TXmlEvent::EndElement) {
        out += "</" + std::string(tokenizer.LocalName()) + ">";
      } else if (event == TXmlEvent::Text) {
        out += "[" + std::string(tokenizer.Text()) + "]";
      }
      if (event != TXmlEvent::Text) out += std::to_string(tokenizer.Depth());
    }
    // Taken or not, every element reads the same once "{t}2" is spelled as its events.
    std::string spelled;
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (out[i] != '{') {
        spelled += out[i];
        continue;
      }
      const std::size_t close = out.find('}', i);
      const std::string text = out.substr(i + 1, close - i - 1);
      spelled += "<v>2" + (text.empty() ? "" : "[" + text + "]") + "</v>";
      i = close;
    }
    EXPECT_EQ(spelled,
              "<c>1<v>2[12]</v>2<v>2</v>2<v>2[a&b]</v>2<v>2[x]<i>3</i>3</v>2<v>2</v>2"
              "<v>2[cut]</v>2</c>1");
    if (step > xml.size()) {
      EXPECT_EQ(out.substr(0, 8), "<c>1{12}");  // with the whole document buffered, taken at once
    }
  }
}

TEST(XmlTokenizer, TakesAnElementWithOnlyAPlainChildInOneStep) {
  // Only the first, fourth and last c are the exact pattern; the others come event by event.
  const std::string xml =
      "<row><c r=\"A1\"><v>12</v></c><c><v a=\"1\">3</v></c><c><v>4</v> </c>"
      "<x:c xmlns:x=\"urn:x\"><v>5</v></x:c><c><v>a&amp;b</v></c><c/><c><v>7</v></c></row>";
  for (const std::size_t step : {std::size_t{1} << 20, std::size_t{5}}) {
    SCOPED_TRACE(step);
    TrickleSource source(xml, step);
    TXmlTokenizer tokenizer(source);
    std::string out;
    for (TXmlEvent event = tokenizer.Next(); event != TXmlEvent::End; event = tokenizer.Next()) {
      std::string_view text;
      if (event == TXmlEvent::StartElement && tokenizer.LocalName() == "c" &&
          tokenizer.TakeOnlyChildText("v", text)) {
        out += "{" + std::string(text) + "}";
      } else if (event == TXmlEvent::StartElement) {
        // '*' marks an element outside the default namespace: x's scope must end with x:c
        out += "<" + std::string(tokenizer.LocalName()) +
               (tokenizer.Namespace() == TXmlNs::Other ? "*" : "") +
               std::to_string(tokenizer.Depth()) + ">";
      } else if (event == TXmlEvent::EndElement) {
        out += "</" + std::string(tokenizer.LocalName()) + std::to_string(tokenizer.Depth()) + ">";
      } else {
        out += "[" + std::string(tokenizer.Text()) + "]";
      }
    }
    const std::string events = "<v3>[3]</v3></c2><c2><v3>[4]</v3>[ ]</c2>" + std::string("{5}") +
                               "<c2><v3>[a&b]</v3></c2><c2></c2>";
    if (step > xml.size()) {
      EXPECT_EQ(out, "<row1>{12}<c2>" + events + "{7}</row1>");
    } else {
      // Cut off by the reads, a cell may be read event by event; it reads the same either way.
      std::string spelled;
      for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] != '{') {
          spelled += out[i];
          continue;
        }
        const std::size_t close = out.find('}', i);
        spelled += "<c2><v3>[" + out.substr(i + 1, close - i - 1) + "]</v3></c2>";
        i = close;
      }
      EXPECT_NE(spelled.find("[5]</v3></c2><c2><v3>[a&b]"), std::string::npos) << spelled;
      EXPECT_EQ(spelled.substr(0, 6), "<row1>");
      EXPECT_TRUE(spelled.ends_with("<c2></c2><c2><v3>[7]</v3></c2></row1>")) << spelled;
    }
  }
}

// Reads every event of `xml`, `step` bytes at a time, from a source named `name`; returns the
// message of the Error that ends it, empty when none does.
std::string ErrorOf(const std::string& xml, std::size_t step, const std::string& name = "") {
  TrickleSource source(xml, step, name);
  TXmlTokenizer tokenizer(source);
  try {
    while (tokenizer.Next() != TXmlEvent::End) {
    }
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

TEST(XmlTokenizer, RefusesDamagedXmlSayingWhatAndWhere) {
  std::string deep;
  for (std::size_t i = 0; i <= TXmlTokenizer::kMaxDepth; ++i)
    deep += "<d>";
  const std::string long_text = "<r>" + std::string(TXmlTokenizer::kMaxToken + 1, 'x') + "</r>";
  struct Case {
    std::string xml;
    std::string error;
  };
  const Case cases[] = {
      {"<r><e a=1/><f/></r>", "the XML is not well formed (at byte 3)"},
      {"<r><e a=\"x<y\"/><f/></r>", "the XML is not well formed (at byte 3)"},
      {"<r><!WHAT></r>", "the XML is not well formed (at byte 3)"},
      {"<r><e>cut", "the XML ends before the element <e> is closed (at byte 9)"},
      {"<r><e a=\"never closed", "the XML ends before the element <r> is closed (at byte 21)"},
      {"<r", "the XML ends inside a tag (at byte 2)"},
      {"<r><c><v>1</c></r>", "the end tag </c> does not close <v> (at byte 10)"},
      {"<x:r></y:r>", "the end tag </y:r> does not close <x:r> (at byte 5)"},
      {"<r/></r>", "the end tag </r> does not close any element (at byte 4)"},
      {"</></>", "the end tag </> does not close any element (at byte 0)"},
      {"", "it holds no XML element (at byte 0)"},
      {"<?xml version=\"1.0\"?>\n", "it holds no XML element (at byte 22)"},
      {deep, "elements are nested deeper than 256 (at byte 768)"},
      {long_text, "a tag or text runs past 8 MB (at byte 3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml.substr(0, 40));
    EXPECT_EQ(ErrorOf(c.xml, c.xml.size() + 1), "The XML is damaged: " + c.error);
    // the same when the bytes arrive one at a time (the long cases would take too many reads)
    if (c.xml.size() < 1000) {
      EXPECT_EQ(ErrorOf(c.xml, 1), "The XML is damaged: " + c.error);
    }
  }
  EXPECT_EQ(ErrorOf("<r>", 4, "xl/worksheets/sheet1.xml"),
            "The part xl/worksheets/sheet1.xml is damaged: the XML ends before the element <r> is "
            "closed (at byte 3)");
}

}  // namespace
}  // namespace vellutab
