// Feeds arbitrary bytes to the XML tokenizer in uneven chunks and asks for every attribute the
// workbook readers look up.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "excel/native/xml_tokenizer.h"
#include "platform/error.h"

namespace {

// Chunk sizes come from the first byte, so tokens straddle refills in many ways.
class ChunkedSource : public vellutab::TXmlSource {
 public:
  ChunkedSource(std::string_view data, std::size_t step) : data_(data), step_(step) {}
  std::size_t Read(char* buffer, std::size_t capacity) override {
    const std::size_t size = std::min({capacity, step_, data_.size()});
    if (size > 0) std::memcpy(buffer, data_.data(), size);
    data_.remove_prefix(size);
    return size;
  }

 private:
  std::string_view data_;
  std::size_t step_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t step = 1 + data[0] % 64;
  ChunkedSource source(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), step);
  vellutab::TXmlTokenizer xml(source);
  std::size_t seen = 0;
  try {
    for (auto event = xml.Next(); event != vellutab::TXmlEvent::End; event = xml.Next()) {
      if (event == vellutab::TXmlEvent::StartElement) {
        for (const char* name : {"r", "s", "t", "numFmtId", "formatCode", "name"}) {
          if (const auto value = xml.Attribute(name)) seen += value->size();
        }
        if (const auto id = xml.Attribute("id", vellutab::TXmlNs::OfficeRels)) seen += id->size();
        seen += xml.LocalName().size();
      } else if (event == vellutab::TXmlEvent::Text) {
        seen += xml.Text().size();
      }
    }
  } catch (const vellutab::Error&) {
    // damaged XML: a message, never a crash
  }
  return seen == static_cast<std::size_t>(-1) ? 1 : 0;
}
