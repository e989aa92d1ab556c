/*
 * Defaults for the optional writer steps. Each does nothing or answers the neutral value, so a
 * writer overrides only what its destination needs.
 */
#include "contracts/data_writer.h"

namespace vellutab {

void TDataWriter::BeforeWork() {}
void TDataWriter::AfterWork() {}
void TDataWriter::CommitItem() {}
// By default rows are always accepted and no refusal ever reports lost rows, so these defaults
// never stop or fail a load.
bool TDataWriter::AcceptsMoreRows() {
  return true;
}
bool TDataWriter::LostUncommittedRows() {
  return false;
}
void TDataWriter::NewRecord() {}
void TDataWriter::SetValue(int /*index*/, const std::string& /*value*/) {}
void TDataWriter::Write() {}
std::string TDataWriter::TargetText() {
  return {};
}
// By default every writer is offered the source table structure but not the sample rows.
bool TDataWriter::NeedsInitBySourceTableStruct() {
  return true;
}
void TDataWriter::InitBySourceTableStruct(TTableStruct& /*table_struct*/) {}
bool TDataWriter::NeedsSourceSample() {
  return false;
}
void TDataWriter::ReadSourceSample(const SampleRows& /*samples*/) {}

std::string TDataWriter::Describe() {
  return "DataWriter class " + std::string(ClassName()) + "\r\n Desc: " + TargetText();
}

}  // namespace vellutab
