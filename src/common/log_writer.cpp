/*
 * Formats log lines and appends them to a daily file, writing only types whose minimum level
 * LogWriteFlag reaches. LogFileWrite and LogWriteParams escape the message and pass it to
 * WriteLine. Under mutex_, WriteLine checks the level, runs StartRun on the first accepted line,
 * builds the line from style_ and appends it through AppendLogLine. When the file grows past
 * rotate_size_, it is moved aside under a cross-process lock and the line goes to a new file. The
 * public write calls catch every exception and return 0 instead of throwing.
 */
#include "common/log_writer.h"

#include <cstdio>
#include <utility>
#include <stdexcept>

#include "common/exception_text.h"
#include "common/number_format.h"

namespace morvalen::common {
namespace {

// The bytes that open and close a line of the wire.
constexpr char kFrameStart = '\x02', kFrameEnd = '\x03';

// v % 100 keeps two digits, so 123 gives "23".
std::string TwoDigits(int v) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", v % 100);
  return text;
}

// A type's minimum level: "L3" and "E3" need 3, an L or E with a non-digit needs 1, RS 1, OT 4, IN
// 5, and anything else is never written.
int MinimumLevel(std::string_view log_type) {
  if (log_type.size() == 2 && (log_type[0] == 'L' || log_type[0] == 'E')) {
    char level = log_type[1];
    return level >= '0' && level <= '9' ? level - '0' : 1;
  }
  if (log_type == "RS") return 1;
  if (log_type == "OT") return 4;
  if (log_type == "IN") return 5;
  return -1;  // never written
}

}  // namespace

LogWriter::LogWriter(platform::FileSystem& files, const platform::Clock& clock, std::uint64_t rotate_size)
    : files_(files), clock_(clock), rotate_size_(rotate_size) {}

bool LogWriter::CheckLogLevel(std::string_view log_type, int module_log_level) {
  int minimum = MinimumLevel(log_type);
  // A module level of 0 or below turns logging off. With level 3, "L2" and "RS" are written but
  // "L5" and "OT" are not.
  return minimum >= 0 && module_log_level > 0 && module_log_level >= minimum;
}

// A length of 0 means the item is neither padded nor cut. A time like "12:34:56.789" fills its 12
// places exactly.
rLOG_INFO StandardLogStyle(std::string_view version, int level) {
  rLOG_INFO style;
  style.LogItemStartData = "[ ";
  style.LogItemEndData = " ]";
  style.LogItemPadData = " ";
  style.LogItemDivData = " ";
  style.LogDelimiter = "##";
  style.ModuleVersion = version;
  style.ModuleBuildType = "R";
  style.ModuleLogLevel = level;
  style.VersionLen = 0;
  style.LogTimeLen = 12;
  style.HandleNoLen = 10;
  style.LogTypeLen = 2;
  style.FuncNameLen = 30;
  style.ResultCodeLen = 5;
  style.DelimiterLen = 2;
  style.LogMsgLen = 0;
  return style;
}

std::string StartHeader(std::string_view program_name) {
  return "## " + std::string(program_name) + " Start " + std::string(104, '=');
}

bool LogWriter::SetLogStyle() {
  std::lock_guard lock(mutex_);
  // Both the version and the level are copied, so this has to be called again after either of them
  // changes.
  style_ = StandardLogStyle(FormInfo.FVERSION, LogWriteFlag);
  return true;
}

// Appends pad until the count reaches set_len: "L5" with 5 gives "L5" plus three pads. Input
// already at or over set_len comes back unchanged.
std::string LogWriter::AddPadString(std::string_view pad, std::string_view input, int set_len) {
  std::string out(input);
  for (int i = static_cast<int>(input.size()); i < set_len; ++i) out += pad;
  return out;
}

std::string LogWriter::GetLogStyleString(int index, std::string_view input, int set_len) {
  const int level = style_.ModuleLogLevel;
  // Some items appear only at higher levels: the version (1) needs 5, the handle (3) needs 2 and
  // the function name (5) needs 4. At level 3 a line has time, handle, type, result, delimiter and
  // message.
  if ((index == 1 && level < 5) || (index == 3 && level < 2) || (index == 5 && level < 4)) return {};
  std::string text(input);
  // Padding and then cutting to set_len gives a fixed width: a 12-digit handle is cut to its first
  // 10 digits.
  if (set_len > 0) text = AddPadString(style_.LogItemPadData, input, set_len).substr(0, static_cast<size_t>(set_len));
  return style_.LogItemStartData + text + style_.LogItemEndData + style_.LogItemDivData;
}

