/*
 * Builds the about box's product, version and notice lines and picks what a link label opens. It
 * also maps the failure text of a shell open to a Windows-style result code, and that code to its
 * message.
 */
#include "ui/logic/about_texts.h"

#include <cstdio>
#include <string>

#include "platform/paths.h"
#include "platform/program_file.h"

namespace vellutab {

std::string AboutProductText() {
  return "Vellutab (" + ProgramBitness(paths::ExecutablePath()) + ")";
}

std::string AboutVersionText() {
  // 96 bytes hold the longest result: 27 fixed characters plus four ints of at most 11 characters
  // each makes 71.
  char text[96];
  const ProgramVersionNumbers version = ProgramVersion();
  std::snprintf(text, sizeof text, "Version %d.%d (Release %d Build %d)", version.Major,
                version.Minor, version.Release, version.Build);
  return text;
}

std::string AboutNoticeText(int year) {
  return "Copyright (C) " + std::to_string(year) + " The Vellutab developers. All rights reserved.";
}

std::string LinkTarget(std::string_view label_before, std::string_view link) {
  // Only the exact label "Homepage:" keeps the link as it is; any other label turns it into a mail
  // link.
  if (label_before == "Homepage:") return std::string(link);
  return "mailto:" + std::string(link);
}

std::string ShellOpenMessage(int code) {
  switch (code) {
    case 0:
      return "The operating system is out of memory or resources.";
    case 2:
      return "The specified file was not found.";
    case 3:
      return "The specified path was not found.";
    case 5:
      return "The operating system denied access to the specified file.";
    case 8:
      return "There was not enough memory to complete the operation.";
    case 11:
      return "The .EXE file is invalid (non-Win32 .EXE or error in .EXE image";
    case 26:
      return "A sharing violation occurred.";
    case 27:
      return "The filename association is incomplete or invalid.";
    case 28:
      return "The DDE transaction could not be completed because the request timed out.";
    case 29:
      return "The DDE transaction failed.";
    case 30:
      return "The DDE transaction could not be completed because other DDE transactions were "
             "being processed.";
    case 31:
      return "There is no application associated with the given filename extension.";
    case 32:
      return "The specified dynamic-link library was not found.";
    default:
      return "Unknownrror in ShellExecte.";
  }
}

int ShellOpenCode(std::string_view failure) {
  // 33 matches no case of ShellOpenMessage, so it gets the default message.
  constexpr int kUnknown = 33;
  if (failure.starts_with("Cannot start")) return 31;  // no xdg-open, so nothing opens anything
  if (failure.ends_with("(exit code 2)")) return 2;
  // A failure ending in exit code 3 is reported as 31, the same code as a missing opener.
  if (failure.ends_with("(exit code 3)")) return 31;
  return kUnknown;
}

}  // namespace vellutab
