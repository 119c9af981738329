/*
 * Builds a single request telegram offline for the request command and shows it together with its
 * result code. ParseStartupOptions splits off --launcher and the program arguments,
 * ParseRequestOptions reads the request type and --program-pos from the remaining words,
 * LoadStartup loads the configuration, SelectProgram makes one program list entry current, and
 * CreateRequestMsg fills the run's request buffer. The result code field is then cut out of that
 * buffer and turned into its text; nothing is sent.
 */
#include <memory>
#include <string>

#include "apps/morvalen-tool/startup_load.h"
#include "apps/morvalen-tool/tool_command.h"
#include "apps/morvalen-tool/tool_log_port.h"
#include "common/text_rules.h"
#include "platform/text_codec.h"
#include "protocol/message_functions.h"
#include "protocol/request_builder.h"
#include "protocol/utility_system_values.h"

namespace morvalen::tool {
namespace {

constexpr const char* kUsage =
    "usage: morvalen-tool request R101|R102|R301|R900|R901|R902|R903 [--launcher] [--root DIR] "
    "[--program-pos N] [-- ARG1 ARG2 ARG3 ARG4]";

// The request types that need nothing but the configuration and the disk.
std::optional<int> RequestNumber(std::string_view type) {
  // Only these numbers are accepted, so "R101" maps to 101 while "R200" or "r101" give nullopt.
  for (int number : {101, 102, 301, 900, 901, 902, 903})
    if (type == "R" + std::to_string(number)) return number;
  return std::nullopt;
}

struct RequestOptions {
  int number = 0;
  int program_pos = 0;
  bool program_pos_given = false;
};

// The first non-option word must be the request type; a second such word, a --program-pos outside
// 0 to 99, or no type at all gives nullopt. A --program-pos with no value falls through to the
// type branches and is rejected there.
std::optional<RequestOptions> ParseRequestOptions(const std::vector<std::string>& words) {
  RequestOptions options;
  std::optional<int> number;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] == "--program-pos" && i + 1 < words.size()) {
      std::optional<std::int64_t> pos = common::ParseInteger(words[++i]);
      if (!pos || *pos < 0 || *pos > 99) return std::nullopt;
      options.program_pos = static_cast<int>(*pos);
      options.program_pos_given = true;
    } else if (!number) {
      number = RequestNumber(words[i]);
      if (!number) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  if (!number) return std::nullopt;
  options.number = *number;
  return options;
}

// Makes program list entry pos the current program, as the run does before
// it asks for update information: its code, path and file version.
bool SelectProgram(const platform::Platform& platform, common::LogWriter& log, common::UpdateConfig& config,
                   int pos) {
  // A position past the end leaves the configuration unchanged and returns false; the caller
  // decides whether that matters.
  if (pos >= static_cast<int>(config.ProgramCodeList.size())) return false;
  config.ProgramPos = pos;
  // A code that is not a number becomes 0.
  config.CurProgramCode = static_cast<int>(common::ParseInteger(config.ProgramCodeList[pos]).value_or(0));
  config.CurProgramPath = config.ProgramPathList[pos];
  common::SystemUtilities(platform, log).SysGetFileVersion(config.CurProgramPath, config.CurProgramVersion);
  return true;
}

}  // namespace

// Builds one request exactly as the program would after its start-up load and
// prints the 150 bytes and the result code with its text. Sends nothing.
int RunRequest(ToolContext& context, Args args) {
  std::optional<StartupOptions> startup = ParseStartupOptions(args);
  std::optional<RequestOptions> options = startup ? ParseRequestOptions(startup->rest) : std::nullopt;
  if (!options) {
    PrintLine(context.err, kUsage);
    return 2;
  }
  std::unique_ptr<LoadedStartup> loaded = LoadStartup(context, *startup);
  auto run = std::make_unique<protocol::UpdateRun>();
  run->config = loaded->config;
  // Position 0 is used when none was given, and an empty list then goes on with the loaded
  // configuration unchanged; only an explicit position missing from the list stops the command
  // with exit 1.
  if (!SelectProgram(context.platform, loaded->log, run->config, options->program_pos) && options->program_pos_given) {
    PrintLine(context.err, "morvalen-tool: the program list has no entry " + std::to_string(options->program_pos));
    return 1;
  }

  protocol::LogWriterPort log(loaded->log);
  common::SystemUtilities utilities(context.platform, loaded->log);
  protocol::UtilitySystemValues system(utilities);
  protocol::RequestEnvironment env{context.platform.files, system, log};
  // The type is passed negated, e.g. R301 as -301; any return value other than 1 counts as
  // failure, with the details left to the log.
  if (protocol::CreateRequestMsg(*run, env, 0, -options->number) != 1) {
    PrintLine(context.err, "morvalen-tool: the request could not be built (see the log)");
    return 1;
  }
  // The buffer's bytes are copied into a string so the field below can be cut out by offset and
  // width.
  std::string telegram(run->RequestBuffer.begin(), run->RequestBuffer.end());
  PrintLine(context.out, ShowTelegram(telegram));

  const protocol::FieldLayout& field = protocol::RequestField("RESULT_CODE");
  // RESULT_CODE is taken at its layout offset and width and trimmed of padding before
  // CreateResultMsg looks up its text, which comes back in the code page and is converted for the
  // terminal.
  std::string code = common::Trim(telegram.substr(field.offset, field.width));
  std::string text;
  protocol::CreateResultMsg(log, 0, code, text);
  PrintLine(context.out, "RESULT_CODE=" + code + " " + platform::AnsiToUtf8(text));
  // Even when the request was built, a failed load or settings write makes the exit status 1.
  return StartupExitCode(*loaded, context);
}

}  // namespace morvalen::tool
