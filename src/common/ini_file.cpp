#include "common/ini_file.h"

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

// Where a section's lines are and where its keys are.
struct SectionSpan {
  bool found = false;
  size_t insert_at = 0;  // after the last non-blank line of the section
  std::optional<Line> key_line;
  size_t value_begin = 0;  // in key_line: first byte after '=', or npos when none
};

SectionSpan FindKey(std::string_view bytes, size_t start, std::string_view section, std::string_view key) {
  SectionSpan span;
  bool inside = false;
  ForEachLine(bytes, start, [&](const Line& line) {
    std::string_view content = bytes.substr(line.begin, line.end - line.begin);
    if (auto name = SectionName(content)) {
      if (inside) return false;  // the first matching section ends here
      if (platform::EqualsIgnoreCase(*name, section)) {
        inside = span.found = true;
        span.insert_at = line.next;
      }
      return true;
    }
    if (!inside) return true;
    if (!Trim(content).empty()) span.insert_at = line.next;
    size_t eq = content.find('=');
    std::string_view name = Trim(content.substr(0, eq));
    if (!span.key_line && !name.empty() && platform::EqualsIgnoreCase(name, key)) {
      span.key_line = line;
      span.value_begin = eq == std::string_view::npos ? std::string_view::npos : line.begin + eq + 1;
    }
    return true;
  });
  return span;
}

}  // namespace

IniDocument::IniDocument(std::string bytes) : bytes_(std::move(bytes)) {
  utf8_ = bytes_.starts_with(kUtf8Bom);
}

std::optional<std::string> IniDocument::Get(std::string_view section, std::string_view key) const {
  std::string file_section = utf8_ ? platform::AnsiToUtf8(section) : std::string(section);
  std::string file_key = utf8_ ? platform::AnsiToUtf8(key) : std::string(key);
  SectionSpan span = FindKey(bytes_, utf8_ ? kUtf8Bom.size() : 0, file_section, file_key);
  if (!span.key_line) return std::nullopt;
  if (span.value_begin == std::string_view::npos) return std::string();
  std::string_view value = Unquote(Trim(std::string_view(bytes_).substr(
      span.value_begin, span.key_line->end - span.value_begin)));
  return utf8_ ? platform::Utf8ToAnsi(value) : std::string(value);
}

void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  std::string file_section = utf8_ ? platform::AnsiToUtf8(section) : std::string(section);
  std::string file_key = utf8_ ? platform::AnsiToUtf8(key) : std::string(key);
  std::string file_value = utf8_ ? platform::AnsiToUtf8(value) : std::string(value);
  SectionSpan span = FindKey(bytes_, utf8_ ? kUtf8Bom.size() : 0, file_section, file_key);
  if (span.key_line) {
    if (span.value_begin == std::string_view::npos) {
      bytes_.replace(span.key_line->end, 0, "=" + file_value);
    } else {
      bytes_.replace(span.value_begin, span.key_line->end - span.value_begin, file_value);
    }
    return;
  }
  std::string entry = file_key + "=" + file_value + "\r\n";
  if (span.found) {
    // A section whose last line has no line break gets one first.
    if (span.insert_at > 0 && bytes_[span.insert_at - 1] != '\n' && bytes_[span.insert_at - 1] != '\r')
      entry = "\r\n" + entry;
    bytes_.insert(span.insert_at, entry);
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

IniStatus WriteIniValue(platform::FileSystem& files, std::string_view path, std::string_view section,
                        std::string_view key, std::string_view value) {
  std::string bytes;
  if (files.FileExists(path)) {
    auto current = files.ReadFile(path);
    if (!current) return IniStatus::kReadFailed;
    bytes = std::move(*current);
  }
  IniDocument document(std::move(bytes));
  document.Set(section, key, value);
  // Write beside the file and swap it in, so a failed write never leaves a
  // half-written settings file behind.
  std::string temp = std::string(path) + ".tmp";
  if (files.WriteFile(temp, document.bytes()) && files.RenameFile(temp, path)) return IniStatus::kOk;
  files.RemoveFile(temp);
  return files.WriteFile(path, document.bytes()) ? IniStatus::kOk : IniStatus::kWriteFailed;
}

}  // namespace morvalen::common
