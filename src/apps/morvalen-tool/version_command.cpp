#include "apps/morvalen-tool/tool_command.h"
#include "common/log_writer.h"
#include "common/system_utilities.h"
#include "platform/text_codec.h"
#include "support/sha256.h"

namespace morvalen::tool {

// The file version a program of the suite reads from a file, as the update
// programs read their own, and the file's SHA-256, which a technician
// compares with the release's list to tell that the file is the shipped one.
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
  const std::optional<std::string> bytes = context.platform.files.ReadFile(path);
  if (!bytes) {
    PrintLine(context.err, "morvalen-tool: " + args[0] + " cannot be read");
    return 1;
  }
  PrintLine(context.out, version);
  PrintLine(context.out, "SHA-256 " + support::Sha256Hex(*bytes));
  return 0;
}

}  // namespace morvalen::tool
