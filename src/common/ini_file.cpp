#include "common/ini_file.h"

#include "common/file_replace.h"
#include "platform/ansi_case.h"
#include "platform/text_codec.h"

namespace morvalen::common {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// One line of the file: [begin, end) is its content, [end, next) its line break.
struct Line {
  size_t begin = 0, end = 0, next = 0;
};

// Calls visit(line) for each line until it returns false.
template <typename Visit>
void ForEachLine(std::string_view bytes, size_t start, Visit visit) {
  size_t pos = start;
  while (pos < bytes.size()) {
    Line line{pos, pos, pos};
    while (line.end < bytes.size() && bytes[line.end] != '\r' && bytes[line.end] != '\n') ++line.end;
    line.next = line.end;
    if (line.next < bytes.size() && bytes[line.next] == '\r') ++line.next;
    if (line.next < bytes.size() && bytes[line.next] == '\n') ++line.next;
    if (!visit(line)) return;
    pos = line.next;
  }
}

std::optional<std::string_view> SectionName(std::string_view content) {
  content = Trim(content);
  if (content.empty() || content.front() != '[') return std::nullopt;
  content.remove_prefix(1);
  size_t close = content.find(']');
  return Trim(content.substr(0, close));
}

// A name inside the bytes, by position: positions stay right when the
// document is moved, views would not.
struct Span {
  size_t begin = 0, size = 0;
  std::string_view In(std::string_view bytes) const { return bytes.substr(begin, size); }
};

Span SpanOf(std::string_view bytes, std::string_view part) {
  return {static_cast<size_t>(part.data() - bytes.data()), part.size()};
}

}  // namespace

// Where the sections and keys of the document are, found in one pass.
struct IniDocument::Index {
  struct Key {
    Span name;
    Line line;
    size_t value_begin = 0;  // first byte after '=', or npos when none
  };
  struct Section {
    Span name;
    size_t insert_at = 0;  // after the last non-blank line of the section
    std::vector<Key> keys;
  };
  std::vector<Section> sections;
};

namespace {

// Where one key is, by the first matching section and its first matching key.
struct KeyPlace {
  const IniDocument::Index::Section* section = nullptr;
  const IniDocument::Index::Key* key = nullptr;
};

}  // namespace

const IniDocument::Index& IniDocument::Indexed() const {
  if (index_) return *index_;
  auto index = std::make_shared<Index>();
  const std::string_view bytes = bytes_;
  Index::Section* current = nullptr;
  ForEachLine(bytes, utf8_ ? kUtf8Bom.size() : 0, [&](const Line& line) {
    std::string_view content = bytes.substr(line.begin, line.end - line.begin);
    if (auto name = SectionName(content)) {
      current = &index->sections.emplace_back(Index::Section{SpanOf(bytes, *name), line.next, {}});
      return true;
    }
    if (!current) return true;
    if (!Trim(content).empty()) current->insert_at = line.next;
    size_t eq = content.find('=');
    std::string_view name = Trim(content.substr(0, eq));
    if (!name.empty())
      current->keys.push_back({SpanOf(bytes, name), line,
                               eq == std::string_view::npos ? std::string_view::npos : line.begin + eq + 1});
    return true;
  });
  index_ = std::move(index);
  return *index_;
}

namespace {

KeyPlace FindKey(const IniDocument::Index& index, std::string_view bytes, std::string_view section,
                 std::string_view key) {
  KeyPlace place;
  for (const auto& candidate : index.sections) {
    if (!platform::EqualsIgnoreCase(candidate.name.In(bytes), section)) continue;
    place.section = &candidate;
    for (const auto& entry : candidate.keys) {
      if (platform::EqualsIgnoreCase(entry.name.In(bytes), key)) {
        place.key = &entry;
        break;
      }
    }
    break;  // only the first matching section counts
  }
  return place;
}

}  // namespace

IniDocument::IniDocument(std::string bytes) : bytes_(std::move(bytes)) {
  utf8_ = bytes_.starts_with(kUtf8Bom);
}

std::optional<std::string> IniDocument::Get(std::string_view section, std::string_view key) const {
  std::string file_section = utf8_ ? platform::AnsiToUtf8(section) : std::string(section);
  std::string file_key = utf8_ ? platform::AnsiToUtf8(key) : std::string(key);
  KeyPlace place = FindKey(Indexed(), bytes_, file_section, file_key);
  if (!place.key) return std::nullopt;
  if (place.key->value_begin == std::string_view::npos) return std::string();
  std::string_view value = Unquote(Trim(std::string_view(bytes_).substr(
      place.key->value_begin, place.key->line.end - place.key->value_begin)));
  return utf8_ ? platform::Utf8ToAnsi(value) : std::string(value);
}

