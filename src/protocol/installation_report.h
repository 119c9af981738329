#pragma once
// What the update-information request (R102) tells the server about the
// installation: which programs and files are present, the identity mode and
// the identifiers of the sibling products. Read from the disk at each request.
#include <string>

#include "platform/file_system.h"
#include "protocol/update_run.h"

namespace morvalen::protocol {

// The installation flags of REMARK_02: 20 characters for a one-digit
// UpdateSwitchCode (longer ones overflow the field, which makes the request
// a build-error telegram).
std::string InstallationFlags(const UpdateRun& run, const platform::FileSystem& files);

// The identity after the InitReason digit of REMARK_03, at most 19 characters.
std::string InstallationIdentity(const UpdateRun& run, const platform::FileSystem& files);

}  // namespace morvalen::protocol
