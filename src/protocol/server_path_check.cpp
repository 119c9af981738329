/*
 * Classifies a path text named by the server. One scan splits the text into segments at either
 * slash, counts characters and flags forbidden characters; a lead byte from 0x81 to 0xFE together
 * with its next byte counts as one character. The root form is then found, and each segment after
 * the root is inspected. The checks run in a fixed order, so a path with several problems reports
 * the first of: not absolute, invalid character, too long, climbs out or device name (segment by
 * segment), and no name.
 */
#include "protocol/server_path_check.h"

#include <array>
#include <vector>

#include "platform/ansi_case.h"

namespace morvalen::protocol {
namespace {

// This is compared with scan.characters, which includes the two drive characters that
// CheckServerPath adds back.
constexpr std::size_t kMaxPathCharacters = 259;

// The byte after a lead byte is skipped without any check, so it is neither validated nor taken
// for a separator.
bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The path cut at separators into segments; double-byte characters are kept
// whole. Also counts the characters.
struct Scan {
  std::vector<std::string_view> segments;
  std::size_t characters = 0;
  bool invalid = false;
};

Scan ScanSegments(std::string_view text) {
  Scan scan;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    ++scan.characters;
    // A lead byte that is the last byte has no partner and falls through to the single-byte
    // checks.
    if (IsLeadByte(c) && i + 1 < text.size()) {
      ++i;
      continue;
    }
    // Control characters, DEL and the reserved punctuation only set the flag and scanning goes on,
    // so the segments and the count are still complete.
    if (c < 0x20 || c == 0x7F || std::string_view("<>:\"|?*").find(static_cast<char>(c)) != std::string_view::npos) {
      scan.invalid = true;
    }
    if (IsSeparator(static_cast<char>(c))) {
      scan.segments.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  // The rest after the last separator is always pushed, so a trailing separator gives an empty
  // last segment and an empty text gives one empty segment.
  scan.segments.push_back(text.substr(start));
  return scan;
}

bool AllDots(std::string_view segment) {
  // A single dot is the current folder and passes; ".." and "..." are both treated as climbing
  // out.
  return segment.size() >= 2 && segment.find_first_not_of('.') == std::string_view::npos;
}

// Windows takes the part before the first dot, trailing blanks dropped, as a
// device when it is one of the reserved names.
bool IsDeviceName(std::string_view segment) {
  // Without a dot, find returns npos and substr keeps the whole segment; "CON .txt" gives "CON ",
  // which trims to "CON".
  std::string_view base = segment.substr(0, segment.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  static constexpr std::array<std::string_view, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
  for (auto name : kPlain) {
    if (platform::EqualsIgnoreCase(base, name)) return true;
  }
  // Only the digits 1 to 9 make a device, so "COM0" passes.
  if (base.size() == 4 && base[3] >= '1' && base[3] <= '9') {
    return platform::EqualsIgnoreCase(base.substr(0, 3), "COM") || platform::EqualsIgnoreCase(base.substr(0, 3), "LPT");
  }
  return false;
}

// How many leading segments make the root: drive ("C:") 1, UNC ("", "", server, share) 4;
// 0 when the path has neither form.
std::size_t RootSegments(std::string_view path, const std::vector<std::string_view>& segments) {
  if (path.size() >= 3 && IsAsciiLetter(path[0]) && path[1] == ':' && IsSeparator(path[2])) return 1;
  if (segments.size() >= 4 && segments[0].empty() && segments[1].empty() && !segments[2].empty() &&
      !segments[3].empty() && segments[2] != "." && segments[2] != "?") {
    return 4;
  }
  return 0;
}

}  // namespace

ServerPathProblem CheckServerPath(std::string_view path) {
  // A drive is recognised on two characters alone, so "C:" and "C:dir" reach the absolute check
  // below instead of being scanned as plain text.
  bool drive = path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':';
  // The drive's colon is the one place a colon belongs.
  Scan scan = ScanSegments(drive ? path.substr(2) : path);
  if (drive) {
    // The two drive characters were cut off before scanning and are counted back here, so "C:\"
    // plus 256 letters makes 259.
    scan.characters += 2;
    scan.segments.front() = path.substr(0, 2);  // "C:" plus what stood before the first separator
    // "C:dir" is drive-relative. "C:" alone passes this line, but RootSegments needs a separator
    // after the colon and returns 0.
    if (path.size() > 2 && !IsSeparator(path[2])) return ServerPathProblem::kNotAbsolute;
  }
  std::size_t root = RootSegments(path, scan.segments);
  // The root is checked before invalid characters, so "\\?\C:\x.ini" reports not absolute rather
  // than the "?".
  if (root == 0) return ServerPathProblem::kNotAbsolute;
  if (scan.invalid) return ServerPathProblem::kInvalidCharacter;
  if (scan.characters > kMaxPathCharacters) return ServerPathProblem::kTooLong;
  bool named = false;
  // Only segments after the root are checked, so a drive or share name is never tested for dots or
  // device names.
  for (std::size_t i = root; i < scan.segments.size(); ++i) {
    std::string_view segment = scan.segments[i];
    if (AllDots(segment)) return ServerPathProblem::kClimbsOut;
    if (IsDeviceName(segment)) return ServerPathProblem::kDeviceName;
    // Empty segments (from doubled or trailing separators) and "." do not count as a name, so
    // "C:\" and "C:\." both give kNoName.
    named = named || (!segment.empty() && segment != ".");
  }
  return named ? ServerPathProblem::kNone : ServerPathProblem::kNoName;
}

std::string_view ServerPathProblemText(ServerPathProblem problem) {
  switch (problem) {
    case ServerPathProblem::kNone: return "valid";
    case ServerPathProblem::kNotAbsolute: return "not an absolute drive or network path";
    case ServerPathProblem::kNoName: return "no file or folder name";
    case ServerPathProblem::kClimbsOut: return "climbs out with \"..\"";
    case ServerPathProblem::kInvalidCharacter: return "invalid character";
    case ServerPathProblem::kDeviceName: return "device name";
    case ServerPathProblem::kTooLong: return "longer than the system allows";
  }
  // This is reached only for a value outside the enumerators, such as one cast from an integer.
  return "invalid";
}

}  // namespace morvalen::protocol
