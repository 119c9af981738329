#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "apps/morvalen-tool/tool_command.h"
#include "apps/morvalen-tool/tool_log_port.h"
#include "apps/morvalen-tool/tool_platform.h"
#include "protocol/response_splitter.h"

namespace morvalen::tool {
namespace {

std::optional<std::string> ReadInput(ToolContext& context, Args args) {
  if (args.empty()) {
    UseBinaryStandardInput();
    return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  }
  const std::string& name = args[0];
  std::ifstream file(std::filesystem::path(std::u8string(name.begin(), name.end())), std::ios::binary);
  if (!file) {
    PrintLine(context.err, "morvalen-tool: cannot read " + name);
    return std::nullopt;
  }
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The first line without its line end, with <STX> and <ETX> written out
// turned back into their bytes.
std::string ResponseLine(std::string input) {
  if (std::size_t end = input.find('\n'); end != std::string::npos) input.resize(end);
  if (!input.empty() && input.back() == '\r') input.pop_back();
  std::string line;
  for (std::size_t i = 0; i < input.size();) {
    if (input.compare(i, 5, "<STX>") == 0) {
      line += '\x02';
      i += 5;
    } else if (input.compare(i, 5, "<ETX>") == 0) {
      line += '\x03';
      i += 5;
    } else {
      line += input[i++];
    }
  }
  return line;
}

}  // namespace

// One response line (as logged after "Recv(206): ") split into the fields of
// the response layout, one FIELD=value line each, values with their padding.
int RunTelegram(ToolContext& context, Args args) {
  if (args.size() > 1) {
    PrintLine(context.err, "usage: morvalen-tool telegram [FILE]");
    return 2;
  }
  std::optional<std::string> input = ReadInput(context, args);
  if (!input) return 1;
  protocol::TResponse_AnsiStr fields = protocol::SplitResponse(ResponseLine(std::move(*input)));
  for (std::size_t i = 0; i < protocol::kResponseLayout.size(); ++i) {
    PrintLine(context.out,
              std::string(protocol::kResponseLayout[i].name) + "=" + ShowTelegram(fields.*protocol::kResponseMembers[i]));
  }
  return 0;
}

}  // namespace morvalen::tool
