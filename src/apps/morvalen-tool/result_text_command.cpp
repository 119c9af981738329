#include "apps/morvalen-tool/tool_command.h"
#include "apps/morvalen-tool/tool_log_port.h"
#include "platform/text_codec.h"
#include "protocol/message_functions.h"

namespace morvalen::tool {

// The text of a result code as the log and the report show it. Exit 0 for a
// success code, 1 for any other.
int RunResultText(ToolContext& context, Args args) {
  if (args.size() != 1) {
    PrintLine(context.err, "usage: morvalen-tool result-text CODE");
    return 2;
  }
  ErrorOutputLog log(context.err);
  std::string text;
  bool success = protocol::CreateResultMsg(log, 0, platform::Utf8ToAnsi(args[0]), text);
  PrintLine(context.out, platform::AnsiToUtf8(text));
  return success ? 0 : 1;
}

}  // namespace morvalen::tool
