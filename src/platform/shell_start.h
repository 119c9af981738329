#pragma once
// Starting a program, or opening a document or folder, through the shell with
// the verb "open", shown normally.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/window_finder.h"

namespace morvalen::platform {

struct ShellStartRequest {
  std::string file;                    // program, document or folder (ANSI)
  std::span<const std::string> arguments;  // each passed as exactly one argument
  std::string directory;               // working folder; empty = none
  WindowHandle owner = 0;
};

class ShellStart {
 public:
  virtual ~ShellStart() = default;
  // The shell's start result: greater than 32 on success, else its error code.
  virtual std::int64_t Open(const ShellStartRequest& request) = 0;
};

// The parameter text of a start: every argument in double quotes, with
// quotes and the backslashes before them escaped by the Windows command-line
// rules, joined by single blanks. A program that splits its command line by
// those rules gets back exactly the given arguments.
std::string QuoteArguments(std::span<const std::string> arguments);

}  // namespace morvalen::platform
