/*
 * Turns telegrams into log lines. LogTelegram masks the frame, LogNote stamps the time and picks
 * the day's file from the clock, and WriteLogText appends the line with CR LF, creating the folder
 * first when it is missing.
 */
#include "approval/telegram_log.h"

#include <cstdio>

namespace morvalen::approval {
namespace {

// Frame offsets of the fields that must not be logged in the clear.
constexpr size_t kAuthNumberOffset = 55, kAuthNumberWidth = 149;
// The bytes of a login answer the terminal does not read: the three behind
// the business number, the gap inside the store block and whatever follows
// the block.
constexpr size_t kLoginUnreadOffset = 55, kLoginUnreadWidth = 3;
// These are bytes 130 to 149 of a login answer; the store block around them stays in the clear.
constexpr size_t kStoreGapOffset = 130, kStoreGapWidth = 20;
constexpr size_t kLoginAnswerEnd = 313;
// Card data spans bytes 72 to 108 of a transaction frame, and the card number takes its first 16.
constexpr size_t kCardDataOffset = 72, kCardDataWidth = 37;
constexpr size_t kCardNumberWidth = 16;

// The loop stops at the frame's end, so a short frame is masked only as far as it reaches and
// never grows. With blanks_too false, blanks stay as they are, so padding still shows.
void MaskRange(std::string& frame, size_t offset, size_t width, bool blanks_too) {
  for (size_t i = offset; i < offset + width && i < frame.size(); ++i)
    if (blanks_too || frame[i] != ' ') frame[i] = '*';
}

}  // namespace

bool WriteLogText(platform::FileSystem& files, std::string_view text, std::string_view folder,
                  std::string_view fileName) {
  if (!files.DirectoryExists(folder) && !files.CreateDirectories(folder)) return false;
  std::string line(text);
  line += "\r\n";
  return files.AppendFile(std::string(folder) + "\\" + std::string(fileName), line);
}

std::string MaskTelegramForLog(std::string_view frame, Exchange exchange, Direction direction) {
  std::string masked(frame);
  if (exchange == Exchange::kLogin) {
    if (direction == Direction::kRequest) {
      // All 149 bytes become '*', blanks included, so even the authentication number's length is
      // hidden.
      MaskRange(masked, kAuthNumberOffset, kAuthNumberWidth, true);
    } else {
      MaskRange(masked, kLoginUnreadOffset, kLoginUnreadWidth, false);
      MaskRange(masked, kStoreGapOffset, kStoreGapWidth, false);
      if (masked.size() > kLoginAnswerEnd) MaskRange(masked, kLoginAnswerEnd, masked.size() - kLoginAnswerEnd, false);
    }
  } else {
    // Bytes 80 to 83 are the card number's ninth to twelfth digits: "9410123456781234" logs as
    // "94101234****1234".
    MaskRange(masked, kCardDataOffset + 8, 4, true);
    // Bytes 88 to 108 lie behind the card number: after "9410123456781234", the eight bytes
    // "=2512101" become '*' and the blanks stay.
    MaskRange(masked, kCardDataOffset + kCardNumberWidth, kCardDataWidth - kCardNumberWidth, false);
  }
  return masked;
}

bool LogTelegram(platform::FileSystem& files, const platform::Clock& clock, std::string_view prefix,
                 std::string_view frame, Exchange exchange, Direction direction) {
  return LogNote(files, clock, prefix, MaskTelegramForLog(frame, exchange, direction));
}

bool LogNotSent(platform::FileSystem& files, const platform::Clock& clock, std::string_view reason) {
  return LogNote(files, clock, kFailPrefix, "not sent: " + std::string(reason));
}

bool LogNote(platform::FileSystem& files, const platform::Clock& clock, std::string_view prefix,
             std::string_view text) {
  platform::LocalDateTime now = clock.LocalNow();
  char time[16], file[32];
  // "hh:mm:ss" needs 9 bytes with its terminator and "YYYYMMDD.log" needs 13, both within their
  // buffers.
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", now.hour, now.minute, now.second);
  std::snprintf(file, sizeof file, "%04d%02d%02d.log", now.year, now.month, now.day);
  std::string line(prefix);
  line += time;
  line += " ] ";
  line += text;
  return WriteLogText(files, line, kLogFolder, file);
}

}  // namespace morvalen::approval
