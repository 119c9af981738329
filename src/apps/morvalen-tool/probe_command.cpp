#include "apps/morvalen-tool/tool_command.h"
#include "apps/morvalen-tool/tool_platform.h"
#include "support/connection_probe.h"

namespace morvalen::tool {

// Connects to the update server (or, with --approval, the approval server) as
// the program would and closes again, sending nothing. Exit 0 when it
// connected, 1 when it could not or the settings name no server.
int RunProbe(ToolContext& context, Args args) {
  const bool approval = args.size() == 1 && args[0] == "--approval";
  if (!args.empty() && !approval) {
    PrintLine(context.err, "usage: morvalen-tool probe [--approval]");
    return 2;
  }
  std::string problem;
  std::optional<support::ProbeTarget> target =
      approval ? support::ApprovalServerTarget(context.platform.files, problem)
               : support::UpdateServerTarget(context.platform.files, context.platform.clock, problem);
  if (!target) {
    PrintLine(context.err, "morvalen-tool: " + problem);
    return 1;
  }
  const support::ProbeResult result = support::Probe(context.adapters->Sockets(), *target);
  for (const std::string& line : support::ProbeLines(*target, result)) PrintLine(context.out, line);
  return result.connected ? 0 : 1;
}

}  // namespace morvalen::tool
