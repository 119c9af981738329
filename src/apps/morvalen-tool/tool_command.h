#pragma once
// The support tool's commands. Each command gets its arguments (UTF-8) after
// the global options and returns the process exit code.
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace morvalen::tool {

class ToolPlatform;

struct ToolContext {
  platform::Platform platform;
  std::optional<std::string> root;  // --root DIR (native build: the folder mapped as C:\)
  ToolPlatform* adapters = nullptr;  // sockets, file reader and copied logs of the platform
  std::FILE* out = stdout;
  std::FILE* err = stderr;
};

using Args = std::span<const std::string>;

struct ToolCommand {
  const char* name;
  const char* usage;
  int (*run)(ToolContext& context, Args args);
};

// Writes UTF-8 text and a line break.
void PrintLine(std::FILE* stream, std::string_view utf8);

// Command entry points, one file each.
int RunEncode(ToolContext& context, Args args);
int RunDecode(ToolContext& context, Args args);
int RunConfig(ToolContext& context, Args args);
int RunVersion(ToolContext& context, Args args);
int RunSysinfo(ToolContext& context, Args args);
int RunResultText(ToolContext& context, Args args);
int RunRequest(ToolContext& context, Args args);
int RunTelegram(ToolContext& context, Args args);
int RunProbe(ToolContext& context, Args args);
int RunReport(ToolContext& context, Args args);
int RunPending(ToolContext& context, Args args);

}  // namespace morvalen::tool
