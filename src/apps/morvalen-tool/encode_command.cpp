#include "apps/morvalen-tool/tool_command.h"
#include "common/value_encoding.h"
#include "platform/text_codec.h"

namespace morvalen::tool {

// The stored form of a server setting (SI, SP, ST) and back. Texts on the
// terminal are UTF-8; the stored settings hold code-page texts.
int RunEncode(ToolContext& context, Args args) {
  if (args.size() != 1) {
    PrintLine(context.err, "usage: morvalen-tool encode TEXT");
    return 2;
  }
  PrintLine(context.out, common::EncodeBase64(args[0]));
  return 0;
}

int RunDecode(ToolContext& context, Args args) {
  if (args.size() != 1) {
    PrintLine(context.err, "usage: morvalen-tool decode TEXT");
    return 2;
  }
  auto bytes = common::DecodeBase64(args[0]);
  if (!bytes) {
    PrintLine(context.err, "morvalen-tool: not a Base64 text");
    return 1;
  }
  PrintLine(context.out, *bytes);
  return 0;
}

}  // namespace morvalen::tool
