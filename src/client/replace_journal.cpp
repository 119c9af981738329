/*
 * Turns a ReplaceRecord into journal text and back, and keeps that text at one fixed path through
 * the platform file system. FormatJournal writes a header line, a state line, one tab-separated
 * "file" line per entry and a closing "end" line, each ending in "\r\n". ParseJournal accepts
 * exactly that shape, also takes bare "\n" line ends, and rejects the whole text on any bad line.
 * Write goes through a copy beside the journal and a rename, so Read finds either the old content
 * or the new. Read tells a missing journal apart from one that cannot be read or parsed.
 */
#include "client/replace_journal.h"

#include "client/path_parts.h"
#include "common/managed_programs.h"

namespace morvalen::client {
namespace {

constexpr std::string_view kHeader = "Morvalen replacement journal 1";
constexpr std::string_view kPending = "state pending";
constexpr std::string_view kComplete = "state complete";
constexpr std::string_view kEnd = "end";

// Every piece is kept, empty ones too: "a\t\tb" gives three pieces, "" gives one empty piece, and
// a trailing separator gives an empty last piece.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

std::optional<JournalEntry> ParseEntry(std::string_view line) {
  const std::vector<std::string_view> fields = Split(line, '\t');
  // The flag must be exactly "0" or "1". Any other field count, such as a path holding a tab,
  // makes the line invalid.
  if (fields.size() != 5 || fields[0] != "file" || (fields[1] != "0" && fields[1] != "1")) return std::nullopt;
  for (std::size_t i = 2; i < 5; ++i)
    if (fields[i].empty()) return std::nullopt;
  return JournalEntry{std::string(fields[2]), std::string(fields[3]), std::string(fields[4]), fields[1] == "1"};
}

}  // namespace

std::string FormatJournal(const ReplaceRecord& record) {
  // The state line follows `complete`, and entries are written in their order, which ParseJournal
  // restores.
  std::string text = std::string(kHeader) + "\r\n" + std::string(record.complete ? kComplete : kPending) + "\r\n";
  for (const JournalEntry& e : record.entries)
    text += std::string("file\t") + (e.had_installed ? "1" : "0") + "\t" + e.installed + "\t" + e.backup + "\t" +
            e.fresh + "\r\n";
  return text + std::string(kEnd) + "\r\n";
}

std::optional<ReplaceRecord> ParseJournal(std::string_view text) {
  std::vector<std::string_view> lines = Split(text, '\n');
  for (std::string_view& line : lines)
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // Only the empty piece after the final line end is dropped; a blank line anywhere else fails
  // ParseEntry. For example, "H\r\nstate pending\r\nend\r\n" gives H, "state pending", "end" and
  // "", which leaves three lines and no entries.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.size() < 3 || lines[0] != kHeader || lines.back() != kEnd) return std::nullopt;
  if (lines[1] != kPending && lines[1] != kComplete) return std::nullopt;
  ReplaceRecord record;
  record.complete = lines[1] == kComplete;
  // Every line between the state line and "end" must be an entry. One bad entry discards the whole
  // record, so a partial record is never returned.
  for (std::size_t i = 2; i + 1 < lines.size(); ++i) {
    std::optional<JournalEntry> entry = ParseEntry(lines[i]);
    if (!entry) return std::nullopt;
    record.entries.push_back(std::move(*entry));
  }
  return record;
}

std::string JournalPath(bool launcher) {
  return std::string(common::kUpdateFolder) + (launcher ? "Tollink" : "Tollex") + ".replacing";
}

bool ReplaceJournal::Write(const ReplaceRecord& record) {
  const std::string folder = SplitPath(path_).folder;
  // The folder is created only when it is missing. A failure here leaves any old journal as it
  // was.
  if (!files_.DirectoryExists(folder) && !files_.CreateDirectories(folder)) return false;
  const std::optional<std::string> beside = files_.WriteFileBeside(path_, FormatJournal(record));
  if (!beside) return false;
  // When the rename fails, the copy is removed so that no stray file stays beside the journal.
  if (files_.RenameFile(*beside, path_)) return true;
  files_.RemoveFile(*beside);
  return false;
}

ReplaceJournal::State ReplaceJournal::Read(ReplaceRecord& record) const {
  if (!files_.FileExists(path_)) return State::kNone;
  const std::optional<std::string> text = files_.ReadFile(path_);
  // A journal that exists but cannot be read counts as damaged, just like text that does not
  // parse.
  std::optional<ReplaceRecord> parsed = text ? ParseJournal(*text) : std::nullopt;
  if (!parsed) return State::kDamaged;
  // `record` is assigned only on success; on kNone or kDamaged it keeps what the caller passed.
  record = std::move(*parsed);
  return State::kRecorded;
}

// A journal that is already gone counts as removed.
bool ReplaceJournal::Remove() { return !files_.FileExists(path_) || files_.RemoveFile(path_); }

}  // namespace morvalen::client
