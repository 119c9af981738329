#pragma once
// Before the first request of a run: a replacement that a crash or power cut
// interrupted is finished or undone from its journal, in whatever folders
// its files are, and nothing else is touched. Files that look like what a
// replacement leaves (NAME_BackUpFile.EXT, NAME_NewFile.EXT) but that no
// journal names are never changed: a name does not tell which file they
// belong to ("a.txt" and "a.b.txt" share one). Each is logged once, the
// first run that finds it.
#include <string>
#include <vector>

#include "client/replace_journal.h"
#include "client/safe_replace.h"
#include "protocol/log_port.h"

namespace morvalen::client {

// Each change of a repair as one log line "Replace Repair - WHAT" (L1, or
// E1 with " Failed" when it failed), written with the given function name.
RepairNote RepairLog(protocol::LogPort& log, std::string_view function);

// Settles the journal (each change logged "Replace Repair - ..."), then
// looks through `folders` (paths ending in a backslash) for leftovers no
// journal names. Returns the number of changes made.
int RepairAtStart(PatientFiles& files, ReplaceJournal& journal, protocol::LogPort& log,
                  const std::vector<std::string>& folders);

}  // namespace morvalen::client
