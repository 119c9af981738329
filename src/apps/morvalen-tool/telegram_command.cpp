#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "apps/morvalen-tool/tool_command.h"
#include "apps/morvalen-tool/tool_log_port.h"
#include "apps/morvalen-tool/tool_platform.h"
#include "common/log_writer.h"
#include "protocol/response_splitter.h"

namespace morvalen::tool {
namespace {

// A response line is 206 bytes, a few more with control bytes written out
// and its line end; a longer first line is no response line. Nothing beyond
// the first line (or this bound) is read.
constexpr std::size_t kMaxLine = 4096;
// STX and the message type: less than that is nothing to split.
constexpr std::size_t kMinLine = 5;

enum class LineRead { kOk, kTooLong };

// The first line of `in` without its line end, at most kMaxLine bytes.
LineRead FirstLine(std::istream& in, std::string& line) {
  char c;
  while (in.get(c)) {
    if (c == '\n') break;
    if (line.size() == kMaxLine) return LineRead::kTooLong;
    line += c;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return LineRead::kOk;
}

std::optional<std::string> ReadInput(ToolContext& context, Args args) {
  std::string line;
  LineRead read = LineRead::kOk;
  if (args.empty()) {
    UseBinaryStandardInput();
    read = FirstLine(std::cin, line);
  } else {
    const std::string& name = args[0];
    const std::filesystem::path path(std::u8string(name.begin(), name.end()));
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
      PrintLine(context.err, "morvalen-tool: " + name + " is a folder, not a file");
      return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
      PrintLine(context.err, "morvalen-tool: cannot read " + name);
      return std::nullopt;
    }
    read = FirstLine(file, line);
  }
  if (read == LineRead::kTooLong) {
    PrintLine(context.err, "morvalen-tool: the first line is longer than " + std::to_string(kMaxLine) +
                               " bytes; it is not a response line");
    return std::nullopt;
  }
  return line;
}

// The line as its bytes: a log holds the line's STX and ETX raw, and its
// other control bytes by name ("<NUL>"); older logs and pasted lines name
// STX and ETX too.
std::string ResponseLine(const std::string& input) { return common::UnescapeControlBytes(input); }

}  // namespace

// One response line (as logged after "Recv(206): ") split into the fields of
// the response layout, one FIELD=value line each, values with their padding.
// A line cut short shows each field as far as the line reaches.
int RunTelegram(ToolContext& context, Args args) {
  if (args.size() > 1) {
    PrintLine(context.err, "usage: morvalen-tool telegram [FILE]");
    return 2;
  }
  std::optional<std::string> input = ReadInput(context, args);
  if (!input) return 1;
  const std::string line = ResponseLine(*input);
  if (line.size() < kMinLine) {
    PrintLine(context.err, "morvalen-tool: the response line is too short (" + std::to_string(line.size()) +
                               " bytes; it needs at least STX and the message type)");
    return 1;
  }
  protocol::TResponse_AnsiStr fields = protocol::SplitResponse(line);
  for (std::size_t i = 0; i < protocol::kResponseLayout.size(); ++i) {
    const protocol::FieldLayout& field = protocol::kResponseLayout[i];
    std::string value = fields.*protocol::kResponseMembers[i];
    value.resize(field.offset < line.size() ? std::min(value.size(), line.size() - field.offset) : 0);
    PrintLine(context.out, std::string(field.name) + "=" + ShowTelegram(value));
  }
  return 0;
}

}  // namespace morvalen::tool
