#include "excel/native/xlsx_reader.h"

#include <string>

#include "excel/native/opc_package.h"
#include "excel/native/read_ahead_source.h"
#include "excel/native/xlsb_reader.h"
#include "excel/native/xlsx_parts.h"
#include "platform/error.h"

namespace vellutab {
namespace {

constexpr std::string_view kContentTypes = "[Content_Types].xml";

const TOpcRelationship* FindKind(const std::vector<TOpcRelationship>& relationships,
                                 std::string_view kind) {
  for (const TOpcRelationship& relationship : relationships) {
    if (relationship.Kind == kind) return &relationship;
  }
  return nullptr;
}

// The content type the package declares for a single part (an Override element); empty when it
// declares none.
std::string ContentTypeOf(const TOpcPackage& package, std::string_view part) {
  const std::unique_ptr<TXmlSource> source = package.OpenPart(kContentTypes);
  TXmlTokenizer xml(*source);
  for (TXmlEvent event = xml.Next(); event != TXmlEvent::End; event = xml.Next()) {
    if (event != TXmlEvent::StartElement || xml.LocalName() != "Override") continue;
    const auto name = xml.Attribute("PartName");
    const auto type = xml.Attribute("ContentType");
    if (name && type && ResolvePartName("", *name) == part) return std::string(*type);
  }
  return {};
}

bool IsChartSheetPart(const TOpcPackage& package, std::string_view part) {
  return ContentTypeOf(package, part).find("chartsheet") != std::string::npos;
}

// A binary workbook (.xlsb) names its workbook part ".bin"; the content types say so as well.
bool IsBinaryWorkbookPart(const TOpcPackage& package, std::string_view part) {
  return part.ends_with(".bin") ||
         ContentTypeOf(package, part).find("sheet.binary") != std::string::npos;
}

void ReadPackage(const TOpcPackage& package, TNativeWorkbook& workbook) {
  if (!package.HasPart(kContentTypes)) package.OpenPart(kContentTypes);  // raises the ZIP error

  const std::vector<TOpcRelationship> package_relationships = package.Relationships("");
  const TOpcRelationship* office_document = nullptr;
  for (const TOpcRelationship& relationship : package_relationships) {
    if (relationship.Kind != "officeDocument") continue;
    if (office_document != nullptr) throw Error("More than one workbook in OPC");
    office_document = &relationship;
  }
  if (office_document == nullptr) throw Error("Can not find workbook in OPC");
  const std::string workbook_part = office_document->Target;
  if (!package.HasPart(workbook_part)) package.OpenPart(workbook_part);  // raises the ZIP error

  // A binary workbook has the same parts and relationships, its parts being records.
  const bool binary = IsBinaryWorkbookPart(package, workbook_part);
  const auto read_styles = binary ? ReadBinaryStylesPart : ReadStylesPart;
  const auto read_strings = binary ? ReadBinarySharedStringsPart : ReadSharedStringsPart;
  const auto read_workbook = binary ? ReadBinaryWorkbookPart : ReadWorkbookPart;
  const auto read_worksheet = binary ? ReadBinaryWorksheetPart : ReadWorksheetPart;

  const std::vector<TOpcRelationship> relationships = package.Relationships(workbook_part);
  if (const TOpcRelationship* styles = FindKind(relationships, "styles")) {
    read_styles(*package.OpenPart(styles->Target), workbook);
  }
  if (const TOpcRelationship* strings = FindKind(relationships, "sharedStrings")) {
    read_strings(*package.OpenPart(strings->Target), workbook);
  }
  const TXlsxWorkbookPart book = read_workbook(*package.OpenPart(workbook_part));
  workbook.SetDateSystem(book.Date1904 ? TDateSystem::d1904 : TDateSystem::d1900);

  std::uint64_t cell_budget = kMaxWorkbookCells;
  for (const TXlsxSheetEntry& entry : book.Sheets) {
    const TOpcRelationship* target = nullptr;
    for (const TOpcRelationship& relationship : relationships) {
      if (relationship.Id == entry.RelationshipId) target = &relationship;
    }
    if (target == nullptr) throw Error("Can not find worksheet in OPC");
    TNativeSheet& sheet = workbook.AddSheet(entry.Name);
    const std::unique_ptr<TXmlSource> source = package.OpenPart(target->Target);
    if (target->Kind == "chartsheet" ||
        (target->Kind != "worksheet" && IsChartSheetPart(package, target->Target))) {
      continue;  // a chart sheet is listed but holds no cells
    }
    // The worksheet is inflated on a second thread while this one parses it; no other part is
    // opened until the source is gone.
    TReadAheadSource read_ahead(*source);
    read_worksheet(read_ahead, workbook, sheet, cell_budget);
  }
}

}  // namespace

void ReadXmlWorkbook(std::vector<std::uint8_t> bytes, TNativeWorkbook& workbook) {
  ReadPackage(TOpcPackage(std::move(bytes)), workbook);
}

void ReadXmlWorkbookFile(const std::string& file_name, TNativeWorkbook& workbook) {
  ReadPackage(TOpcPackage(file_name), workbook);
}

}  // namespace vellutab
