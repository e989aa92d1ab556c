#include <string>
#include <vector>

#include "app/application.h"
#include "excel/excel_classes.h"
#include "log/log.h"
#include "platform/program_config.h"

int main(int argc, char** argv) {
  using namespace vellutab;
  try {
    ReadConfig();
  } catch (const std::exception& error) {
    // A broken config.ini leaves the defaults in force; the run goes on.
    GetLogger().Error(error.what());
  }
  RegisterExcelClasses();
  SetProcessArguments(std::vector<std::string>(argv + 1, argv + argc));
  TVellutab* app = TVellutab::Instance();
  return app != nullptr ? app->RunAndDestroy() : 1;
}
