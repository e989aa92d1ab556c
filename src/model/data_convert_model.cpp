/*
 * Default behaviour of the option-object base: Loaded does nothing, and Description names the
 * concrete class through ClassName.
 */
#include "model/data_convert_model.h"

namespace vellutab {

void TDataConvertModel::Loaded() {}

std::string TDataConvertModel::Description() {
  return "DataConvertModel class " + std::string(ClassName());
}

}  // namespace vellutab
