/*
 * Keeps unconfirmed cancellations in one file, each line a wire frame followed by optional
 * "tries=" and "aside=" marks, read by ParsePendingLine and written by FormatPendingLine. Lines
 * rereads the whole file on each call, and Load keeps only the active frames. Every change goes
 * through Change, which takes the machine-wide lock, rereads the file, lets a callback edit the
 * lines, and passes them to Store, which rewrites the file or deletes it once it is empty.
 */
#include "approval/pending_cancellations.h"

#include <algorithm>
#include <chrono>

#include "common/file_replace.h"

namespace morvalen::approval {
namespace {

constexpr std::string_view kTriesMark = "tries=";
constexpr std::string_view kAsideMark = "aside=";
// Another terminal holds the lock for a file change (milliseconds) or a
// round of sending; a change waits a little for it, not for a whole round.
constexpr std::chrono::milliseconds kChangeWait{2000};

bool IsWireFrame(std::string_view text) {
  // The blank is excluded, so a line whose text still holds a blank after its marks are taken,
  // such as "not a frame", counts as damaged.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// Takes one mark off the end of `text`; false when its last word is none.
bool TakeMark(std::string_view& text, PendingLine& line) {
  // Marks come off from the end: "0617CCCC*3 tries=3 aside=unsettled" gives the aside, then the
  // tries, then stops at the frame because no blank is left.
  size_t blank = text.rfind(' ');
  if (blank == std::string_view::npos) return false;
  std::string_view word = text.substr(blank + 1);
  if (StartsWith(word, kTriesMark)) {
    std::string_view digits = word.substr(kTriesMark.size());
    // Three digits at most keeps stoi within int; a "tries=" without digits is no mark, so it
    // stays in the text and the line turns damaged.
    if (digits.empty() || digits.size() > 3 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return false;
    line.tries = std::stoi(std::string(digits));
  } else if (StartsWith(word, kAsideMark) && word.size() > kAsideMark.size()) {
    line.aside = std::string(word.substr(kAsideMark.size()));
  } else {
    return false;
  }
  text = text.substr(0, blank);
  return true;
}

}  // namespace

PendingLine ParsePendingLine(std::string_view text) {
  PendingLine line;
  while (TakeMark(text, line)) {
  }
  line.wire = std::string(text);
  // Damage is judged after the marks are taken, so a damaged line keeps its marks and
  // FormatPendingLine writes them back.
  line.damaged = !IsWireFrame(text);
  return line;
}

std::string FormatPendingLine(const PendingLine& line) {
  std::string text = line.wire;
  // A zero count writes no mark and parses back as zero, so a line never tried stays the bare
  // frame.
  if (line.tries > 0) text += " " + std::string(kTriesMark) + std::to_string(line.tries);
  if (!line.aside.empty()) text += " " + std::string(kAsideMark) + line.aside;
  return text;
}

std::vector<PendingLine> PendingCancellations::Lines() const {
  std::vector<PendingLine> lines;
  std::string text = files_.ReadFile(kPendingCancelFile).value_or("");
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line = std::string_view(text).substr(start, end - start);
    // A bare "\n" and a last line without an end are read as well; blank lines are dropped and
    // vanish at the next Store.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) lines.push_back(ParsePendingLine(line));
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> PendingCancellations::Load() const {
  std::vector<std::string> frames;
  for (const PendingLine& line : Lines())
    if (line.active()) frames.push_back(line.wire);
  return frames;
}

bool PendingCancellations::Add(std::string_view wire) {
  return Change([&](std::vector<PendingLine>& lines) {
    lines.push_back({std::string(wire), 0, {}, false});
    return true;
  });
}

bool PendingCancellations::Remove(std::string_view wire) {
  return Change([&](std::vector<PendingLine>& lines) {
    auto found = std::find_if(lines.begin(), lines.end(), [&](const PendingLine& l) { return l.wire == wire; });
    // A callback that returns false means nothing to write, and Change still returns true, so an
    // unknown frame leaves Remove true; only the first match is erased.
    if (found == lines.end()) return false;
    lines.erase(found);
    return true;
  });
}

bool PendingCancellations::Update(std::string_view wire, const std::function<void(PendingLine&)>& change) {
  return Change([&](std::vector<PendingLine>& lines) {
    auto found = std::find_if(lines.begin(), lines.end(), [&](const PendingLine& l) { return l.wire == wire; });
    if (found == lines.end()) return false;
    change(*found);
    return true;
  });
}

bool PendingCancellations::RemoveNumber(size_t number, PendingLine* removed) {
  bool found = false;
  bool stored = Change([&](std::vector<PendingLine>& lines) {
    // Change is true when the callback declines, so `found` separates a number of 0 or past the
    // end from a stored removal.
    if (number == 0 || number > lines.size()) return false;
    found = true;
    if (removed) *removed = lines[number - 1];
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(number - 1));
    return true;
  });
  return found && stored;
}

// Reads, changes and writes the file under the lock; `change` returns false
// when there is nothing to write.
bool PendingCancellations::Change(const std::function<bool(std::vector<PendingLine>&)>& change) {
  // The lock is held until return, making read, change and write one step against other terminals;
  // after kChangeWait without it, nothing is touched.
  std::unique_ptr<platform::FileLock> lock = locks_.Take(kPendingCancelLock, kChangeWait);
  if (!lock) return false;
  std::vector<PendingLine> lines = Lines();
  if (!change(lines)) return true;
  return Store(lines);
}

bool PendingCancellations::Store(const std::vector<PendingLine>& lines) {
  // A file that is already gone counts as a successful removal.
  if (lines.empty()) return files_.RemoveFile(kPendingCancelFile) || !files_.FileExists(kPendingCancelFile);
  std::string text;
  for (const PendingLine& line : lines) text += FormatPendingLine(line) + "\r\n";
  return common::ReplaceFileContent(files_, kPendingCancelFile, text);
}

}  // namespace morvalen::approval
