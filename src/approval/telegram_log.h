#pragma once
// The terminal's daily telegram log: one file per day in the folder
// "C:\Morvalen\Log\" named "YYYYMMDD.log", one line per telegram sent or received.
//
// Secrets never reach the log in the clear: the authentication number of a
// login is written as "*"s, and the card data of the transaction and card
// inquiry telegrams keeps only what a receipt prints (the first eight and the
// last four digits of the card number, "****" between), every further
// non-blank track byte becoming "*". Widths stay as sent.
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/file_system.h"

namespace morvalen::approval {

inline constexpr std::string_view kLogFolder = "C:\\Morvalen\\Log\\";
inline constexpr std::string_view kSendPrefix = "[ Send ";
inline constexpr std::string_view kInquiryPrefix = "[ Serc ";
inline constexpr std::string_view kResponsePrefix = "[ Resp ";

// Appends text and CR LF to folder + "\" + fileName, creating the folder when
// missing. False when the folder or the file cannot be written.
bool WriteLogText(platform::FileSystem& files, std::string_view text, std::string_view folder,
                  std::string_view fileName);

// The plain frame as it may be logged (see above).
std::string MaskTelegramForLog(std::string_view frame);

// Writes prefix + "hh:nn:ss" + " ] " + the masked frame into the day's file.
bool LogTelegram(platform::FileSystem& files, const platform::Clock& clock, std::string_view prefix,
                 std::string_view frame);

}  // namespace morvalen::approval
