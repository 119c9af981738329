#pragma once
// The terminal's daily telegram log: one file per day in the folder
// "C:\Morvalen\Log\" named "YYYYMMDD.log", one line per telegram sent or received.
//
// Secrets never reach the log in the clear: the authentication number of a
// login request is written as "*"s; of a login answer only the fields the
// terminal reads stand in the clear, every other non-blank byte becoming "*"
// (a server that echoes the request's header puts the authentication
// number's first bytes there); and the card data of the transaction and card
// inquiry telegrams, both ways, keeps only what a receipt prints (the first
// eight and the last four digits of the card number, "****" between), every
// further non-blank track byte becoming "*". Nothing else is masked.
// What is masked follows the exchange and the direction, not the frame's type
// field, which the server fills as it likes. Widths stay as sent.
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/file_system.h"

namespace morvalen::approval {

inline constexpr std::string_view kLogFolder = "C:\\Morvalen\\Log\\";
inline constexpr std::string_view kSendPrefix = "[ Send ";
inline constexpr std::string_view kInquiryPrefix = "[ Serc ";
inline constexpr std::string_view kResponsePrefix = "[ Resp ";
// Follows a "[ Send " or "[ Serc " line whose telegram did not leave.
inline constexpr std::string_view kFailPrefix = "[ Fail ";
// What became of an automatic cancellation.
inline constexpr std::string_view kCancelPrefix = "[ Canc ";
// Something a person must settle: an automatic cancellation set aside.
inline constexpr std::string_view kAttentionPrefix = "[ E    ";

// Appends text and CR LF to folder + "\" + fileName, creating the folder when
// missing. False when the folder or the file cannot be written.
bool WriteLogText(platform::FileSystem& files, std::string_view text, std::string_view folder,
                  std::string_view fileName);

// The two kinds of exchange: the merchant login, and the 450-byte transaction
// layout shared by the card inquiry, approval, cancellation and balance inquiry.
enum class Exchange { kLogin, kTransaction };
enum class Direction { kRequest, kResponse };

// The plain frame as it may be logged (see above).
std::string MaskTelegramForLog(std::string_view frame, Exchange exchange, Direction direction);

// Writes prefix + "hh:nn:ss" + " ] " + the masked frame into the day's file.
bool LogTelegram(platform::FileSystem& files, const platform::Clock& clock, std::string_view prefix,
                 std::string_view frame, Exchange exchange, Direction direction);

// Writes "[ Fail " + "hh:nn:ss" + " ] not sent: " + reason, so that the log
// never shows a telegram as sent that did not leave.
bool LogNotSent(platform::FileSystem& files, const platform::Clock& clock, std::string_view reason);

// Writes prefix + "hh:nn:ss" + " ] " + text.
bool LogNote(platform::FileSystem& files, const platform::Clock& clock, std::string_view prefix,
             std::string_view text);

}  // namespace morvalen::approval
