// Crashes on purpose through the programs' crash handler, so that what a
// crash leaves can be checked.
//   crash_on_purpose FOLDER KIND
// The dumps go into FOLDER, the crash line into FOLDER\crash.log. KIND:
//   access  a write through a null pointer on the main thread
//   raise   an exception raised with code E0424242 on a second thread
//   stack   a stack overflow on the main thread
#include <windows.h>

#include <string>
#include <string_view>

#include "platform/win32/crash_handler.h"
#include "platform/win32/unique_resource.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_file_system.h"

namespace {

using namespace morvalen::platform;

constexpr DWORD kRaisedCode = 0xE0424242;

void WriteThroughNull() {
  volatile int* volatile target = nullptr;
  *target = 1;
}

DWORD WINAPI RaiseOnThread(void*) {
  ::RaiseException(kRaisedCode, 0, 0, nullptr);
  return 0;
}

// Deep enough to overflow any stack; the depth comes from outside so that
// the compiler sees no endless recursion.
int Descend(unsigned depth) {
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  return depth == 0 ? frame[0] : Descend(depth - 1) + frame[0];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  const std::string folder = win32::WideToAnsi(argv[1]) + "\\";
  const std::wstring_view kind = argv[2];
  win32::InstallCrashHandler(folder, "crash_on_purpose");
  Win32FileSystem files;
  win32::CrashLineScope line(
      [&](std::string_view message) { files.AppendFile(folder + "crash.log", std::string(message) + "\r\n"); });
  if (kind == L"access") {
    WriteThroughNull();
  } else if (kind == L"raise") {
    win32::UniqueKernelHandle thread(::CreateThread(nullptr, 0, RaiseOnThread, nullptr, 0, nullptr));
    ::WaitForSingleObject(thread.get(), INFINITE);
  } else if (kind == L"stack") {
    return Descend(static_cast<unsigned>(argc) << 28);
  }
  return 2;  // no crash came
}
