#pragma once
// CreateRequestMsg: builds the 150-byte request telegram of one message type
// into RequestBuffer. It sends nothing.
#include <cstdint>

#include "platform/file_system.h"
#include "protocol/log_port.h"
#include "protocol/system_values.h"
#include "protocol/update_run.h"

namespace morvalen::protocol {

// What the builder reads besides the run: the files whose presence and
// settings R102 reports, the computer's values for R101, and the log.
struct RequestEnvironment {
  const platform::FileSystem& files;
  SystemValues& system;
  LogPort& log;
};

// Builds request "R" + |MsgNo| (-101 .. -903; R900 to R903 travel as R301)
// for the current program (CurProgramCode) and returns 1. Both raw telegrams
// are zeroed first. Values too long for their field shift the telegram; it is
// then returned with the build-error code (outcome 0) at the result-code
// offset, so that the server recognises the defect.
//
// Side effects on the current program's UpdateResultStatus slot: R104 sets
// UpdateSuccess for the success code and stores the size-error code and text;
// R204 stores its size-error code and text. R102 sets run.InitReason.
//
// Returns 0, after an "E1" line through MessageLogWrite, when building failed
// (also for a number that is not a request type); the caller sends nothing.
int CreateRequestMsg(UpdateRun& run, const RequestEnvironment& env, std::int64_t SocketHandle, int MsgNo);

}  // namespace morvalen::protocol
