#pragma once
// The check every path the update server names passes before anything is
// written, renamed or deleted there. A pure function of the text.
#include <string_view>

namespace morvalen::protocol {

enum class ServerPathProblem {
  kNone,
  kNotAbsolute,       // not "X:\..." nor "\\server\share\..." (would land relative to the working folder)
  kNoName,            // nothing after the drive or share
  kClimbsOut,         // a ".." segment (or one of dots only)
  kInvalidCharacter,  // < > : " | ? * or a control character
  kDeviceName,        // CON, PRN, AUX, NUL, COM1-9, LPT1-9, with or without extension
  kTooLong,           // more characters than the system's 259 (MAX_PATH less its terminator)
};

// Paths are in the ANSI code page (949: a double-byte character counts as one
// towards the length, and its second byte is never taken for a separator).
ServerPathProblem CheckServerPath(std::string_view path);

// A short English text for log lines ("device name").
std::string_view ServerPathProblemText(ServerPathProblem problem);

}  // namespace morvalen::protocol
