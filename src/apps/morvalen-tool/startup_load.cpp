/*
 * Reproduces the start-up load of the update programs for the tool's commands. ParseStartupOptions
 * splits the command's words into the launcher flag, other words and up to four program arguments.
 * LoadStartup then sets the program variant, arguments and log name, runs IniInfoRead, and reads
 * the server settings from config.ConfigFilePath after that load. StartupExitCode reports the
 * load's failures afterwards and gives the exit status.
 */
#include "apps/morvalen-tool/startup_load.h"

#include "common/config_loader.h"
#include "common/ini_access.h"
#include "platform/text_codec.h"

namespace morvalen::tool {

std::optional<StartupOptions> ParseStartupOptions(Args args) {
  StartupOptions options;
  size_t i = 0;
  for (; i < args.size() && args[i] != "--"; ++i) {
    if (args[i] == "--launcher") {
      options.launcher = true;
    } else {
      options.rest.push_back(args[i]);
    }
  }
  // Skips the "--" itself, so e.g. {"--launcher", "--", "a", "b"} gives launcher true and
  // exec_params a, b and two empty texts.
  if (i < args.size()) ++i;  // "--"
  // Five or more words after "--" would not fit the four-element array, so they fail the parse;
  // fewer leave the remaining parameters empty.
  if (args.size() - i > options.exec_params.size()) return std::nullopt;
  for (size_t n = 0; i < args.size(); ++i, ++n) options.exec_params[n] = args[i];
  return options;
}

std::unique_ptr<LoadedStartup> LoadStartup(ToolContext& context, const StartupOptions& options) {
  auto loaded = std::make_unique<LoadedStartup>(context.platform);
  common::UpdateConfig& config = loaded->config;
  config.variant = options.launcher ? common::ProgramVariant::kTollink : common::ProgramVariant::kTollex;
  // The programs receive their arguments in the ANSI code page.
  config.ExecParam1 = platform::Utf8ToAnsi(options.exec_params[0]);
  config.ExecParam2 = platform::Utf8ToAnsi(options.exec_params[1]);
  config.ExecParam3 = platform::Utf8ToAnsi(options.exec_params[2]);
  config.ExecParam4 = platform::Utf8ToAnsi(options.exec_params[3]);
  // The log's form name follows the variant and is set before the load uses the log.
  loaded->log.FormInfo.FNAME = options.launcher ? "Tollink" : "Tollex";
  // failed_writes is passed by address so the load can count its failed settings writes.
  loaded->result = common::IniInfoRead(context.platform, loaded->log, config, &loaded->failed_writes);
  common::IniAccess ini(context.platform.files, loaded->log);
  loaded->server = common::ReadServerSettings(ini, config.ConfigFilePath);
  return loaded;
}

int StartupExitCode(const LoadedStartup& loaded, ToolContext& context) {
  if (loaded.failed_writes > 0)
    PrintLine(context.err, "morvalen-tool: " + std::to_string(loaded.failed_writes) +
                               " settings write(s) failed; see the log " + platform::AnsiToUtf8(loaded.log.LogFile()));

  if (loaded.result != 1) PrintLine(context.err, "morvalen-tool: the configuration load failed; see the log");
  // Success needs both result 1 and no failed writes; both messages can print for the same load.
  return loaded.result == 1 && loaded.failed_writes == 0 ? 0 : 1;
}

}  // namespace morvalen::tool
