#include "apps/morvalen-tool/tool_command.h"
#include "common/log_writer.h"
#include "common/system_utilities.h"
#include "platform/text_codec.h"

namespace morvalen::tool {
namespace {

// The update server receives each of these texts cut to 20 characters.
constexpr size_t kFieldWidth = 20;

std::string AsSent(const std::string& ansi) { return platform::AnsiToUtf8(ansi.substr(0, kFieldWidth)); }

}  // namespace

// The machine information the update client reports when it registers a PC.
int RunSysinfo(ToolContext& context, Args args) {
  if (!args.empty()) {
    PrintLine(context.err, "usage: morvalen-tool sysinfo");
    return 2;
  }
  common::LogWriter log(context.platform.files, context.platform.clock);
  common::SystemUtilities utilities(context.platform, log);
  std::string text;
  utilities.SysGetOSVersion(text);
  PrintLine(context.out, "OS version     " + AsSent(text));
  for (std::uint16_t index = 1; utilities.SysGetLocalIP(index, text) == 1 && !text.empty(); ++index)
    PrintLine(context.out, "Local IP " + std::to_string(index) + "     " + AsSent(text));
  utilities.SysGetVolumeInfo("", text);
  PrintLine(context.out, "Volume serial  " + AsSent(text));
  return 0;
}

}  // namespace morvalen::tool
