/*
 * Resets the per-run records of an UpdateRun while leaving its config alone.
 */
#include "protocol/update_run.h"

namespace morvalen::protocol {

void Program_Initialize(UpdateRun& run) {
  run.UpdateProcessStatus = {};
  ClearTelegramBuffers(run);
  // Each slot is value-initialized with an empty record.
  run.UpdateListInfo.fill({});
  run.ScriptListInfo.fill({});
  run.UpdateResultStatus.fill({});
  run.ClientInfo = {};
}

void ClearTelegramBuffers(UpdateRun& run) {
  run.RequestBuffer.fill('\0');
  run.ResponseBuffer.fill('\0');
}

void ResetTelegramExchange(UpdateRun& run) {
  TUpdateProcessStatus& status = run.UpdateProcessStatus;
  status.SEND_FLAG = false;
  status.SEND_CODE.clear();
  status.RECV_FLAG = false;
  status.RECV_CODE.clear();
  // Clears the raw telegrams as well, so the next exchange starts from zeroed buffers.
  ClearTelegramBuffers(run);
}

}  // namespace morvalen::protocol
