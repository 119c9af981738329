#include "launcher/hand_over.h"

#include "common/managed_programs.h"
#include "common/text_rules.h"

namespace morvalen::launcher {

std::string TollexPath() { return std::string(common::kUpdateFolder) + std::string(common::kTollexFileName); }

std::array<std::string, 4> HandOverArguments(const common::UpdateConfig& config) {
  const std::string* given[] = {&config.ExecParam1, &config.ExecParam2, &config.ExecParam3, &config.ExecParam4};
  std::array<std::string, 4> arguments;
  for (std::size_t i = 0; i < arguments.size(); ++i)
    arguments[i] = common::Trim(*given[i]).empty() ? std::string(1, ' ') : *given[i];
  return arguments;
}

std::int64_t StartTollex(platform::ShellStart& shell, platform::FileSystem& files,
                         const common::UpdateConfig& config, platform::WindowHandle owner) {
  const std::string tollex = TollexPath();
  if (!files.FileExists(tollex)) return 0;
  const std::array<std::string, 4> arguments = HandOverArguments(config);
  // The shell port quotes each argument by the command-line rules, so an
  // argument holding a quote or ending in a backslash reaches Tollex unchanged.
  return shell.Open({.file = tollex, .arguments = arguments, .directory = {}, .owner = owner});
}

}  // namespace morvalen::launcher
