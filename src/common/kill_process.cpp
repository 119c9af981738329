// Ending a managed program through its top-level window.
#include <chrono>

#include "common/system_utilities.h"

namespace morvalen::common {

bool SystemUtilities::KillProcess(std::string_view window_id, platform::WindowHandle window) {
  try {
    // The answer is not awaited beyond 50 ms, and not at all from a hung window.
    platform_.processes.RequestClose(window, std::chrono::milliseconds(50));
    const std::string id(window_id);
    if (!platform_.processes.WindowExists(window)) {
      Log("L5", "KillProcess", "TerminateProcess(1) - " + id, "1");
      return true;
    }
    switch (platform_.processes.TerminateOwner(window)) {
      case platform::TerminateOutcome::kTerminated:
        Log("L5", "KillProcess", "TerminateProcess(2) - " + id, "1");
        break;
      case platform::TerminateOutcome::kFailed:
        Log("E5", "KillProcess", "TerminateProcess(2) Fail - " + id, "-1");
        break;
      case platform::TerminateOutcome::kNoProcess:
        break;
    }
    return true;
  } catch (const std::exception& e) {
    LogException("KillProcess", e,
                 ", ClassName=" + std::string(window_id) + ", ClassHandle=" + std::to_string(window));
    return false;
  }
}

}  // namespace morvalen::common
