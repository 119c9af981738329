// morvalen-tool: support commands for technicians (reading the stored
// settings, checking an installation, reading logs).
#include <cstring>
#include <vector>

#include "apps/morvalen-tool/tool_command.h"
#include "apps/morvalen-tool/tool_platform.h"

namespace morvalen::tool {
namespace {

// The command table: Main matches the first word after an optional --root against name, Usage
// prints each usage text in this order, and run receives the words after the command name.
constexpr ToolCommand kCommands[] = {
    {"encode", "encode TEXT", RunEncode},
    {"decode", "decode TEXT", RunDecode},
    {"config", "config [--launcher] [-- ARG1 ARG2 ARG3 ARG4]", RunConfig},
    {"version", "version FILE", RunVersion},
    {"sysinfo", "sysinfo", RunSysinfo},
    {"result-text", "result-text CODE", RunResultText},
    {"request", "request TYPE [--launcher] [--program-pos N] [-- ARG1 ARG2 ARG3 ARG4]", RunRequest},
    {"telegram", "telegram [FILE]", RunTelegram},
    {"probe", "probe [--approval]", RunProbe},
    {"report", "report [--days N] [--log-root DIR] [--html FILE]", RunReport},
    {"pending", "pending [--drop N [--by NAME]]", RunPending},
};

// Whatever goes wrong inside a command ends in a message and exit status 1,
// never in an abort.
int RunGuarded(const ToolCommand& command, ToolContext& context, Args args) {
  // An exception from a command becomes a message naming the command and exit status 1; a
  // command's own return value passes through unchanged.
  try {
    return command.run(context, args);
  } catch (const std::exception& error) {
    PrintLine(context.err, std::string("morvalen-tool: ") + command.name + " failed: " + error.what());
  } catch (...) {
    PrintLine(context.err, std::string("morvalen-tool: ") + command.name + " failed");
  }
  return 1;
}

int Usage(std::FILE* stream) {
  PrintLine(stream, "usage: morvalen-tool [--root DIR] COMMAND ARGS...");
  for (const ToolCommand& command : kCommands) PrintLine(stream, std::string("  ") + command.usage);
  return 2;
}

int Main(std::vector<std::string> args) {
  // "--root DIR" may stand anywhere before "--".
  std::optional<std::string> root;
  // The search stops at "--" so a "--root" among the program arguments stays with the command;
  // only the first occurrence is taken and both words are removed, e.g. {tool, --root, D, config}
  // becomes {tool, config} with root D.
  for (size_t k = 1; k < args.size() && args[k] != "--"; ++k) {
    // A trailing "--root" without a value is left in place and is then treated as a command name
    // or argument.
    if (args[k] == "--root" && k + 1 < args.size()) {
      root = args[k + 1];
      args.erase(args.begin() + static_cast<long>(k), args.begin() + static_cast<long>(k) + 2);
      break;
    }
  }
  // Once --root is removed, the command name sits at index 1, since index 0 is the program.
  size_t i = 1;
  if (i >= args.size()) return Usage(stderr);
  const std::string& name = args[i];
  for (const ToolCommand& command : kCommands) {
    if (name != command.name) continue;
    // The platform is made only after a command matches; the context is built from it, so owner
    // must outlive the command's run.
    auto owner = MakeToolPlatform(root);
    ToolContext context{owner->Get(), root, owner.get()};
    return RunGuarded(command, context, Args(args).subspan(i + 1));
  }
  // Help is checked only after no command matched; it prints to stdout and exits 0, whereas usage
  // errors print to stderr with exit 2.
  if (name == "--help" || name == "help") {
    Usage(stdout);
    return 0;
  }
  std::fprintf(stderr, "morvalen-tool: unknown command '%s'\n", name.c_str());
  return Usage(stderr);
}

}  // namespace

// Each line goes through WriteText with a newline appended.
void PrintLine(std::FILE* stream, std::string_view utf8) { WriteText(stream, std::string(utf8) + "\n"); }

}  // namespace morvalen::tool

int main(int argc, char** argv) {
  // The crash trace is installed before any argument is converted or any command runs.
  morvalen::tool::InstallCrashTrace();
  return morvalen::tool::Main(morvalen::tool::Utf8Arguments(argc, argv));
}