namespace {

constexpr std::string_view kControlNames[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                                "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                                "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                                "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

// The byte named at the start of `text` ("<CR>..." gives 13) and the length
// of its name with brackets, or a length of 0 when none is named there.
std::pair<char, std::size_t> NamedControlByte(std::string_view text) {
  const std::size_t close = text.find('>');
  // close > 4 rejects anything longer than a three-letter name such as "<ESC>", so a '>' far ahead
  // is not taken as a name's end.
  if (text.empty() || text.front() != '<' || close == std::string_view::npos || close > 4) return {0, 0};
  const std::string_view name = text.substr(1, close - 1);
  if (name == "DEL") return {'\x7f', close + 1};
  for (std::size_t byte = 0; byte < 32; ++byte) {
    // The name's length, not the byte, tells a match: "<NUL>" gives byte 0 with length 5.
    if (kControlNames[byte] == name) return {static_cast<char>(byte), close + 1};
  }
  return {0, 0};
}

}  // namespace

std::string UnescapeControlBytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto [byte, length] = NamedControlByte(text.substr(at));
    if (length == 0) {
      // Text that is not a known name is copied one byte at a time, so "<A>" stays as it is.
      out += text[at++];
    } else {
      out += byte;
      at += length;
    }
  }
  return out;
}

std::string EscapeControlBytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Every byte below 32 and DEL becomes its bracketed name, so a CR LF in a message is written
    // as "<CR><LF>" and cannot split a log line.
    if (byte < 32) {
      out += '<';
      out += kControlNames[byte];
      out += '>';
    } else if (byte == 127) {
      out += "<DEL>";
    } else {
      out += c;
    }
  }
  return out;
}

std::string FrameLogText(const FrameMessage& message) {
  std::string_view inside = message.frame;
  const bool opens = !inside.empty() && inside.front() == kFrameStart;
  if (opens) inside.remove_prefix(1);
  const bool closes = !inside.empty() && inside.back() == kFrameEnd;
  if (closes) inside.remove_suffix(1);
  std::string text = EscapeControlBytes(message.prefix);
  // The frame's own start and end bytes stay raw, and every other control byte is named: a frame
  // of STX, "AB", CR, ETX logs as STX "AB<CR>" ETX.
  if (opens) text += kFrameStart;
  text += EscapeControlBytes(inside);
  if (closes) text += kFrameEnd;
  return text;
}

namespace {

bool IsLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }
bool IsTrailByte(unsigned char byte) {
  return (byte >= 0x41 && byte <= 0x5A) || (byte >= 0x61 && byte <= 0x7A) || (byte >= 0x81 && byte <= 0xFE);
}

}  // namespace

std::string EchoedServerText(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    // A lead byte is shown only with a valid trail byte after it, so the pair is kept whole. A
    // lead byte at the end of the text, or one before a space, is written in hex.
    const bool pair = IsLeadByte(byte) && at + 1 < text.size() && IsTrailByte(static_cast<unsigned char>(text[at + 1]));
    const bool shown = byte < 0x80 || pair;  // else written as "<xNN>"
    const std::size_t length = shown ? (pair ? 2 : 1) : 5;
    // The check covers the whole piece, so a pair or a "<xNN>" is never cut in half at the limit.
    if (out.size() + length > kEchoedTextLimit) break;
    if (shown) {
      out.append(text.substr(at, length));
    } else {
      out += "<x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
      out += '>';
    }
    at += pair ? 2 : 1;
  }
  // The count is the full input size, for example "...(12,345 bytes)".
  if (at < text.size()) out += "...(" + GroupThousands(static_cast<long long>(text.size())) + " bytes)";
  return out;
}

std::string LogWriter::FormatLine(std::int64_t handle, std::string_view log_type, std::string_view func_name,
                                  std::string_view log_msg, std::string_view result_code) {
  // The message is escaped here, and the function name is escaped inside FormatWrittenLine.
  return FormatWrittenLine(handle, log_type, func_name, EscapeControlBytes(log_msg), result_code);
}

