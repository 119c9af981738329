#pragma once
// The start-up configuration load of Tollex or Tollink, as the program does it
// when started with given command-line arguments. Shared by the commands that
// need a loaded configuration.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/morvalen-tool/tool_command.h"
#include "common/log_writer.h"
#include "common/server_settings.h"
#include "common/update_config.h"

namespace morvalen::tool {

struct StartupOptions {
  bool launcher = false;                   // --launcher: load as Tollink
  std::array<std::string, 4> exec_params;  // after "--", UTF-8
  std::vector<std::string> rest;           // other words before "--", for the command
};

// Splits "[--launcher] [other...] [-- ARG1 ARG2 ARG3 ARG4]"; nullopt when more
// than four program arguments are given.
std::optional<StartupOptions> ParseStartupOptions(Args args);

struct LoadedStartup {
  explicit LoadedStartup(platform::Platform& p) : log(p.files, p.clock) {}
  common::LogWriter log;
  common::UpdateConfig config;
  common::ServerSettings server;
  int result = 0;         // IniInfoRead's
  int failed_writes = 0;  // settings writes of the load that failed (each logged)
};

// Loads as the program would: identity, IniInfoRead, then the server settings.
// A command that loads exits with 1 when the load failed or any of its
// settings writes did (StartupExitCode).
std::unique_ptr<LoadedStartup> LoadStartup(ToolContext& context, const StartupOptions& options);
int StartupExitCode(const LoadedStartup& loaded, ToolContext& context);

}  // namespace morvalen::tool
