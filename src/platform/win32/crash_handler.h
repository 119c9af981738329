#pragma once
// The process's handler for exceptions nobody caught. On a crash it writes a
// minidump into the program's log folder, keeps the newest few dumps, has the
// program's log take one error line (see platform/crash_trace.h) and ends the
// process with the exception code as its exit status: no error dialog waits
// for a user who is not there (the update programs run hidden at logon).
#include <functional>
#include <string>
#include <string_view>

namespace morvalen::platform::win32 {

// Writes the crash line, in the program's own log layout.
using CrashLineWriter = std::function<void(std::string_view message)>;

// Installs the handler, once, at the program's start. `dump_folder` (ANSI,
// ending in "\") is created when a dump is written; `program` begins the
// dumps' names.
void InstallCrashHandler(std::string dump_folder, std::string program);

// Lends the handler the program's log for as long as the scope lives: a
// crash before or after it leaves the dump without the line.
class CrashLineScope {
 public:
  explicit CrashLineScope(CrashLineWriter writer);
  ~CrashLineScope();
  CrashLineScope(const CrashLineScope&) = delete;
  CrashLineScope& operator=(const CrashLineScope&) = delete;
};

}  // namespace morvalen::platform::win32
