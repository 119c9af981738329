/*
 * Windows adapters for the tool and the Windows side of its console helpers. The platform object
 * owns the Win32 adapters, ignores --root and reaches copied logs directly by their Windows path.
 * Arguments come from the wide command line, and a crash handler writes into a temporary folder.
 */
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "apps/morvalen-tool/tool_command.h"
#include "apps/morvalen-tool/tool_platform.h"
#include "platform/text_codec.h"
#include "platform/win32/console_text.h"
#include "platform/win32/crash_handler.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_file_reader.h"
#include "platform/win32/win32_library_loader.h"
#include "platform/win32/win32_machine_locks.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_tcp_socket.h"

namespace morvalen::tool {
namespace {

class Win32ToolPlatform final : public ToolPlatform {
 public:
  platform::Platform Get() override { return platform_.Get(); }
  platform::SocketFactory& Sockets() override { return sockets_; }
  platform::FileReader& Reader() override { return reader_; }
  platform::LibraryLoader& Libraries() override { return libraries_; }
  platform::MachineLocks& Locks() override { return locks_; }
  CopiedLogs Copied(const std::string& folder) override {
    // There is no mapping here: the main file system and reader serve the folder, converted from
    // UTF-8 to the ANSI code page.
    return {platform_.files, reader_, platform::Utf8ToAnsi(folder)};
  }

 private:
  platform::Win32Platform platform_;
  platform::Win32FileReader reader_;
  platform::Win32SocketFactory sockets_;
  platform::Win32LibraryLoader libraries_;
  platform::Win32MachineLocks locks_;
};

}  // namespace

std::unique_ptr<ToolPlatform> MakeToolPlatform(const std::optional<std::string>&) {
  return std::make_unique<Win32ToolPlatform>();
}

// The wide command line, so that texts outside the ANSI code page survive.
std::vector<std::string> Utf8Arguments(int, char**) {
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> args;
  // Entry 0 is the program itself, as in argv.
  for (int i = 0; i < count; ++i) args.push_back(platform::win32::WideToUtf8(wide[i]));
  ::LocalFree(wide);
  return args;
}

void WriteText(std::FILE* stream, std::string_view utf8) {
  if (!platform::win32::WriteConsoleText(stream, utf8)) std::fwrite(utf8.data(), 1, utf8.size(), stream);
}

void InstallCrashTrace() {
  wchar_t temp[MAX_PATH + 1];
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
  // GetTempPathW returns zero on failure, or the size it needs when the path does not fit; in
  // either case no crash handler is installed.
  if (length == 0 || length > MAX_PATH) return;
  const std::string folder = platform::win32::WideToAnsi(std::wstring_view(temp, length)) + "morvalen-tool\\";
  platform::win32::InstallCrashHandler(folder, "morvalen-tool");
  // Static, so the crash line stays in place for the rest of the process; the folder is captured
  // by value.
  static platform::win32::CrashLineScope line([folder](std::string_view message) {
    PrintLine(stderr, "morvalen-tool: " + platform::AnsiToUtf8(message) + " (in " + platform::AnsiToUtf8(folder) + ")");
  });
}

// Binary mode stops the C runtime from turning CR LF into LF and from reading Ctrl+Z as end of
// file.
void UseBinaryStandardInput() { ::_setmode(::_fileno(stdin), _O_BINARY); }

}  // namespace morvalen::tool
