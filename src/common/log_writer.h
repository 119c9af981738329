#pragma once
// The daily log of the update programs: one line per call, fixed-width
// bracketed fields, a level filter, and on the first line of a run the log
// folder, retention by age and the start header. Every line is written by its
// own open, append and close. Concurrent callers are serialised so that two
// lines never mix.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/file_system.h"

namespace morvalen::common {

// Identity of the running program.
struct rFORM_INFO {
  std::int64_t FHNO = 0;  // main window handle
  std::string FNAME;      // "Tollex" or "Tollink"
  std::string FVERSION;   // file version of Tollex.exe, "a.b.c.d"
  std::int32_t FWIDTH = 0;
  std::string EXE_NAME, EXE_SIZE, EXE_PATH, EXE_CDATE, EXE_ADATE, EXE_UDATE, PC_NAME, PC_IP;
};

// Layout of a log line; empty until SetLogStyle.
struct rLOG_INFO {
  std::string LogFilePath, LogFileName;
  std::string LogItemStartData, LogItemEndData, LogItemPadData, LogItemDivData, LogDelimiter;
  std::string ModuleVersion, ModuleBuildType;
  std::int32_t ModuleLogLevel = 0;
  std::int32_t VersionLen = 0, LogTimeLen = 0, HandleNoLen = 0, LogTypeLen = 0, FuncNameLen = 0,
               ResultCodeLen = 0, DelimiterLen = 0, LogMsgLen = 0;
};

// The layout SetLogStyle gives the lines of a run: bracketed fields of fixed
// widths, the version shown at `level` 5, handle from 2, function name from 4.
rLOG_INFO StandardLogStyle(std::string_view version, int level);

// The line that opens a program's lines in the daily file:
// "## " + program name + " Start " + 104 "=".
std::string StartHeader(std::string_view program_name);

// The folder of the update programs' daily log files, ending in "\".
std::string UpdateLogFolder();

// Files are rotated when they are larger than this many bytes (3000 MiB): moved
// to a time-stamped backup. A file that cannot be moved keeps its lines and
// grows on; the failure is logged once per run.
inline constexpr std::uint64_t kLogRotateSize = 3000ull * 1048576ull;

// The text with every control byte (below 32, and 127) written as its name
// in angle brackets ("<CR>", "<LF>", "<NUL>"), so that no text, whoever sent
// it, can split a line or steer a terminal showing the log.
std::string EscapeControlBytes(std::string_view text);

// A log message that shows one line of the wire after its prefix
// ("Recv(206): " + the line). The line's own STX (its first byte) and ETX
// (its last) are written raw, as the programs have always written them:
// readers of the log take the number in the prefix as the count of the bytes
// that follow. Every other control byte of the line is written by name.
struct FrameMessage {
  std::string_view prefix;
  std::string_view frame;
};
// The message as the log file holds it.
std::string FrameLogText(const FrameMessage& message);

// Server text repeated in an error line (a misread path, a size line) is cut
// to this many bytes: above the longest path Windows takes (260), so every
// real path and number is shown whole, while a line of 64 KiB from a broken
// server still leaves one line a person reads.
inline constexpr std::size_t kEchoedTextLimit = 300;
// The text cut to kEchoedTextLimit bytes at a character's start (followed by
// "...(N bytes)" when cut), every byte that is no part of a code-page-949
// character written as "<xNN>" in hexadecimal. Control bytes stay for the log
// writer to name.
std::string EchoedServerText(std::string_view text);
// The bytes EscapeControlBytes wrote: each control byte's name in angle
// brackets becomes the byte again; every other text stays. Readers of a log
// use it to take a logged telegram back to its bytes.
std::string UnescapeControlBytes(std::string_view text);

class LogWriter {
 public:
  // rotate_size: files larger than this are rotated (a seam for tests).
  LogWriter(platform::FileSystem& files, const platform::Clock& clock,
            std::uint64_t rotate_size = kLogRotateSize);
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  // Settings and identity, filled at start-up before the first line matters.
  rFORM_INFO FormInfo;
  int LogWriteFlag = 1;   // level
  int LogDeleteFlag = 1;  // retention class

  // 1 when the line was written; 0 when filtered out or writing failed.
  // Control bytes of the message are written escaped (EscapeControlBytes).
  // Never throws.
  int LogFileWrite(std::int64_t handle, std::string_view log_type, std::string_view func_name,
                   std::string_view log_msg, std::string_view result_code);
  // As LogFileWrite, the message a line of the wire (FrameLogText).
  int LogFileWrite(std::int64_t handle, std::string_view log_type, std::string_view func_name,
                   const FrameMessage& log_msg, std::string_view result_code);
  // As LogFileWrite with the message "name[ value ], ..." built from the pairs.
  int LogWriteParams(std::int64_t handle, std::string_view log_type, std::string_view func_name,
                     std::string_view result_code, std::span<const std::string> names,
                     std::span<const std::string> values);

  bool CheckLogLevel(std::string_view log_type, int module_log_level);
  bool SetLogStyle();
  std::string GetLogStyleString(int index, std::string_view input, int set_len);
  static std::string AddPadString(std::string_view pad, std::string_view input, int set_len);
  bool LogFileDelete(int flag);
  int DeleteRecodingFile(std::string_view path, int type, std::string_view mask);
  int AppendLogLine(std::string_view file_name, std::string_view line);
  int LogFileRotate(std::string_view file_name);

  const rLOG_INFO& LogStyle() const { return style_; }
  bool LogFirstWrite() const { return first_write_; }
  const std::string& LogFolder() const { return folder_; }
  const std::string& LogFile() const { return file_; }

  static constexpr std::string_view kLogProgramName = "Tollex";

 private:
  // `written_msg`: the message as the file holds it, its control bytes named.
  int WriteLine(std::int64_t handle, std::string_view log_type, std::string_view func_name,
                std::string_view written_msg, std::string_view result_code);
  void StartRun();
  std::string FormatLine(std::int64_t handle, std::string_view log_type, std::string_view func_name,
                         std::string_view log_msg, std::string_view result_code);
  std::string FormatWrittenLine(std::int64_t handle, std::string_view log_type, std::string_view func_name,
                                std::string_view written_msg, std::string_view result_code);
  void LogCaught(std::string_view func_name, const std::exception& error);
  void RotateIfStillTooLarge(std::string_view file_name);

  static constexpr std::chrono::milliseconds kRotateLockWait{2000};

  platform::FileSystem& files_;
  const platform::Clock& clock_;
  const std::uint64_t rotate_size_;
  rLOG_INFO style_;
  bool first_write_ = true;
  std::string folder_;
  std::string file_;
  bool rotation_failure_logged_ = false;  // once per run, not once per line
  std::recursive_mutex mutex_;
};

}  // namespace morvalen::common
