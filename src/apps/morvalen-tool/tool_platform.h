#pragma once
// The platform the tool runs on: the Win32 adapters on Windows; natively the
// posix adapters with C:\ mapped to the folder given by --root (default ".").
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_reader.h"
#include "platform/library_loader.h"
#include "platform/machine_lock.h"
#include "platform/platform.h"
#include "platform/tcp_socket.h"

namespace morvalen::tool {

// Logs copied from a PC into a folder: the file system and reader that reach
// them, and the folder's name there.
struct CopiedLogs {
  platform::FileSystem& files;
  platform::FileReader& reader;
  std::string folder;  // Windows path, ANSI
};

class ToolPlatform {
 public:
  virtual ~ToolPlatform() = default;
  virtual platform::Platform Get() = 0;
  virtual platform::SocketFactory& Sockets() = 0;
  virtual platform::FileReader& Reader() = 0;
  // The PC's own libraries (the card terminal's cipher library) and the
  // machine-wide locks its programs share.
  virtual platform::LibraryLoader& Libraries() = 0;
  virtual platform::MachineLocks& Locks() = 0;
  // `folder` as given on the command line (UTF-8): natively a host folder,
  // on Windows a Windows path.
  virtual CopiedLogs Copied(const std::string& folder) = 0;
};

std::unique_ptr<ToolPlatform> MakeToolPlatform(const std::optional<std::string>& root);

// UTF-8 text to `stream`: a console gets it in a form it shows (on Windows,
// as wide text); a file or a pipe gets the UTF-8 bytes.
void WriteText(std::FILE* stream, std::string_view utf8);
// On Windows, a crash of the tool leaves a minidump in the user's temporary
// folder ("morvalen-tool\" there) and says where on the error output: the
// tool runs for a technician at the keyboard and keeps no log of its own.
void InstallCrashTrace();

// Standard input read byte for byte (no line-end or end-of-file translation).
void UseBinaryStandardInput();

// The command-line arguments as UTF-8 texts.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

}  // namespace morvalen::tool
