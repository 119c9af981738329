// Holds a file open without sharing for a while, as a virus scanner or
// another program does, and then lets go:
//   file_holder <path> <milliseconds>
// Once the file is open, "<path>.held" is created, so the test knows when
// the hold has begun. With the path "-" nothing is opened: the program only
// runs for the time given (a running executable).
#include <windows.h>

#include <shellapi.h>

#include <cstdlib>
#include <string>

int main() {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (argv == nullptr || argc < 3) return 2;
  const std::wstring path = argv[1];
  const DWORD wait = static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10));
  HANDLE file = INVALID_HANDLE_VALUE;
  if (path != L"-") {
    file = ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    HANDLE signal = ::CreateFileW((path + L".held").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (signal != INVALID_HANDLE_VALUE) ::CloseHandle(signal);
  }
  ::Sleep(wait);
  if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
  return 0;
}
