#pragma once
// UpdateRun: everything an update program keeps for the length of its run,
// in one place, passed by reference to whoever needs it.
//
// - config: the settings, the identity of the installation
//   (config.UpdateDefaultInfo), the program list and the current program
//   (CurProgramCode, CurProgramPath, CurProgramVersion), loaded at start and
//   changed by the run where the run says so.
// - The run records: progress flags, the two raw telegrams, the three tables
//   indexed by program code, and the connection record.
// - Run-wide values: the download counters of the current transfer, the
//   reason of the last "INIT" request, and the reconnect figures copied at
//   the last successful connection (Tollink reports them in R102).
//
// One instance per process (tests make as many as they like). No lock: the
// main thread and the receive thread touch it strictly in turn, one request
// and its answer at a time. Large (about 150 KB): keep it on the heap.
#include <array>
#include <cstdint>
#include <vector>

#include "common/update_config.h"
#include "protocol/client_info.h"
#include "protocol/run_records.h"

namespace morvalen::protocol {

struct UpdateRun {
  common::UpdateConfig config;

  TUpdateProcessStatus UpdateProcessStatus;
  // The two raw telegrams, always cleared together.
  TRequest_Buffer RequestBuffer{};
  TResponse_Buffer ResponseBuffer{};

  std::array<TUpdateListInfo, kProgramSlots> UpdateListInfo;
  std::array<TScriptListInfo, kProgramSlots> ScriptListInfo;
  std::array<TUpdateResultStatus, kProgramSlots> UpdateResultStatus;

  TClientInfo ClientInfo;

  // Bytes (and INI items) completed in the current A103 or A203 transfer.
  std::int64_t DownloadTotal = 0;
  // Progress of the current item; 0 at the start of each item.
  std::int64_t DownloadFileProgress = 0;
  // Why the last update-information request carried "INIT": 0 none,
  // 1 first update (Tollink: first run), 2 the program's executable is missing.
  int InitReason = 0;
  // ReConnectCount and the attempts made, as they stood at the last
  // successful connection.
  int ConnectedReConnectCount = 0;
  int ConnectedNowConnectCount = 0;
  // Positions in the program list whose program this run has ended before
  // replacing its files, and not started again yet: however the run ends,
  // they are started again when ReExecute is on.
  std::vector<std::size_t> EndedPrograms;

  common::TUpdateDefaultInfo& UpdateDefaultInfo() { return config.UpdateDefaultInfo; }
  const common::TUpdateDefaultInfo& UpdateDefaultInfo() const { return config.UpdateDefaultInfo; }
  bool IsTollink() const { return config.IsTollink(); }
};

// True when code indexes the per-program tables (0..99).
constexpr bool IsProgramSlot(int code) { return code >= 0 && code < kProgramSlots; }

// The reset before the first connection: clears the progress flags, both raw
// telegrams, every slot of the three tables and the connection record.
// The identity, the settings and the program list are kept.
void Program_Initialize(UpdateRun& run);

// Sets every byte of RequestBuffer and ResponseBuffer to 0.
void ClearTelegramBuffers(UpdateRun& run);

// The record part of the connection's buffer reset: clears SEND_FLAG,
// SEND_CODE, RECV_FLAG and RECV_CODE and zeroes both raw telegrams.
void ResetTelegramExchange(UpdateRun& run);

}  // namespace morvalen::protocol
