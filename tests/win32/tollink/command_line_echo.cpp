// Stands in for Tollex.exe where a test wants to see how it was started:
// writes its command line and the arguments Windows splits from it to
// command_line.txt beside itself (UTF-8), leaves one started.<process id>
// file per start, then ends.
//   line 1: the whole command line
//   then:   one line per argument after the program, in brackets
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const wchar_t* wide) {
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
  if (n > 1) ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  std::wstring path(MAX_PATH, L'\0');
  path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  const std::wstring folder = path.substr(0, path.find_last_of(L'\\') + 1);
  path = folder + L"command_line.txt";
  FILE* marker = ::_wfopen((folder + L"started." + std::to_wstring(::GetCurrentProcessId())).c_str(), L"wb");
  if (marker) std::fclose(marker);
  std::string text = Utf8(::GetCommandLineW()) + "\n";
  int count = 0;
  LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  for (int i = 1; i < count; ++i) text += "[" + Utf8(argv[i]) + "]\n";
  ::LocalFree(argv);
  // Written under a temporary name and renamed, so a reader never sees half of it.
  const std::wstring part = path + L".part";
  FILE* out = ::_wfopen(part.c_str(), L"wb");
  if (!out) return 1;
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);
  return ::MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
