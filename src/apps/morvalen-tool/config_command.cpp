/*
 * Prints the settings a start-up load produces as name=value lines, for the config command.
 * RunConfig parses the start-up options, runs LoadStartup, then passes each field of the loaded
 * configuration, log settings and server settings through a local Printer that writes one line per
 * value to the tool's output. The exit status comes from StartupExitCode, so a failed load or
 * settings write still prints everything that was loaded but exits with 1.
 */
#include <string>

#include "apps/morvalen-tool/startup_load.h"
#include "platform/text_codec.h"

namespace morvalen::tool {
namespace {

// Formats one name=value line per call: Text converts code-page values to UTF-8 for the terminal,
// Number writes a decimal value, and Flag writes 1 or 0 through Number.
class Printer {
 public:
  explicit Printer(std::FILE* out) : out_(out) {}
  void Text(const char* name, const std::string& ansi) {
    PrintLine(out_, std::string(name) + "=" + platform::AnsiToUtf8(ansi));
  }
  void Number(const char* name, long long value) { PrintLine(out_, std::string(name) + "=" + std::to_string(value)); }
  void Flag(const char* name, bool value) { Number(name, value ? 1 : 0); }

 private:
  std::FILE* out_;
};

}  // namespace

// Prints every setting loaded at start-up, in a fixed order, one name=value per line.
int RunConfig(ToolContext& context, Args args) {
  auto options = ParseStartupOptions(args);
  // A leftover word before "--" is not a config option, so it is a usage error (exit 2) just like
  // a failed parse.
  if (!options || !options->rest.empty()) {
    PrintLine(context.err, "usage: morvalen-tool config [--launcher] [--root DIR] [-- ARG1 ARG2 ARG3 ARG4]");
    return 2;
  }
  auto loaded = LoadStartup(context, *options);
  const common::UpdateConfig& c = loaded->config;
  const common::TUpdateDefaultInfo& info = c.UpdateDefaultInfo;
  Printer print(context.out);
  print.Text("UPDATE_CODE", info.UPDATE_CODE);
  print.Text("DEVICE_CODE", info.DEVICE_CODE);
  print.Text("BUSINESS_NO", info.BUSINESS_NO);
  print.Flag("INIT_SYSTEM", info.INIT_SYSTEM);
  print.Flag("INIT_UPDATE", info.INIT_UPDATE);
  print.Flag("INIT_SCRIPT", info.INIT_SCRIPT);
  print.Flag("UpdateCodeFromVtr", c.UpdateCodeFromVtr);
  print.Flag("UpdateCodeFromCompany", c.UpdateCodeFromCompany);
  print.Number("DelayConnect", c.DelayConnect);
  print.Number("DelayClient", c.DelayClient);
  print.Text("LinkCode", c.LinkCode);
  print.Number("UpdateSwitchCode", c.UpdateSwitchCode);
  print.Number("LogWriteFlag", loaded->log.LogWriteFlag);
  print.Number("LogDeleteFlag", loaded->log.LogDeleteFlag);
  print.Number("AutoStartRegType", c.AutoStartRegType);
  print.Text("AutoStartRegPath0", c.AutoStartRegPath0);
  print.Text("AutoStartRegPath1", c.AutoStartRegPath1);
  print.Flag("MessageOutput", c.MessageOutput);
  print.Flag("ReExecute", c.ReExecute);
  print.Number("UpdateServiceUsed", c.UpdateServiceUsed);
  print.Text("TemporaryNo", c.TemporaryNo);
  print.Text("Addr", loaded->server.Addr);
  print.Number("Port", loaded->server.Port);
  print.Number("ConnectTimeOut", loaded->server.ConnectTimeOut);
  // Only the first title suffix is printed.
  print.Text("TitleSuffix", c.TitleSuffix[0]);
  print.Number("ProgramCount", c.ProgramCount);
  for (size_t i = 0; i < c.ProgramCodeList.size(); ++i) {
    // A program with no running entry gets an empty third part, e.g. code 12 at path P with a
    // shorter running list prints "Program=12|P|".
    std::string running = i < c.ProgramRunningList.size() ? c.ProgramRunningList[i] : "";
    print.Text("Program", c.ProgramCodeList[i] + "|" + c.ProgramPathList[i] + "|" + running);
  }
  return StartupExitCode(*loaded, context);
}

}  // namespace morvalen::tool