std::string LogWriter::FormatWrittenLine(std::int64_t handle, std::string_view log_type, std::string_view func_name,
                                         std::string_view written_msg, std::string_view result_code) {
  platform::LocalDateTime now = clock_.LocalNow();
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d.%03d", now.hour, now.minute, now.second, now.millisecond);
  return GetLogStyleString(1, FormInfo.FVERSION, style_.VersionLen) +
         GetLogStyleString(2, time, style_.LogTimeLen) +
         GetLogStyleString(3, std::to_string(handle), style_.HandleNoLen) +
         GetLogStyleString(4, log_type, style_.LogTypeLen) +
         GetLogStyleString(5, EscapeControlBytes(func_name), style_.FuncNameLen) +
         GetLogStyleString(6, result_code, style_.ResultCodeLen) +
         GetLogStyleString(7, style_.LogDelimiter, style_.DelimiterLen) +
         GetLogStyleString(8, written_msg, style_.LogMsgLen);
}

std::string UpdateLogFolder() { return "C:\\Morvalen\\Update\\Log\\" + std::string(LogWriter::kLogProgramName) + "\\"; }

void LogWriter::StartRun() {
  // Cleared first so later lines skip the setup. The day file's name comes from the date of this
  // first line, and it keeps being used after midnight.
  first_write_ = false;
  platform::LocalDateTime today = clock_.LocalNow();
  folder_ = UpdateLogFolder();
  files_.CreateDirectories(folder_);
  char date[16];
  std::snprintf(date, sizeof date, "%04d%02d%02d", today.year, today.month, today.day);
  file_ = folder_ + std::string(kLogProgramName) + "_" + date + ".log";
  // Old logs are removed before the header is appended, so the delete-count line comes just before
  // the blank lines and the start header.
  LogFileDelete(LogDeleteFlag);
  AppendLogLine(file_, "\r\n\r\n" + StartHeader(FormInfo.FNAME));
}

int LogWriter::WriteLine(std::int64_t handle, std::string_view log_type, std::string_view func_name,
                         std::string_view written_msg, std::string_view result_code) {
  std::lock_guard lock(mutex_);
  // Checked before StartRun, so lines that are filtered out never create the folder or the file.
  if (!CheckLogLevel(log_type, LogWriteFlag)) return 0;
  if (first_write_) StartRun();
  return AppendLogLine(file_, FormatWrittenLine(handle, log_type, func_name, written_msg, result_code));
}

int LogWriter::LogFileWrite(std::int64_t handle, std::string_view log_type, std::string_view func_name,
                            std::string_view log_msg, std::string_view result_code) {
  try {
    // Any exception from formatting or writing becomes 0, so logging never throws into its caller.
    return WriteLine(handle, log_type, func_name, EscapeControlBytes(log_msg), result_code);
  } catch (...) {
    return 0;
  }
}

int LogWriter::LogFileWrite(std::int64_t handle, std::string_view log_type, std::string_view func_name,
                            const FrameMessage& log_msg, std::string_view result_code) {
  try {
    // FrameLogText has already escaped the frame; it is passed on as written, so the raw start and
    // end bytes reach the file.
    return WriteLine(handle, log_type, func_name, FrameLogText(log_msg), result_code);
  } catch (...) {
    return 0;
  }
}

int LogWriter::LogWriteParams(std::int64_t handle, std::string_view log_type, std::string_view func_name,
                              std::string_view result_code, std::span<const std::string> names,
                              std::span<const std::string> values) {
  try {
    std::string message;
    const size_t count = std::min(names.size(), values.size());
    // Pairs beyond the shorter list are dropped. Names {"a","b"} with values {"1","2"} give "a[ 1
    // ], b[ 2 ] ".
    for (size_t i = 0; i < count; ++i)
      message += names[i] + "[ " + values[i] + (i + 1 < count ? " ], " : " ] ");
    return WriteLine(handle, log_type, func_name, EscapeControlBytes(message), result_code);
  } catch (...) {
    return 0;
  }
}

int LogWriter::AppendLogLine(std::string_view file_name, std::string_view line) {
  try {
    std::string text(line);
    text += "\r\n";
    // The size check happens on the opened file: one open per line.
    switch (files_.AppendIfNotLarger(file_name, text, rotate_size_)) {
      case platform::FileSystem::AppendResult::kAppended:
        return 1;
      case platform::FileSystem::AppendResult::kTooLarge:
        // Whether or not the rotation worked, the line is still appended to the same name below.
        RotateIfStillTooLarge(file_name);
        // Appending, not truncating: after a rotation the file is new (or
        // another program's fresh one); after a failed one its lines stay.
        return files_.AppendFile(file_name, text) ? 1 : 0;
      case platform::FileSystem::AppendResult::kFailed:
        return 0;
    }
    return 0;
  } catch (...) {
    return 0;
  }
}

