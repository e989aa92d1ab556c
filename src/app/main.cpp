/*
 * Entry point. A lone --help or --version argument is answered at once. Otherwise the program
 * reads config.ini, registers the Excel classes and the interactive program, and hands the
 * arguments to the application instance, whose run result becomes the exit code.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/application.h"
#include "arguments/command_arguments.h"
#include "excel/excel_classes.h"
#include "log/log.h"
#include "platform/paths.h"
#include "platform/program_config.h"
#include "platform/program_file.h"
#include "ui/interactive_program.h"

namespace {

constexpr const char* kUsage =
    "usage: vellutab                      the interactive program\n"
    "       vellutab name=value ...       a command-line run:\n"
    "  session=FILE.xlf|FILE.xln   run a session file (its [TargetDB] section logs on)\n"
    "  workspace=FILE              run every session file listed in FILE\n"
    "  dest_sql=FILE | sql=FILE    run an SQL script against the database\n"
    "  logfile=FILE                append the run's log to FILE\n"
    "  access_database=FILE access_username=U access_password=P access_unicode=True|False\n"
    "exit code: 0 when everything succeeded, 1 otherwise\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace vellutab;
  // These options count only as the single argument; among other arguments "--help" is passed on
  // as an ordinary bare word.
  if (argc == 2) {
    const std::string option = argv[1];
    if (option == "--help" || option == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (option == "--version") {
      std::printf("vellutab %s\n", ProgramVersionText(paths::ExecutablePath()).c_str());
      return 0;
    }
  }
  try {
    ReadConfig();
  } catch (const std::exception& error) {
    // A broken config.ini leaves the defaults in force; the run goes on.
    GetLogger().Error(error.what());
  }
  RegisterExcelClasses();
  SetInteractiveProgram(ui::RunInteractiveProgram);
  // The arguments exclude the program name, and when no instance is made the exit code is 1.
  TVellutab* app =
      TVellutab::Instance(CommandArguments(std::vector<std::string>(argv + 1, argv + argc)));
  return app != nullptr ? app->RunAndDestroy() : 1;
}
