// The receive step of the connection: one response line per step, and after
// A103 and A203 the data block that follows it.
#include <exception>

#include "client/client_socket.h"
#include "client/run_text.h"
#include "client/write_behind.h"
#include "common/exception_text.h"
#include "common/managed_programs.h"
#include "common/value_encoding.h"
#include "protocol/decompress_stream.h"
#include "protocol/response_numbers.h"
#include "protocol/response_splitter.h"

namespace morvalen::client {
namespace {

constexpr std::string_view kFuncRun = "dSocket.IdThreadComponentRun";
// The handle for every receive-step log line; the progress callbacks further down log with handle
// 0 instead.
constexpr std::int64_t kReceiveHandle = 1;

// Below the answer limit, a waiting read looks this often whether a request
// has been written meanwhile and whether the thread is to stop.
constexpr std::chrono::milliseconds kResponseWaitSlice{500};

// A receive step that cannot go on: the run ends for this reason (BreakRun).
class RunBroken : public std::runtime_error {
 public:
  // Carries the run's end reason; the detail text becomes what(), which BreakRun receives together
  // with why().
  RunBroken(RunBreak why, const std::string& detail) : std::runtime_error(detail), why_(why) {}
  RunBreak why() const { return why_; }

 private:
  RunBreak why_;
};

// A read inside a data block, with its failures named as the run's end.
template <class Read>
auto BlockRead(std::chrono::milliseconds stall_limit, Read read) -> decltype(read()) {
  // Only the reader's three failures are renamed with block-specific reasons and details. Any
  // other exception passes through unchanged to IdThreadComponentRun's generic handler.
  try {
    return read();
  } catch (const ConnectionClosed& e) {
    throw RunBroken(RunBreak::kConnectionLost, std::string(e.what()) + " In A Data Block");
  } catch (const ReadTimedOut&) {
    throw RunBroken(RunBreak::kBlockStalled, "No Data For " + Milliseconds(stall_limit));
  } catch (const LineTooLong&) {
    throw RunBroken(RunBreak::kBrokenBlock, "A Line Longer Than " + Bytes(kMaxLineBytes));
  }
}

// Finds the named field in kResponseLayout and parses its fixed-width slice of the response
// buffer. An unknown name or a slice that is not a number gives 0, so an item loop driven by it
// runs zero times.
std::int64_t Announced(const protocol::TResponse_Buffer& buffer, std::string_view name) {
  for (const protocol::FieldLayout& field : protocol::kResponseLayout)
    if (field.name == name) return protocol::AlignedNumber(std::string_view(buffer.data() + field.offset, field.width)).value_or(0);
  return 0;
}

// The files of a data block go in together: a block that ends any other way
// than through End (a cut, a stall, a broken block) leaves every installed
// file as it was.
class BlockScope {
 public:
  // The block opens on construction. If End is never reached, the destructor closes it with false,
  // so no file of the block is installed. Exceptions there are swallowed because the destructor
  // runs while unwinding.
  explicit BlockScope(SocketWindow& window) : window_(window) { window_.BeginBlock(); }
  ~BlockScope() {
    if (!open_) return;
    try {
      window_.EndBlock(false);
    } catch (...) {
      // Already on the way out of a failed block.
    }
  }
  BlockScope(const BlockScope&) = delete;
  BlockScope& operator=(const BlockScope&) = delete;
  bool End(bool whole) {
    // Cleared before EndBlock is called, so an EndBlock that throws is not called a second time
    // from the destructor.
    open_ = false;
    return window_.EndBlock(whole);
  }

 private:
  SocketWindow& window_;
  bool open_ = true;
};

}  // namespace

struct TdmClientSocket::ItemTotals {
  // Only files that are in place (or deleted as ordered) count: a file that
  // arrived damaged, had the wrong size or could not be written adds to
  // `failed` instead, and the block's outcome is then an error. Received
  // files wait for the end of the block; when the block is not installed
  // they count as failed.
  std::int64_t files = 0;   // files received (and put in place with the block) or deleted as ordered
  std::int64_t bytes = 0;   // their decompressed sizes
  std::int64_t ini = 0;     // INI items applied
  std::int64_t failed = 0;  // file items that failed
  std::int64_t kept_files = 0, kept_bytes = 0;  // of files and bytes: those waiting for the block's end

