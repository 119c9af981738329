#pragma once
// The small message functions of the update protocol: field padding, result
// codes and their texts, and the hand-over of log lines to the window.
#include <cstdint>
#include <string>
#include <string_view>

#include "protocol/log_port.h"

namespace morvalen::protocol {

// Result := Value padded with PadChar to Width characters: on the left when
// Align is "L", on the right otherwise. A value as long as Width or longer
// is returned unchanged (nothing is cut). On an unexpected error Result is
// Value and an "E1" line goes to the window's log.
void FillData(LogPort& log, int Width, std::string_view Value, char PadChar, std::string& Result,
              std::string_view Align);

// Code := Kind + Side + MsgType[2] + MsgType[4] + Outcome as upper-case hex
// ("C", "W", "R102", 1 -> "CW121"). False, with an "E1" line, when MsgType is
// shorter than four characters or Outcome is negative.
bool CreateResultCode(LogPort& log, std::int64_t SocketHandle, std::string_view Kind,
                      std::string_view Side, std::string_view MsgType, int Outcome, std::string& Code);

// Text := the code's text (ANSI code page). True exactly for the sixteen
// success codes. Any other code gives false; Text is then the failure text
// where the code has one, and empty otherwise.
bool CreateResultMsg(LogPort& log, std::int64_t SocketHandle, std::string_view Code, std::string& Text);

// Passes the line unchanged to the window's log panel. False, with an "E1"
// line in the log file, when that failed.
bool MessageLogWrite(LogPort& log, std::int64_t SocketHandle, std::string_view LogType,
                     std::string_view FuncName, LogResult ResultCode, std::string_view LogMsg,
                     bool LogWrite);

}  // namespace morvalen::protocol
