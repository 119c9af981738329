// link_fields LINK.lnk: prints what a shell link holds, one line each, in
// UTF-8: target, arguments, working folder, description. Exit status 1 when
// the file is not a link the shell can load.
#include <windows.h>

#include <cstdio>

#include "../shell_link_reader.h"
#include "platform/win32/wide_text.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fputs("usage: link_fields LINK.lnk\n", stderr);
    return 2;
  }
  const auto link = morvalen::testing::ReadShellLink(argv[1]);
  if (!link) {
    std::fputs("not a shell link\n", stderr);
    return 1;
  }
  using morvalen::platform::win32::WideToUtf8;
  for (const std::wstring* field : {&link->target, &link->arguments, &link->working_directory, &link->description})
    std::printf("%s\n", WideToUtf8(*field).c_str());
  return 0;
}
