#pragma once
// What a crash leaves behind: a minidump in the program's log folder, named
// for the program, the moment and the process, and one error line in the
// program's log naming the exception, where it struck and the dump. Only the
// newest few dumps of each program stay.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/file_system.h"

namespace morvalen::platform {

// The function name of the crash line in the update programs' log.
inline constexpr std::string_view kCrashFunction = "pMain.UnhandledException";
// Dumps kept per program: enough to see whether a crash repeats, small
// enough that a crash at every logon never fills the disk.
inline constexpr std::size_t kKeptCrashDumps = 5;

struct CrashFacts {
  std::uint32_t code = 0;    // the exception code
  std::string module;        // file name of the module holding the address; empty when none does
  std::uint64_t offset = 0;  // from the module's base; the address itself without a module
  std::string dump;          // the dump's file name; empty when none was written
};

// "Unhandled exception C0000005 at Tollex.exe+0x0001A2B0, dump Tollex_20261217_143512_1234.dmp"
std::string CrashMessage(const CrashFacts& facts);
// True for a message CrashMessage wrote.
bool IsCrashMessage(std::string_view message);

// "<program>_YYYYMMDD_hhmmss_<process id>.dmp": names sort by time.
std::string CrashDumpName(std::string_view program, const LocalDateTime& time, std::uint32_t process_id);

// Removes all but the newest `keep` of the program's dumps in `folder` (ending
// in "\"). Files not named as CrashDumpName names them stay.
void PruneCrashDumps(FileSystem& files, std::string_view folder, std::string_view program, std::size_t keep);

}  // namespace morvalen::platform
