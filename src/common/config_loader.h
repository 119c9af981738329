#pragma once
// IniInfoRead: the start-up load of every setting of an update program. It
// creates missing start keys, derives the installation's identity codes,
// builds the list of programs handled in this run, notes which of them are
// running and finally gives the log its full line layout.
#include "common/log_writer.h"
#include "common/update_config.h"
#include "platform/platform.h"

namespace morvalen::common {

// REQUIRES: config.variant and the ExecParams are set, and log.FormInfo.FNAME.
// Returns 1, or 0 when an error stopped it (logged; what was loaded before
// the error stays loaded). A failed settings write is logged and does not
// stop the load; `failed_writes`, when given, receives how many failed.
int IniInfoRead(const platform::Platform& platform, LogWriter& log, UpdateConfig& config,
                int* failed_writes = nullptr);

}  // namespace morvalen::common