// Tollex and Tollink share the daily file: under its lock, only the first of
// them to find it too large moves it aside.
void LogWriter::RotateIfStillTooLarge(std::string_view file_name) {
  std::unique_ptr<platform::FileLock> lock = files_.LockFile(file_name, kRotateLockWait);
  // The size is read again under the lock: if another writer already rotated the file, or the file
  // is gone, nothing more is done.
  std::optional<std::uint64_t> size = files_.FileSize(file_name);
  if (lock && (!size || *size <= rotate_size_)) return;
  // A lock that could not be had within kRotateLockWait counts as a failed rotation.
  if (lock && LogFileRotate(file_name) == 1) return;
  // The failure is reported once per object and appended straight to the file, so it does not come
  // back through the size check.
  if (rotation_failure_logged_) return;
  rotation_failure_logged_ = true;
  std::string message = "Log file not rotated, lines kept in " + std::string(file_name);
  if (CheckLogLevel("E1", LogWriteFlag))
    files_.AppendFile(file_name, FormatLine(FormInfo.FHNO, "E1", "pDefine.LogFileRotate", message, "-1") + "\r\n");
}

// Moves the file to a time-stamped backup beside it. A move needs no free
// space and never leaves half a copy; an existing backup is not replaced.
int LogWriter::LogFileRotate(std::string_view file_name) {
  platform::LocalDateTime now = clock_.LocalNow();
  std::string stamp = TwoDigits(now.year) + TwoDigits(now.month) + TwoDigits(now.day) + TwoDigits(now.hour) +
                      TwoDigits(now.minute) + TwoDigits(now.second);
  std::string backup(file_name);
  size_t dot = backup.rfind('.');
  // "app.log" becomes "app_" + stamp + ".log". A name without a dot gets the stamp and ".log"
  // added.
  backup = dot == std::string::npos ? backup + stamp + ".log" : backup.substr(0, dot) + "_" + stamp + ".log";
  // The stamp has only whole seconds, so a second rotation within the same second finds the backup
  // and fails.
  if (files_.FileExists(backup) || files_.DirectoryExists(backup)) return 0;
  return files_.RenameFile(file_name, backup) ? 1 : 0;
}

int LogWriter::DeleteRecodingFile(std::string_view path, int type, std::string_view mask) {
  try {
    // Days to keep for each type: 1 keeps 7 days, 2 keeps 30 and 3 keeps 90. Type 4 deletes every
    // match whatever its age.
    static constexpr double kDays[] = {0, 7, 30, 90, 0};
    if (type < 1 || type > 4) return 0;
    const auto now = clock_.Now();
    std::string folder(path);
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    int deleted = 0;
    for (const platform::DirEntry& entry : files_.ListDirectory(folder, mask)) {
      if (entry.is_directory) continue;
      // Age in fractional days since the last write, so a file 6.9 days old is kept under type 1.
      double age_days = std::chrono::duration<double, std::ratio<86400>>(now - entry.last_write).count();
      if (type != 4 && age_days < kDays[type]) continue;
      // Only files actually removed are counted; folders are skipped above.
      if (files_.RemoveFile(folder + entry.name)) ++deleted;
    }
    return deleted;
  } catch (const std::exception& error) {
    LogCaught("pDefine.DeleteRecodingFile", error);
    return 0;
  }
}

bool LogWriter::LogFileDelete(int flag) {
  try {
    // A flag outside 1 to 4 means keep everything, which is not an error.
    if (flag < 1 || flag > 4) return true;
    // Uses folder_, so this only works once StartRun has set it.
    int count = DeleteRecodingFile(folder_, flag, "*.log");
    if (count > 0) {
      std::string message = "Delete Count: " + GroupThousands(count) + ", Delete Path: " + folder_;
      // Goes straight to AppendLogLine, not WriteLine, because StartRun runs while WriteLine
      // already holds mutex_.
      if (CheckLogLevel("RS", LogWriteFlag)) AppendLogLine(file_, FormatLine(FormInfo.FHNO, "RS", "pDefine.LogFileDelete", message, "1"));
    }
    return true;
  } catch (const std::exception& error) {
    LogCaught("pDefine.LogFileDelete", error);
    return false;
  }
}

void LogWriter::LogCaught(std::string_view func_name, const std::exception& error) {
  // Only once a log file is named: errors before StartRun are dropped rather than creating a file
  // from here.
  if (CheckLogLevel("E1", LogWriteFlag) && !file_.empty())
    AppendLogLine(file_, FormatLine(FormInfo.FHNO, "E1", func_name, ExceptionText(error), "-1"));
}

}  // namespace morvalen::common
