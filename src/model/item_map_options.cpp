/*
 * Maps source-set items onto the destination. The map keeps no keys of its own, so save and load
 * do nothing and SameAs checks only the class. ItemCount comes from the source set, and ConfigItem
 * sets up the source and destination for one item index.
 */
#include "model/item_map_options.h"

#include "model/set_options.h"

namespace vellutab {

void TItemMapOptions::SaveToFile(TMyIniFile& /*ini*/, std::string_view /*section*/) {}
void TItemMapOptions::LoadFromFile(const TMyIniFile& /*ini*/, std::string_view /*section*/) {}

bool TItemMapOptions::SameAs(const TDataConvertModel& other) const {
  return other.ClassName() == ClassName();
}

int TItemMapOptions::ItemCount() {
  // SetSourceSet must have been given a non-null set first; TConvertSession does this in its
  // constructor.
  return SourceSet->ItemCount();
}

void TItemMapOptions::AfterConvertOne(int /*index*/) {}

void T1To1ItemMapOptions::ConfigItem(int /*index*/) {}

void TNTo1ItemMapOptions::ConfigItem(int index) {
  SourceSet->ConfigItem(index);
  // DestSet and its DestOptions must both be set before an item is configured.
  TDestOptions& dest = *DestSet->DestOptions;
  dest.SharedDest = true;
  dest.IsFirstItem = index == 0;
  // With 3 items, index 0 is first and index 2 is last; with 1 item, index 0 is both.
  dest.IsLastItem = index + 1 == ItemCount();
}

void TNToNItemMapOptions::ConfigItem(int index) {
  SourceSet->ConfigItem(index);
  DestSet->ConfigItem(index);
}

}  // namespace vellutab
