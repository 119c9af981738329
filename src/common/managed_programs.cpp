/*
 * Maps program codes to display names and window identifiers from a fixed table. The table is
 * converted from UTF-8 to the ANSI code page once, on first use, through a function-local static.
 * Codes outside 0 to 99, or not listed, give an empty view, and the returned views point into that
 * static storage.
 */
#include "common/managed_programs.h"

#include <array>

#include "platform/text_codec.h"

namespace morvalen::common {
namespace {

struct ProgramEntry {
  int code;
  const char* name;    // UTF-8
  const char* window;  // UTF-8
};

constexpr ProgramEntry kPrograms[] = {
    {0, "리소스", "TfrmClient"},
    {1, "에이전트", "TFrmMain"},
    {2, "고객지원", "TfrmZadizi"},
    {3, "API 서버", "TfrmVtrRestServer"},
    {4, "키오스크", "브란텔키오스크"},  // a window title, not a class
    {5, "모잘라", "모잘라#"},
    {6, "바르도", "바르도#"},
    {7, "투비카", "투비카#"},
    {8, "퀴로", "퀴로#"},
    {98, "인트라넷 웹뷰", "TfrmWebView"},
};

// Both tables in the ANSI code page, converted once.
struct Tables {
  // Indexed directly by code, so every code in kPrograms must be below kProgramSlots; unlisted
  // slots stay empty.
  std::array<std::string, kProgramSlots> names, windows;
  Tables() {
    for (const ProgramEntry& entry : kPrograms) {
      names[entry.code] = platform::Utf8ToAnsi(entry.name);
      windows[entry.code] = platform::Utf8ToAnsi(entry.window);
    }
  }
};

const Tables& ProgramTables() {
  static const Tables tables;
  return tables;
}

bool InRange(int code) { return code >= 0 && code < kProgramSlots; }

}  // namespace

std::string_view ProgramName(int code) { return InRange(code) ? ProgramTables().names[code] : std::string_view(); }

std::string_view ProgramWindow(int code) {
  return InRange(code) ? ProgramTables().windows[code] : std::string_view();
}

// Only code 4 is looked up by window title.
bool ProgramFoundByTitle(int code) { return code == 4; }

}  // namespace morvalen::common
