#include "support/update_log_line.h"

#include <array>
#include <cstring>

#include "common/log_writer.h"

namespace morvalen::support {
namespace {

// The markers and widths the log writer lays a line out with, from its
// style: "[ " opens a field, " ]" and the divider " " close it, "##" is the
// delimiter before the message.
struct Layout {
  std::string open, close, delimiter;
  std::size_t time_width, handle_width, type_width, function_width, result_width;
  // The markers are one and two characters around a blank, as the reading
  // of fixed places below assumes; otherwise only the field-by-field reading serves.
  bool fixed_places;
};

Layout MakeLayout() {
  const common::rLOG_INFO style = common::StandardLogStyle("", 5);
  auto width = [](std::int32_t w) { return static_cast<std::size_t>(w); };
  Layout layout{style.LogItemStartData,  style.LogItemEndData + style.LogItemDivData, style.LogDelimiter,
                width(style.LogTimeLen), width(style.HandleNoLen),                    width(style.LogTypeLen),
                width(style.FuncNameLen), width(style.ResultCodeLen),                 false};
  layout.fixed_places = layout.open.size() == 2 && layout.close.size() == 3 && layout.delimiter.size() == 2;
  return layout;
}

const Layout kLayout = MakeLayout();

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

int Digit(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

int TwoDigits(std::string_view text, std::size_t at) {
  int high = Digit(text[at]), low = Digit(text[at + 1]);
  return high < 0 || low < 0 ? -1 : high * 10 + low;
}

// A type the log writer writes: "L0".."L9", "E0".."E9" (any second character
// counts as a level), "RS", "OT", "IN".
bool IsLogType(std::string_view type) {
  if (type.size() != 2) return false;
  const char a = type[0], b = type[1];
  return a == 'L' || a == 'E' || (a == 'R' && b == 'S') || (a == 'O' && b == 'T') || (a == 'I' && b == 'N');
}

// The end of the field that starts at `from` (after its "[ "): the position
// of the " ] " that closes it, or npos. Fields hold no "]" of their own, so
// the first "]" with a blank on each side closes the field.
std::size_t FieldEnd(std::string_view line, std::size_t from) {
  while (from < line.size()) {
    const void* hit = std::memchr(line.data() + from, ']', line.size() - from);
    if (hit == nullptr) return std::string_view::npos;
    std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - line.data());
    if (at > 0 && line[at - 1] == ' ' && at + 1 < line.size() && line[at + 1] == ' ') return at - 1;
    from = at + 1;
  }
  return std::string_view::npos;
}

UpdateLogLine ReadHeader(std::string_view line) {
  UpdateLogLine read;
  static constexpr std::string_view kStart = " Start ";
  std::size_t start = line.find(kStart, 3);
  if (start == std::string_view::npos || start == 3 || start + kStart.size() >= line.size() ||
      line[start + kStart.size()] != '=')
    return read;
  read.kind = UpdateLogLine::Kind::kStartHeader;
  read.program = line.substr(3, start - 3);
  return read;
}

// The message field: "[ " + text + " ] ", the closing part possibly on a
// later line.
void ReadMessage(std::string_view rest, UpdateLogLine& read) {
  if (!rest.starts_with(kLayout.open)) {
    read.message = rest;
    read.message_closed = true;
    return;
  }
  MessageContinuation message = ReadContinuation(rest.substr(kLayout.open.size()));
  read.message = message.text;
  read.message_closed = message.closed;
}

// Reading at fixed places: every line the writer writes has its fields
// where their widths put them. `Field` says whether "[ " + `width`
// characters + " ] " stand at `at`.
class FixedPlaces {
 public:
  explicit FixedPlaces(std::string_view line) : line_(line) {}

  bool Field(std::size_t at, std::size_t width) const {
    const char* p = line_.data() + at;
    return at + width + 5 <= line_.size() && p[0] == kLayout.open[0] && p[1] == kLayout.open[1] &&
           p[width + 2] == kLayout.close[0] && p[width + 3] == kLayout.close[1] && p[width + 4] == kLayout.close[2];
  }
  // The text of the field at `at` without its padding; `at` moves past it.
  std::string_view Take(std::size_t& at, std::size_t width) const {
    std::string_view text = TrimRight(line_.substr(at + 2, width));
    at += width + 5;
    return text;
  }

  // Version (when there is one), time, then type and result (level 1);
  // handle, type and result (levels 2 and 3); or handle, type, function and
  // result (4 and 5); the delimiter; the message.
  bool Read(UpdateLogLine& read) const {
    std::size_t at = 0;
    if (!Field(0, kLayout.time_width)) {  // a version field first
      std::size_t end = FieldEnd(line_, 2);
      if (end == std::string_view::npos) return false;
      read.version = TrimRight(line_.substr(2, end - 2));
      at = end + 3;
      if (!Field(at, kLayout.time_width)) return false;
    }
    read.time_ms = ParseLogTime(Take(at, kLayout.time_width));
    if (read.time_ms < 0) return false;
    if (Field(at, kLayout.type_width) && line_[at + 2 + kLayout.type_width - 1] != ' ') {
      read.type = Take(at, kLayout.type_width);
    } else {
      if (!Field(at, kLayout.handle_width)) return false;
      at += kLayout.handle_width + 5;  // the handle: not kept
      if (!Field(at, kLayout.type_width)) return false;
      read.type = Take(at, kLayout.type_width);
      const bool result_next = Field(at, kLayout.result_width) && Delimiter(at + kLayout.result_width + 5);
      if (!result_next) {
        if (!Field(at, kLayout.function_width)) return false;
        read.function = Take(at, kLayout.function_width);
      }
    }
    if (!Field(at, kLayout.result_width)) return false;
    read.result = Take(at, kLayout.result_width);
    if (!Delimiter(at) || !IsLogType(read.type)) return false;
    ReadMessage(line_.substr(at + kLayout.delimiter.size() + 5), read);
    read.kind = UpdateLogLine::Kind::kEntry;
    return true;
  }

