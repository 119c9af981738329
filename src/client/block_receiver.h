#pragma once
// The data block that follows A103 (the files of an update) and A203 (the
// items of a script): its item lines, sizes and contents read from the
// connection with the stall limit on every read, the files decompressed to
// disk and handed to the window's apply operations as one block, the
// progress shown and the block's outcome recorded in the program's result.
//
// Runs on the receive thread. A block that cannot be read on throws
// RunBroken: the run ends then.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "client/apply_port.h"
#include "client/socket_reader.h"
#include "client/socket_window.h"
#include "common/log_writer.h"
#include "protocol/log_port.h"
#include "protocol/update_run.h"

namespace morvalen::client {

class BlockReceiver {
 public:
  BlockReceiver(protocol::UpdateRun& run, SocketReader& reader, SocketWindow& window, ApplyPort& apply,
                common::LogWriter& log_writer, protocol::LogPort& file_log, std::chrono::milliseconds stall_limit);

  // The block of the response line `line` (A103 or A203), read in full.
  void UpdateBlock(const std::string& line);
  void ScriptBlock(const std::string& line);
  // Throws RunBroken when bytes follow a block that has been read in full.
  void CheckNothingFollows();

 private:
  struct ItemTotals;
  void ReceiveFileItem(int k, std::int64_t announced, std::int64_t total, std::string_view proc_type,
                       const std::string& path, bool ocx_reg, ItemTotals& totals, bool script);
  void ReceiveIniItem(std::int64_t k, std::int64_t items, ItemTotals& totals);
  void ReceiveScriptFileItem(std::int64_t k, std::int64_t items, std::int64_t total, ItemTotals& totals);
  void ReportScriptBlock(std::int64_t items, std::int64_t ini_announced, std::int64_t files_announced,
                         std::int64_t total, const ItemTotals& totals);
  std::string ReadBlockLine();
  std::int64_t ReadSizeLine();
  void ReadBlockData(std::uint64_t count, const SocketReader::Consumer& consume);
  void ItemLog(std::string_view label, int k, std::string_view text);
  void ReceiveLog(std::string_view log_type, protocol::LogResult result, std::string_view message);
  std::string StepName() const;
  void ShowItem(std::int64_t k, std::int64_t items, std::int64_t now_max, std::string_view path);
  void ShowAllSize(std::int64_t total, std::int64_t max);
  void ShowItemDone(bool now_bar_full);
  // Progress of the exact reads of a file's content.
  void ShowDataStart(std::int64_t count);
  void ShowDataReceived(std::int64_t received);
  void ShowDataEnd();

  protocol::UpdateRun& run_;
  SocketReader& reader_;
  SocketWindow& window_;
  ApplyPort& apply_;
  common::LogWriter& log_writer_;  // for DecodeString
  protocol::LogPort& file_log_;
  const std::chrono::milliseconds stall_limit_;
};

}  // namespace morvalen::client
