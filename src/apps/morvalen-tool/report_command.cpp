/*
 * Summarises logged runs over a recent period for the report command. ParseOptions turns flag and
 * value pairs into ReportOptions; RunReport then uses either the installation's files and log
 * folders or, with --log-root, a copied tree, builds a report for the last N days ending today,
 * prints it as a table and, with --html, writes a page as well. The exit status is 2 for bad
 * options and 1 when the copied folder is missing or the page cannot be written.
 */
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "apps/morvalen-tool/tool_command.h"
#include "apps/morvalen-tool/tool_platform.h"
#include "support/report_html.h"
#include "support/report_table.h"
#include "support/run_report.h"

namespace morvalen::tool {
namespace {

constexpr int kDefaultDays = 14;
// Days rejects any value above this or below 1.
constexpr int kMaxDays = 3660;

struct ReportOptions {
  int days = kDefaultDays;
  std::optional<std::string> log_root;
  std::optional<std::string> html;
};

std::optional<int> Days(const std::string& text) {
  int days = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), days);
  // The whole text must be a number in range: "14" passes, "14x" leaves end short of the text's
  // end, and "0" is below 1, so both give nullopt.
  if (error != std::errc() || end != text.data() + text.size() || days < 1 || days > kMaxDays) return std::nullopt;
  return days;
}

std::optional<ReportOptions> ParseOptions(Args args) {
  ReportOptions options;
  // Options come strictly in pairs: the loop takes the value with ++i and looks back at args[i -
  // 1] for the flag, so a flag with no value or an unknown flag fails the whole parse, and a
  // repeated flag keeps its last value.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i + 1 >= args.size()) return std::nullopt;
    const std::string& value = args[++i];
    if (args[i - 1] == "--days") {
      std::optional<int> days = Days(value);
      if (!days) return std::nullopt;
      options.days = *days;
    } else if (args[i - 1] == "--log-root") {
      options.log_root = value;
    } else if (args[i - 1] == "--html") {
      options.html = value;
    } else {
      return std::nullopt;
    }
  }
  return options;
}

std::string Generated(const platform::Clock& clock) {
  platform::LocalDateTime now = clock.LocalNow();
  char text[32];
  // Zero-padded local time to the minute, e.g. five past nine shows as 09:05; the 16 characters
  // fit the 32-byte buffer.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", now.year, now.month, now.day, now.hour, now.minute);
  return text;
}

bool WriteHtml(const std::string& name, const std::string& page) {
  // The name is UTF-8, so it reaches the file system through a u8string path; trunc replaces an
  // existing page.
  std::ofstream out(std::filesystem::path(std::u8string(name.begin(), name.end())), std::ios::binary | std::ios::trunc);
  out.write(page.data(), static_cast<std::streamsize>(page.size()));
  out.close();
  // Closing first makes a failed final flush count as a write failure.
  return !out.fail();
}

}  // namespace

// The runs of the update programs and the card terminal's days of the last N
// days, from the installation's logs or from copied ones: a table on the
// terminal and, with --html, a page of its own.
int RunReport(ToolContext& context, Args args) {
  std::optional<ReportOptions> options = ParseOptions(args);
  if (!options) {
    PrintLine(context.err, "usage: morvalen-tool report [--days N] [--log-root DIR] [--html FILE]   (N: 1 to " +
                               std::to_string(kMaxDays) + ", default " + std::to_string(kDefaultDays) + ")");
    return 2;
  }
  ToolPlatform& adapters = *context.adapters;
  std::optional<CopiedLogs> copied;
  // copied owns the alternative file system and reader; files and reader below refer into it, so
  // it must live until the report is rendered.
  if (options->log_root) copied.emplace(adapters.Copied(*options->log_root));
  const platform::FileSystem& files = copied ? copied->files : context.platform.files;
  const platform::FileReader& reader = copied ? copied->reader : adapters.Reader();
  // Only a copied root is checked; the installation's own folders are used as they are.
  if (copied && !files.DirectoryExists(copied->folder)) {
    PrintLine(context.err, "morvalen-tool: " + *options->log_root + " is not a folder");
    return 1;
  }
  std::vector<std::string> folders =
      copied ? support::CopiedLogFolders(files, copied->folder) : support::InstallationLogFolders();
  const support::Period period = support::Period::LastDays(support::Today(context.platform.clock), options->days);
  const support::Report report = support::BuildReport({files, reader, std::move(folders)}, period);
  std::string table = support::RenderReportTable(report);
  // The table's own final newline is dropped because PrintLine adds one.
  if (!table.empty() && table.back() == '\n') table.pop_back();
  PrintLine(context.out, table);
  if (options->html) {
    if (!WriteHtml(*options->html, support::RenderReportHtml(report, files, Generated(context.platform.clock)))) {
      PrintLine(context.err, "morvalen-tool: cannot write " + *options->html);
      return 1;
    }
    PrintLine(context.out, "page written: " + *options->html);
  }
  return 0;
}

}  // namespace morvalen::tool