 private:
  bool Delimiter(std::size_t at) const {
    return Field(at, 2) && line_[at + 2] == kLayout.delimiter[0] && line_[at + 3] == kLayout.delimiter[1];
  }

  std::string_view line_;
};

// The fields between time and delimiter, by how many the level shows:
// type and result; handle, type and result; handle, type, function and result.
bool AssignFields(const std::array<std::string_view, 6>& after_time, std::size_t count, UpdateLogLine& read) {
  std::size_t k = 0;
  if (count == 3 || count == 4) ++k;  // the handle
  else if (count != 2) return false;
  read.type = TrimRight(after_time[k++]);
  if (count == 4) read.function = TrimRight(after_time[k++]);
  read.result = TrimRight(after_time[k]);
  return IsLogType(read.type);
}

// Field by field, for a line whose fields do not stand where the widths put them.
UpdateLogLine ReadBracketed(std::string_view line) {
  UpdateLogLine read;
  std::array<std::string_view, 6> fields;
  std::size_t count = 0, pos = 0;
  for (;;) {
    if (line.compare(pos, kLayout.open.size(), kLayout.open) != 0) return read;
    std::size_t end = FieldEnd(line, pos + kLayout.open.size());
    if (end == std::string_view::npos) return read;
    std::string_view field = line.substr(pos + kLayout.open.size(), end - pos - kLayout.open.size());
    pos = end + kLayout.close.size();
    if (TrimRight(field) == kLayout.delimiter) break;
    if (count == fields.size()) return read;
    fields[count++] = field;
  }
  std::size_t time_at = count > 0 && ParseLogTime(fields[0]) >= 0 ? 0 : 1;
  if (time_at >= count || (time_at == 1 && ParseLogTime(fields[1]) < 0)) return read;
  std::array<std::string_view, 6> after_time;
  for (std::size_t k = time_at + 1; k < count; ++k) after_time[k - time_at - 1] = fields[k];
  if (!AssignFields(after_time, count - time_at - 1, read)) return read;
  read.kind = UpdateLogLine::Kind::kEntry;
  read.time_ms = ParseLogTime(fields[time_at]);
  if (time_at == 1) read.version = TrimRight(fields[0]);
  ReadMessage(line.substr(pos), read);
  return read;
}

// A line written before the layout was set: time, type, then result and
// message run together (they cannot be told apart; all of it is the message).
UpdateLogLine ReadBare(std::string_view line) {
  UpdateLogLine read;
  const std::size_t type_width = kLayout.type_width;
  if (line.size() < 12 + type_width || ParseLogTime(line.substr(0, 12)) < 0) return read;
  std::string_view type = line.substr(12, type_width);
  if (!IsLogType(type)) return read;
  read.kind = UpdateLogLine::Kind::kEntry;
  read.time_ms = ParseLogTime(line.substr(0, 12));
  read.type = type;
  read.message = line.substr(12 + type_width);
  read.message_closed = true;
  return read;
}

}  // namespace

int ParseLogTime(std::string_view text) {
  if (text.size() != 12 || text[2] != ':' || text[5] != ':' || text[8] != '.') return -1;
  int hours = TwoDigits(text, 0), minutes = TwoDigits(text, 3), seconds = TwoDigits(text, 6);
  int high = Digit(text[9]), milliseconds = TwoDigits(text, 10);
  if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59 || high < 0 ||
      milliseconds < 0)
    return -1;
  return ((hours * 60 + minutes) * 60 + seconds) * 1000 + high * 100 + milliseconds;
}

MessageContinuation ReadContinuation(std::string_view line) {
  const std::string_view close = kLayout.close;                       // " ] "
  const std::string_view closing = close.substr(0, close.size() - 1);  // " ]"
  if (line.ends_with(close)) return {line.substr(0, line.size() - close.size()), true};
  if (line.ends_with(closing)) return {line.substr(0, line.size() - closing.size()), true};
  return {line, false};
}

UpdateLogLine ReadUpdateLogLine(std::string_view line) {
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  UpdateLogLine read;
  if (line.starts_with(kLayout.open)) {
    if (kLayout.fixed_places && FixedPlaces(line).Read(read)) return read;
    return ReadBracketed(line);
  }
  if (TrimRight(line).empty()) {
    read.kind = UpdateLogLine::Kind::kBlank;
    return read;
  }
  if (line.starts_with("## ")) return ReadHeader(line);
  return ReadBare(line);
}

}  // namespace morvalen::support
