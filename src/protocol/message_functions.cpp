/*
 * The message helpers of the update protocol. Each one catches std::exception and reports it on
 * the LogPort instead of throwing, so callers get a fallback value or false. FillData and
 * MessageLogWrite report through the display path (MessageLogWrite falls back to the file), while
 * CreateResultCode and CreateResultMsg write straight to the log file. CreateResultCode gives the
 * codes that CreateResultMsg looks up.
 */
#include "protocol/message_functions.h"

#include <exception>
#include <stdexcept>

#include "common/exception_text.h"
#include "protocol/result_texts.h"

namespace morvalen::protocol {

// Result takes Value first, so every early return and the failure path leave Value unchanged.
// Example: width 5, "3", pad '0', Align "R" gives "30000".
void FillData(LogPort& log, int Width, std::string_view Value, char PadChar, std::string& Result,
              std::string_view Align) {
  try {
    Result.assign(Value);
    // A width of zero or less never pads, and a value that is too long is not cut.
    if (Width <= 0 || Value.size() >= static_cast<std::size_t>(Width)) return;
    std::string padding(static_cast<std::size_t>(Width) - Value.size(), PadChar);
    // Only exactly "L" puts the padding in front; "l" or any other text appends it.
    if (Align == "L") {
      Result.insert(0, padding);
    } else {
      Result.append(padding);
    }
  } catch (const std::exception& e) {
    Result.assign(Value);
    MessageLogWrite(log, 0, "E1", "pMessage.FillData", kLogFail, common::ExceptionText(e), true);
  }
}

bool CreateResultCode(LogPort& log, std::int64_t SocketHandle, std::string_view Kind,
                      std::string_view Side, std::string_view MsgType, int Outcome, std::string& Code) {
  try {
    // Both checks come before Code is written, so on failure Code keeps its earlier contents.
    if (MsgType.size() < 4) throw std::invalid_argument("message type too short: " + std::string(MsgType));
    if (Outcome < 0) throw std::invalid_argument("negative outcome");
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string digits;
    // The do-while gives "0" for outcome 0; inserting each digit at the front puts the most
    // significant first, so 26 gives "1A".
    unsigned value = static_cast<unsigned>(Outcome);
    do {
      digits.insert(digits.begin(), kHex[value % 16]);
      value /= 16;
    } while (value != 0);
    // Indexes 1 and 3 count from zero: "R102" gives '1' and '2', so "C" + "W" + "12" + "1" =
    // "CW121".
    Code = std::string(Kind) + std::string(Side) + MsgType[1] + MsgType[3] + digits;
    return true;
  } catch (const std::exception& e) {
    log.LogFileWrite(SocketHandle, "E1", "pMessage.CreateResultCode", common::ExceptionText(e), kLogFail);
    return false;
  }
}

bool CreateResultMsg(LogPort& log, std::int64_t SocketHandle, std::string_view Code, std::string& Text) {
  try {
    // Cleared first, so an unknown code leaves Text empty.
    Text.clear();
    std::optional<ResultText> found = LookupResultText(Code);
    if (!found) return false;
    Text = std::move(found->text);
    return found->success;
  } catch (const std::exception& e) {
    log.LogFileWrite(SocketHandle, "E1", "pMessage.CreateResultMsg", common::ExceptionText(e), kLogFail);
    return false;
  }
}

bool MessageLogWrite(LogPort& log, std::int64_t SocketHandle, std::string_view LogType,
                     std::string_view FuncName, LogResult ResultCode, std::string_view LogMsg,
                     bool LogWrite) {
  try {
    // When the display path throws, the failure is written by LogFileWrite, which is documented
    // never to throw.
    log.LogWriteDisplay(SocketHandle, LogType, FuncName, ResultCode, LogMsg, LogWrite);
    return true;
  } catch (const std::exception& e) {
    log.LogFileWrite(SocketHandle, "E1", "pMessage.MessageLogWrite", common::ExceptionText(e), kLogFail);
    return false;
  }
}

}  // namespace morvalen::protocol