void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  std::string file_section = utf8_ ? platform::AnsiToUtf8(section) : std::string(section);
  std::string file_key = utf8_ ? platform::AnsiToUtf8(key) : std::string(key);
  std::string file_value = utf8_ ? platform::AnsiToUtf8(value) : std::string(value);
  KeyPlace place = FindKey(Indexed(), bytes_, file_section, file_key);
  const size_t insert_at = place.section ? place.section->insert_at : std::string::npos;
  std::optional<Line> key_line;
  size_t value_begin = 0;
  if (place.key) {
    key_line = place.key->line;
    value_begin = place.key->value_begin;
  }
  index_.reset();  // every position may move
  if (key_line) {
    if (value_begin == std::string_view::npos) {
      bytes_.replace(key_line->end, 0, "=" + file_value);
    } else {
      bytes_.replace(value_begin, key_line->end - value_begin, file_value);
    }
    return;
  }
  std::string entry = file_key + "=" + file_value + "\r\n";
  if (insert_at != std::string::npos) {
    // A section whose last line has no line break gets one first.
    if (insert_at > 0 && bytes_[insert_at - 1] != '\n' && bytes_[insert_at - 1] != '\r')
      entry = "\r\n" + entry;
    bytes_.insert(insert_at, entry);
    return;
  }
  if (!bytes_.empty() && bytes_.back() != '\n' && bytes_.back() != '\r') bytes_ += "\r\n";
  bytes_ += "[" + file_section + "]\r\n" + entry;
}

std::vector<std::string> IniDocument::Sections() const {
  std::vector<std::string> names;
  ForEachLine(bytes_, utf8_ ? kUtf8Bom.size() : 0, [&](const Line& line) {
    if (auto name = SectionName(std::string_view(bytes_).substr(line.begin, line.end - line.begin)))
      names.push_back(utf8_ ? platform::Utf8ToAnsi(*name) : std::string(*name));
    return true;
  });
  return names;
}

IniValue ReadIniValue(const platform::FileSystem& files, std::string_view path, std::string_view section,
                      std::string_view key) {
  if (!files.FileExists(path)) return {IniStatus::kMissing, {}};
  auto bytes = files.ReadFile(path);
  if (!bytes) return {IniStatus::kReadFailed, {}};
  auto value = IniDocument(std::move(*bytes)).Get(section, key);
  if (!value) return {IniStatus::kMissing, {}};
  return {IniStatus::kOk, std::move(*value)};
}

std::optional<FileStamp> StampOf(const platform::FileSystem& files, std::string_view path) {
  auto size = files.FileSize(path);
  auto last_write = files.LastWriteTime(path);
  if (!size || !last_write) return std::nullopt;
  return FileStamp{*size, *last_write};
}

namespace {

std::string_view FolderOf(std::string_view path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

}  // namespace

IniStatus WriteIniValue(platform::FileSystem& files, std::string_view path, std::string_view section,
                        std::string_view key, std::string_view value, IniSnapshot* written) {
  // Writing creates the file, and so the folder it goes in.
  std::string_view folder = FolderOf(path);
  if (!folder.empty() && !files.DirectoryExists(folder) && !files.CreateDirectories(folder))
    return IniStatus::kWriteFailed;
  // One writer at a time reads, changes and replaces the file: a second
  // writer's key is never lost between another's read and replace.
  std::unique_ptr<platform::FileLock> lock = files.LockFile(path, kIniLockWait);
  if (!lock) return IniStatus::kBusy;
  std::string bytes;
  if (files.FileExists(path)) {
    auto current = files.ReadFile(path);
    if (!current) return IniStatus::kReadFailed;
    bytes = std::move(*current);
  }
  IniDocument document(std::move(bytes));
  document.Set(section, key, value);
  // The new content goes into a file of its own and then replaces the old
  // one in one step: a full disk, a crash or a reader at the wrong moment
  // finds the old file or the new one, never a part.
  std::optional<std::string> temp = files.WriteFileBeside(path, document.bytes());
  if (!temp) return IniStatus::kWriteFailed;
  std::optional<FileStamp> stamp = StampOf(files, *temp);  // a rename keeps size and time
  if (!RenameOver(files, *temp, path)) {
    files.RemoveFile(*temp);
    return IniStatus::kWriteFailed;
  }
  if (written) *written = IniSnapshot{std::move(document), stamp};
  return IniStatus::kOk;
}

}  // namespace morvalen::common