  // The block's end: its received files went in, or none did.
  void Installed(bool installed) {
    // Only files kept for the block's end are moved. Example: files 3 (2 kept, 1 ordered
    // deletion), kept_bytes 900, failed 0, block refused: files becomes 1, bytes drops by 900,
    // failed becomes 2.
    if (installed) return;
    files -= kept_files;
    bytes -= kept_bytes;
    failed += kept_files;
  }
};

void TdmClientSocket::ReceiveLog(std::string_view log_type, protocol::LogResult result, std::string_view message) {
  IdTCPClientLogWrite(kReceiveHandle, log_type, kFuncRun, result, message, true);
}

void TdmClientSocket::ItemLog(std::string_view label, int k, std::string_view text) {
  ReceiveLog("L5", protocol::kLogOk, std::string(label) + "(" + ThreeDigits(k) + "): " + std::string(text));
}

std::string TdmClientSocket::StepName() const {
  // The trimmed program code picks the name. " 3 " gives slot 3; a negative value, a value at or
  // above kProgramSlots, or one that is not a number gives slot 99.
  const std::string& code = run_.UpdateDefaultInfo().PROGRAM_CODE;
  std::optional<std::int64_t> number = common::ParseInteger(common::Trim(code));
  int index = number && *number >= 0 && *number < common::kProgramSlots ? static_cast<int>(*number) : 99;
  return Quoted(common::ProgramName(index));
}

std::string TdmClientSocket::ReadBlockLine() {
  const std::chrono::milliseconds limit = WaitLimits().block_stall;
  // The stall limit applies to each read separately, not to the block as a whole.
  return BlockRead(limit, [&] { return reader_.ReadLn(limit); });
}

// Any size a 64-bit count holds; a size line that is not a number, or a
// negative one, breaks the block.
std::int64_t TdmClientSocket::ReadSizeLine() {
  std::string line = ReadBlockLine();
  std::optional<std::int64_t> size = protocol::AlignedNumber(common::Trim(line));
  if (!size || *size < 0)
    throw RunBroken(RunBreak::kBrokenBlock, "'" + common::EchoedServerText(line) + "' Is Not A Valid Size");
  return *size;
}

void TdmClientSocket::ReadBlockData(std::uint64_t count, const SocketReader::Consumer& consume) {
  const std::chrono::milliseconds limit = WaitLimits().block_stall;
  BlockRead(limit, [&] {
    // Each progress report carries the bytes received so far of this item and goes to
    // IdTCPClientWork, which moves the bars.
    reader_.ReadExact(count, consume, limit, [this](std::int64_t received) { IdTCPClientWork(received); });
  });
}

void TdmClientSocket::CheckNothingFollows() {
  // Bytes still buffered after the last announced item mean the stream and the following answers
  // can no longer be told apart, so the run breaks.
  if (!reader_.DataWaiting()) return;
  throw RunBroken(RunBreak::kBrokenBlock, Bytes(static_cast<std::int64_t>(reader_.Buffered())) +
                                              " After The Announced Items Of " + run_.UpdateProcessStatus.RECV_CODE);
}

std::optional<std::string> TdmClientSocket::ReadResponseLine() {
  for (;;) {
    // Stopping or disconnecting returns nothing, and IdThreadComponentRun then returns without
    // handling any line.
    if (receive_stop_ || !connected_) return std::nullopt;
    std::chrono::milliseconds wait = kResponseWaitSlice;
    // answer_due_ of 0 means no answer is awaited. Otherwise the wait is cut to the time left:
    // with 200 ms left, the read waits 200 ms, not 500.
    if (const std::int64_t due = answer_due_; due != 0) {
      const std::int64_t left = due - SteadyMilliseconds();
      if (left <= 0) throw RunBroken(RunBreak::kNoAnswer, awaited_ + ", Waited " + Milliseconds(WaitLimits().answer));
      wait = std::min(wait, std::chrono::milliseconds(left));
    }
    try {
      return reader_.ReadLn(wait);
    } catch (const ReadTimedOut&) {
      // A timed-out slice only loops back to check the stop flag, the connection and the deadline
      // again.
      continue;
    } catch (const ConnectionClosed& e) {
      // A close that comes with a requested stop is the expected end, not a lost connection.
      if (receive_stop_) return std::nullopt;
      throw RunBroken(RunBreak::kConnectionLost, e.what());
    } catch (const LineTooLong&) {
      throw RunBroken(RunBreak::kBrokenBlock, "A Line Longer Than " + Bytes(kMaxLineBytes));
    }
  }
}

void TdmClientSocket::ShowAllSize(std::int64_t total, std::int64_t max) {
  window_.SetLabel(ProgressLabel::kAllSize, ByteCount(total) + " / " + Bytes(max));
}

// Every way a step can fail ends the run: a block left half read cannot be
// told apart from the answers that follow it, and a server that closes,
// stalls or does not answer will not go on either.
void TdmClientSocket::IdThreadComponentRun() {
  if (!connected_) return;
  std::string line;
  try {
    std::optional<std::string> read = ReadResponseLine();
    if (!read) return;
    line = std::move(*read);
  } catch (const RunBroken& broken) {
    BreakRun(broken.why(), broken.what());
    return;
  }
  protocol::TUpdateProcessStatus& status = run_.UpdateProcessStatus;
  status.RECV_FLAG = true;
  // The code is the four characters after the first one. A line of one character or none gives an
  // empty code, and a shorter line gives fewer characters.
  status.RECV_CODE = line.size() > 1 ? line.substr(1, 4) : std::string();
  try {
    LogFrame(kReceiveHandle, kFuncRun, "Recv", line);
    // Only A103 and A203 carry a data block. Every other line goes to ReadStreamProcess and
    // returns before the trailing-data check and the timer restart.
    if (status.RECV_CODE == "A103") {
      UpdateTransfer(line);
    } else if (status.RECV_CODE == "A203") {
      ScriptTransfer(line);
    } else {
      window_.ReadStreamProcess(line);
      return;
    }
    // Once a block has been read, any leftover bytes break the run. Otherwise the buffer is
    // cleared and the process timer runs again.
    CheckNothingFollows();
    IdTCPClientBufferClear();
    window_.EnableProcessTimer();
  } catch (const RunBroken& broken) {
    BreakRun(broken.why(), broken.what());
  } catch (const std::exception& e) {
    // The failure is logged only while still connected; the run breaks as a broken block either
    // way.
    if (connected_)
      ReceiveLog("E1", protocol::kLogFail, common::ExceptionText(e) + ", " + common::EchoedServerText(line));
    BreakRun(RunBreak::kBrokenBlock, common::ExceptionText(e, ""));
  }
}

void TdmClientSocket::UpdateTransfer(const std::string& line) {
  const int i = run_.config.CurProgramCode;
  // A current code outside the slots throws out_of_range, which IdThreadComponentRun handles as a
  // broken block.
  if (!protocol::IsProgramSlot(i)) throw std::out_of_range("program code " + std::to_string(i));
  protocol::TUpdateResultStatus& slot = run_.UpdateResultStatus[i];
  // Both flags are cleared before the header is checked, so a refused header leaves the slot
  // marked incomplete.
  slot.UpdateComplete = false;
  slot.UpdateSuccess = false;
  // A refused header reads no items. IdThreadComponentRun still checks for leftover bytes
  // afterwards, so any block data the server sent then breaks the run.
  if (window_.ReadStreamProcess(line) != 1) return;

  const std::int64_t announced = Announced(run_.ResponseBuffer, "UPDATE_COUNT");
  const std::int64_t total = Announced(run_.ResponseBuffer, "UPDATE_SIZE");
  const std::string& code = run_.UpdateDefaultInfo().PROGRAM_CODE;
  window_.ProcStepDisplay(7, Ansi("파일 다운로드 중  ") + StepName());
  ReceiveLog("L1", protocol::kLogOk,
             "Update Process[07] - Download File Progress(" + code + "), Server File Count = " + Files(announced) +
                 ", Size = " + Bytes(total));
  // DownloadTotal holds the decompressed bytes of completed items and is the base for the All
  // bar's position in IdTCPClientWork.
  run_.DownloadTotal = 0;
  window_.SetProgress(ProgressBarId::kAll, total, 0);
  ItemTotals totals;
  BlockScope block(window_);
  // Each item is, in this order: the encoded path line, the registration line, then
  // ReceiveFileItem's two size lines and its data. The stream has no other markers, so this order
  // must match the server's.
  for (std::int64_t k = 1; k <= announced; ++k) {
    const int item = static_cast<int>(k);
    const std::string path = common::DecodeString(log_writer_, ReadBlockLine());
    ItemLog("Download File Path", item, path);
    ItemLog("Download File Name", item, FileNamePart(path));
    const std::string reg = ReadBlockLine();
    // Only a value of 1 sets registration; any other number or a line that is not a number gives
    // false.
    const bool ocx = common::ParseInteger(common::Trim(reg)).value_or(0) == 1;
    ItemLog("Register File Stat", item, ocx ? "True" : "False");
    ReceiveFileItem(item, announced, total, "Update", path, ocx, totals, false);
  }
  // The block is installed only when the applied sizes add up to the announced total with no
  // failure. Installed runs before the check below, so a block that EndBlock refuses still shows
  // as an error.
  totals.Installed(block.End(totals.bytes == total && totals.failed == 0));
  slot.UpdateComplete = true;
  slot.UpdateFileCount = static_cast<std::int32_t>(totals.files);
  slot.UpdateFileSize = totals.bytes;
  if (totals.bytes == total && totals.failed == 0) {
    slot.UpdateSizeError = false;
    slot.UpdateSizeErrorCode.clear();
    slot.UpdateSizeErrorMsg.clear();
    window_.ProcStepDisplay(7, Ansi("파일 다운로드 완료  ") + StepName());
    ReceiveLog("L1", protocol::kLogOk,
               "Update Process[07] - Download File Complete(" + code + "), Update File Count = " + Files(totals.files) +
                   ", Size = " + Bytes(totals.bytes));
  } else {
    slot.UpdateSizeError = true;
    window_.ProcStepDisplay(7, Ansi("파일 다운로드 에러  ") + StepName());
    ReceiveLog("E1", protocol::kLogFail,
               "Update Process[07] - Download File Error(" + code + "), Update File Count = " + Files(totals.files) +
                   ", Size = " + Bytes(totals.bytes));
  }
}

// Sizes, data, decompression and hand-over of one file (steps 5.3 to 5.7
// of the update transfer; also the file items of scripts).
void TdmClientSocket::ReceiveFileItem(int k, std::int64_t announced, std::int64_t total, std::string_view proc_type,
                                      const std::string& path, bool ocx_reg, ItemTotals& totals, bool script) {
  // Two size lines (decompressed, then compressed) come before exactly compressed_size data bytes.
  const std::int64_t size = ReadSizeLine();
  ItemLog(script ? "Original Script File Size" : "Original File Size", k, Bytes(size));
  const std::int64_t compressed_size = ReadSizeLine();
  ItemLog(script ? "Compress Script File Size" : "Compress File Size", k, Bytes(compressed_size));

  run_.DownloadFileProgress = 0;
  // The Now bar's maximum is the compressed size, because the progress callbacks report compressed
  // bytes received.
  window_.SetProgress(ProgressBarId::kNow, compressed_size, 0);
  window_.SetLabel(ProgressLabel::kFileCount, common::GroupThousands(k) + " / " + common::GroupThousands(announced));
  window_.SetFilePath(path);

  // The content goes to disk as it arrives: decompressed into the write-behind
  // buffers while the next bytes come, written to the new file meanwhile.
  // Data that did not decode in full, or not to what its trailer states,
  // never reaches ReadFileProcess, and its new file goes with `file`.
  std::unique_ptr<IncomingFile> file = window_.CreateNewFile(proc_type, path, size);
  bool applied = false;
  // Runs on both the normal and the exception path, so the item is counted (applied or failed) and
  // the All bar shows it before any rethrow. Applied files are also recorded as kept, awaiting the
  // block's end.
  auto finish = [&] {
    if (applied) {
      run_.DownloadTotal += size;
      ++totals.files;
      totals.bytes += size;
      ++totals.kept_files;
      totals.kept_bytes += size;
    } else {
      ++totals.failed;
    }
    window_.WithBars([&](const SocketWindow::Bars& bars) {
      window_.SetProgressPosition(ProgressBarId::kAll, run_.DownloadTotal);
      ShowAllSize(run_.DownloadTotal, bars.all_max);
    });
  };
  try {
    bool decoded = false;
    {
      // The inner scope finishes the write-behind buffers and the decompression before the file is
      // handed to ReadFileProcess.
      WriteBehind sink(*file);
      protocol::DeCompressStream inflate(sink, static_cast<std::uint64_t>(size));
      IdTCPClientWorkBegin(compressed_size);
      ReadBlockData(static_cast<std::uint64_t>(compressed_size),
                    [&](std::string_view piece) { inflate.Write(piece); });
      IdTCPClientWorkEnd();
      sink.Finish();
      decoded = inflate.Finish(file_log_, kReceiveHandle, FileNamePart(path), compressed_size);
    }
    if (decoded) {
      // The file counts as applied only when ReadFileProcess returns 1 and the file on disk has
      // the announced decompressed size.
      applied = window_.ReadFileProcess(proc_type, file.get(), path, size, total, ocx_reg) == 1 &&
                file->Size() == static_cast<std::uint64_t>(size);
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void TdmClientSocket::ScriptTransfer(const std::string& line) {
  const int i = run_.config.CurProgramCode;
  if (!protocol::IsProgramSlot(i)) throw std::out_of_range("program code " + std::to_string(i));
  protocol::TUpdateResultStatus& slot = run_.UpdateResultStatus[i];
  slot.ScriptComplete = false;
  if (window_.ReadStreamProcess(line) != 1) return;

  const std::int64_t items = Announced(run_.ResponseBuffer, "REMARK_02");
  const std::int64_t files_announced = Announced(run_.ResponseBuffer, "SCRIPT_COUNT");
  const std::int64_t total = Announced(run_.ResponseBuffer, "SCRIPT_SIZE");
  // INI items are the total minus the file items: REMARK_02 of 5 with SCRIPT_COUNT 3 gives 2.
  const std::int64_t ini_announced = items - files_announced;
  const std::string& code = run_.UpdateDefaultInfo().PROGRAM_CODE;
  window_.ProcStepDisplay(11, Ansi("스크립트 다운로드 중  ") + StepName());
  ReceiveLog("L1", protocol::kLogOk,
             "Update Process[11] - Download Script Progress(" + code + "), Script Count = " + std::to_string(items) +
                 ", Ini Count = " + std::to_string(ini_announced) + ", File Count = " + Files(files_announced) +
                 ", Size = " + Bytes(total));
  run_.DownloadTotal = 0;
  // The All bar counts bytes plus one unit per INI item; each applied INI item adds 1 to
  // DownloadTotal.
  window_.SetProgress(ProgressBarId::kAll, total + ini_announced, 0);
  ItemTotals totals;
  BlockScope block(window_);
  for (std::int64_t k = 1; k <= items; ++k) {
    const int item = static_cast<int>(k);
    // A type line that is not a number gives 9. Any type other than 0 or 1 reads no further lines,
    // and the item is skipped.
    const std::int64_t type = common::ParseInteger(common::Trim(ReadBlockLine())).value_or(9);
    ItemLog("Download Script Type", item, std::to_string(type));
    if (type == 0) {
      const std::string path = common::DecodeString(log_writer_, ReadBlockLine());
      const std::string group = common::DecodeString(log_writer_, ReadBlockLine());
      const std::string field = common::DecodeString(log_writer_, ReadBlockLine());
      const std::string value = common::DecodeString(log_writer_, ReadBlockLine());
      ItemLog("Download Script Ini Path", item, path);
      ItemLog("Download Script Ini Name", item, FileNamePart(path));
      ItemLog("Download Script Ini Group", item, group);
      ItemLog("Download Script Ini Field", item, field);
      ItemLog("Download Script Ini Value", item, value);
      run_.DownloadFileProgress = 0;
      window_.SetProgress(ProgressBarId::kNow, 1, 0);
      window_.SetLabel(ProgressLabel::kFileCount, common::GroupThousands(k) + " / " + common::GroupThousands(items));
      window_.SetFilePath(path);
      if (window_.ReadIniProcess(path, group, field, value) == 1) {
        run_.DownloadFileProgress = 1;
        ++run_.DownloadTotal;
        ++totals.ini;
        window_.WithBars([&](const SocketWindow::Bars& bars) {
          window_.SetProgressPosition(ProgressBarId::kNow, 1);
          window_.SetProgressPosition(ProgressBarId::kAll, run_.DownloadTotal);
          ShowAllSize(run_.DownloadTotal, bars.all_max);
        });
      }
    } else if (type == 1) {
      const std::string path = common::DecodeString(log_writer_, ReadBlockLine());
      ItemLog("Download Script File Path", item, path);
      // A path of "E" is skipped: nothing more is read, counted or shown for it.
      if (path == "E") continue;
      // The logged name leaves out the five-character "(DEL)" prefix.
      const bool deletion = path.rfind("(DEL)", 0) == 0;
      ItemLog("Download Script File Name", item, FileNamePart(deletion ? std::string_view(path).substr(5) : path));
      // Deletions are carried out only outside Tollink. On Tollink a "(DEL)" path goes to
      // ReceiveFileItem, which reads size lines and data for it.
      if (deletion && !run_.IsTollink()) {
        run_.DownloadFileProgress = 0;
        window_.SetProgress(ProgressBarId::kNow, 1, 0);
        window_.SetLabel(ProgressLabel::kFileCount, common::GroupThousands(k) + " / " + common::GroupThousands(items));
        window_.SetFilePath(path);
        bool deleted = false;
        auto finish = [&] {
          window_.WithBars([&](const SocketWindow::Bars& bars) {
            window_.SetProgressPosition(ProgressBarId::kNow, 1);
            window_.SetProgressPosition(ProgressBarId::kAll, run_.DownloadTotal);
            ShowAllSize(run_.DownloadTotal, bars.all_max);
          });
          // A deletion counts in files but is not kept, and adds no bytes, so a refused block
          // leaves it counted as done.
          ++(deleted ? totals.files : totals.failed);
        };
        try {
          deleted = window_.ReadFileProcess("Script", nullptr, path, 0, total, true) == 1;
        } catch (...) {
          finish();
          throw;
        }
        finish();
      } else {
        ReceiveFileItem(item, items, total, "Script", path, true, totals, true);
      }
    }
  }
  // Deletions count toward files here, so files is compared with SCRIPT_COUNT including them.
  totals.Installed(
      block.End(totals.files == files_announced && totals.bytes == total && totals.failed == 0));
  slot.ScriptComplete = true;
  slot.ScriptIniCount = static_cast<std::int32_t>(totals.ini);
  slot.ScriptFileCount = static_cast<std::int32_t>(totals.files);
  slot.ScriptFileSize = totals.bytes;
  const std::string counts = ", Script Count = " + std::to_string(items) + ", Ini Count = " + std::to_string(totals.ini) +
                             ", File Count = " + Files(totals.files) + ", Size = " + Bytes(totals.bytes);
  const bool files_ok = totals.files == files_announced && totals.bytes == total && totals.failed == 0;
  // There are three outcomes: everything matched; only the file items were off; or the INI items
  // were off, which sets both error flags.
  if (totals.ini == ini_announced && files_ok) {
    slot.ScriptIniError = false;
    slot.ScriptSizeError = false;
    slot.ScriptIniErrorCode.clear();
    slot.ScriptIniErrorMsg.clear();
    slot.ScriptSizeErrorCode.clear();
    slot.ScriptSizeErrorMsg.clear();
    window_.ProcStepDisplay(11, Ansi("스크립트 다운로드 완료  ") + StepName());
    ReceiveLog("L1", protocol::kLogOk, "Update Process[11] - Download Script Complete(" + code + ")" + counts);
  } else if (totals.ini == ini_announced) {
    slot.ScriptSizeError = true;
    window_.ProcStepDisplay(11, Ansi("스크립트 파일 다운로드 에러  ") + StepName());
    ReceiveLog("L1", protocol::kLogOk, "Update Process[11] - Download Script File Error(" + code + ")" + counts);
  } else {
    slot.ScriptIniError = true;
    // Any item that failed fails the script: the result sent and the report
    // say so, as for a file item.
    slot.ScriptSizeError = true;
    window_.ProcStepDisplay(11, Ansi("스크립트 설정 다운로드 에러  ") + StepName());
    ReceiveLog("L1", protocol::kLogOk, "Update Process[11] - Download Script Ini Error(" + code + ")" + counts);
  }
}

// Acts only while an A103 or A203 block is being read. It resets the size labels to "0 / max" for
// bars that have a maximum, and logs display failures instead of throwing, so they never break the
// read.
void TdmClientSocket::IdTCPClientWorkBegin(std::int64_t AWorkCountMax) {
  const std::string& recv = run_.UpdateProcessStatus.RECV_CODE;
  if (recv != "A103" && recv != "A203") return;
  try {
    window_.WithBars([&](const SocketWindow::Bars& bars) {
      if (bars.now_max != 0) window_.SetLabel(ProgressLabel::kNowSize, "0 / " + Bytes(AWorkCountMax));
      if (bars.all_max != 0) window_.SetLabel(ProgressLabel::kAllSize, "0 / " + Bytes(bars.all_max));
    });
  } catch (const std::exception& e) {
    IdTCPClientLogWrite(0, "E1", "dSocket.IdTCPClientWorkBegin", protocol::kLogFail, common::ExceptionText(e), true);
  }
}

void TdmClientSocket::IdTCPClientWork(std::int64_t AWorkCount) {
  const std::string& recv = run_.UpdateProcessStatus.RECV_CODE;
  if (recv != "A103" && recv != "A203") return;
  try {
    const std::int64_t download_total = run_.DownloadTotal;
    window_.WithBars([&](const SocketWindow::Bars& bars) {
      if (bars.now_max != 0) {
        window_.SetProgressPosition(ProgressBarId::kNow, AWorkCount);
        window_.SetLabel(ProgressLabel::kNowSize, ByteCount(AWorkCount) + " / " + Bytes(bars.now_max));
      }
      if (bars.all_max != 0) {
        // The All bar shows completed items plus this item's bytes so far: a DownloadTotal of 600
        // with 150 received shows 750.
        const std::int64_t position = AWorkCount + download_total;
        window_.SetProgressPosition(ProgressBarId::kAll, position);
        ShowAllSize(position, bars.all_max);
      }
    });
  } catch (const std::exception& e) {
    IdTCPClientLogWrite(0, "E1", "dSocket.IdTCPClientWork", protocol::kLogFail, common::ExceptionText(e), true);
  }
}

void TdmClientSocket::IdTCPClientWorkEnd() {
  const std::string& recv = run_.UpdateProcessStatus.RECV_CODE;
  if (recv != "A103" && recv != "A203") return;
  try {
    window_.WithBars([&](const SocketWindow::Bars& bars) {
      if (bars.now_max != 0) {
        // Fills the Now bar to its maximum once the item's data has been read in full.
        window_.SetProgressPosition(ProgressBarId::kNow, bars.now_max);
        window_.SetLabel(ProgressLabel::kNowSize, ByteCount(bars.now_max) + " / " + Bytes(bars.now_max));
      }
    });
  } catch (const std::exception& e) {
    IdTCPClientLogWrite(0, "E1", "dSocket.IdTCPClientWorkEnd", protocol::kLogFail, common::ExceptionText(e), true);
  }
}

}  // namespace morvalen::client
