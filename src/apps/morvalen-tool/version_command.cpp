#include "apps/morvalen-tool/tool_command.h"
#include "common/log_writer.h"
#include "common/system_utilities.h"
#include "platform/text_codec.h"

namespace morvalen::tool {

// The file version a program of the suite reads from a file, as the update
// programs read their own.
int RunVersion(ToolContext& context, Args args) {
  if (args.size() != 1) {
    PrintLine(context.err, "usage: morvalen-tool version FILE");
    return 2;
  }
  const std::string path = platform::Utf8ToAnsi(args[0]);
  if (!context.platform.files.FileExists(path)) {
    PrintLine(context.err, "morvalen-tool: " + args[0] + " is not a file");
    return 1;
  }
  common::LogWriter log(context.platform.files, context.platform.clock);
  common::SystemUtilities utilities(context.platform, log);
  std::string version;
  if (utilities.SysGetFileVersion(path, version) != 1) {
    PrintLine(context.err, "morvalen-tool: " + args[0] + " has no version information");
    return 1;
  }
  PrintLine(context.out, version);
  return 0;
}

}  // namespace morvalen::tool
