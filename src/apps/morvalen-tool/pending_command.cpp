// pending: the card terminal's automatic cancellations awaiting the server,
// and those set aside for a person; "--drop N [--by NAME]" removes one a
// person has settled with the card programme.
#include <cstdlib>
#include <string>

#include "apps/morvalen-tool/tool_command.h"
#include "apps/morvalen-tool/tool_platform.h"
#include "approval/krypel_library.h"
#include "support/pending_list.h"

namespace morvalen::tool {
namespace {

std::optional<size_t> LineNumber(const std::string& text) {
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return static_cast<size_t>(std::stoul(text));
}

// The account the tool runs under, beside the name the person gave.
std::string Who(const std::string& by) {
  const char* account = std::getenv("USERNAME");
  if (!account) account = std::getenv("USER");
  std::string who = "account " + std::string(account && *account ? account : "unknown");
  return by.empty() ? who : by + " (" + who + ")";
}

}  // namespace

int RunPending(ToolContext& context, Args args) {
  approval::KrypelLibrary cipher(context.adapters->Libraries());
  platform::MachineLocks& locks = context.adapters->Locks();
  if (args.empty()) {
    for (const std::string& line :
         support::PendingTable(support::ListPending(cipher, context.platform.files, locks)))
      PrintLine(context.out, line);
    return 0;
  }
  std::optional<size_t> number;
  std::string by;
  for (size_t i = 0; i + 1 < args.size(); i += 2) {
    if (args[i] == "--drop") number = LineNumber(args[i + 1]);
    if (args[i] == "--by") by = args[i + 1];
  }
  if (!number || args.size() % 2 != 0) {
    PrintLine(context.err, "usage: morvalen-tool pending [--drop N [--by NAME]]");
    return 2;
  }
  support::DropResult result =
      support::DropPending(cipher, context.platform.files, locks, context.platform.clock, *number, Who(by));
  PrintLine(result.dropped ? context.out : context.err, result.message);
  return result.dropped ? 0 : 1;
}

}  // namespace morvalen::tool
