/*
 * Reads the data block that follows an A103 or A203 line, on the receive thread. Item lines and
 * size lines come through ReadLn, and each file's compressed content through ReadExact.
 * DeCompressStream inflates that content into a WriteBehind sink over the IncomingFile the
 * ApplyPort created. BlockScope opens the port's block before the first item and closes it exactly
 * once, while ItemTotals counts what was applied and turns kept files into failures when the block
 * is not installed. Every read passes through BlockRead, so a socket failure becomes a RunBroken
 * that ends the run. The outcome goes into the current program's TUpdateResultStatus slot, and
 * progress goes to the SocketWindow, with run_.DownloadTotal shared by both.
 */
#include "client/block_receiver.h"

#include <exception>

#include "client/run_break.h"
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

// The function name every receive-side log line carries, the same name TdmClientSocket uses for
// its receive steps.
constexpr std::string_view kFuncRun = "dSocket.IdThreadComponentRun";
// Socket handle written with each item and block log line; the progress display's own failures are
// logged with 0 instead.
constexpr std::int64_t kReceiveHandle = 1;

// A read inside a data block, with its failures named as the run's end.
template <class Read>
auto BlockRead(std::chrono::milliseconds stall_limit, Read read) -> decltype(read()) {
  // Only the three read failures are renamed. Any other exception passes through unchanged and, in
  // TdmClientSocket::ReceiveStep, ends the run as a broken block.
  try {
    return read();
  } catch (const ConnectionClosed& e) {
    throw RunBroken(RunBreak::kConnectionLost, std::string(e.what()) + " In A Data Block");
  } catch (const ReadTimedOut&) {
    // Unlike the wait for an answer in ReadResponseLine, which loops on time-outs, a single read
    // inside a block that gets no byte within stall_limit ends the run.
    throw RunBroken(RunBreak::kBlockStalled, "No Data For " + Milliseconds(stall_limit));
  } catch (const LineTooLong&) {
    throw RunBroken(RunBreak::kBrokenBlock, "A Line Longer Than " + Bytes(kMaxLineBytes));
  }
}

// Looks the field up by name in kResponseLayout and parses its fixed-width text from the buffer. A
// field missing from the layout, or text that is not a number, gives 0, and the item loop then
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
  // BeginBlock is called at construction, so the port's block is open before the first item line
  // is read.
  explicit BlockScope(ApplyPort& apply) : apply_(apply) { apply_.BeginBlock(); }
  // Runs only when End was never reached, that is, when an exception leaves UpdateBlock or
  // ScriptBlock. It rolls every kept file back with EndBlock(false) and swallows that call's own
  // exception, because a second throw during unwinding would call std::terminate.
  ~BlockScope() {
    if (!open_) return;
    try {
      apply_.EndBlock(false);
    } catch (...) {
      // Already on the way out of a failed block.
    }
  }
  BlockScope(const BlockScope&) = delete;
  BlockScope& operator=(const BlockScope&) = delete;
  bool End(bool whole) {
    // Cleared before EndBlock so that, if EndBlock itself throws, the destructor does not call it
    // a second time.
    open_ = false;
    return apply_.EndBlock(whole);
  }

 private:
  ApplyPort& apply_;
  bool open_ = true;
};

// CurProgramCode indexes UpdateResultStatus directly. A code that IsProgramSlot rejects throws
// std::out_of_range instead of writing outside the array, and ReceiveStep then ends the run as a
// broken block.
protocol::TUpdateResultStatus& CurrentSlot(protocol::UpdateRun& run) {
  const int i = run.config.CurProgramCode;
  if (!protocol::IsProgramSlot(i)) throw std::out_of_range("program code " + std::to_string(i));
  return run.UpdateResultStatus[i];
}

}  // namespace

struct BlockReceiver::ItemTotals {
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
    // Example: three kept files of 100 bytes each and EndBlock returning false give files 3→0,
    // bytes 300→0 and failed 0→3. INI items and deletion orders are never kept, so they stay
    // counted.
    if (installed) return;
    files -= kept_files;
    bytes -= kept_bytes;
    failed += kept_files;
  }
};

// Holds references only. ReceiveBlock builds one BlockReceiver per block, so it never outlives the
// run, reader or window it was given.
BlockReceiver::BlockReceiver(protocol::UpdateRun& run, SocketReader& reader, SocketWindow& window, ApplyPort& apply,
                             common::LogWriter& log_writer, protocol::LogPort& file_log,
                             std::chrono::milliseconds stall_limit)
    : run_(run), reader_(reader), window_(window), apply_(apply), log_writer_(log_writer), file_log_(file_log),
      stall_limit_(stall_limit) {}

void BlockReceiver::ReceiveLog(std::string_view log_type, protocol::LogResult result, std::string_view message) {
  DisplayLog(window_, file_log_, kReceiveHandle, log_type, kFuncRun, result, message, true);
}

void BlockReceiver::ItemLog(std::string_view label, int k, std::string_view text) {
  // Gives lines such as "Download File Path(007): C:\x\a.exe" for item 7, the item number padded
  // to three digits by ThreeDigits.
  ReceiveLog("L5", protocol::kLogOk, std::string(label) + "(" + ThreeDigits(k) + "): " + std::string(text));
}

std::string BlockReceiver::StepName() const {
  const std::string& code = run_.UpdateDefaultInfo().PROGRAM_CODE;
  std::optional<std::int64_t> number = common::ParseInteger(common::Trim(code));
  // PROGRAM_CODE is trimmed and parsed, and anything that is not a number in 0..kProgramSlots-1
  // falls back to index 99. For example " 3 " gives 3, while "abc" or "-1" gives 99.
  int index = number && *number >= 0 && *number < common::kProgramSlots ? static_cast<int>(*number) : 99;
  return Quoted(common::ProgramName(index));
}

std::string BlockReceiver::ReadBlockLine() {
  // Each line gets the whole stall limit for itself; the limit is not shared across the lines of
  // an item.
  return BlockRead(stall_limit_, [&] { return reader_.ReadLn(stall_limit_); });
}

// Any size a 64-bit count holds; a size line that is not a number, or a
// negative one, breaks the block.
std::int64_t BlockReceiver::ReadSizeLine() {
  std::string line = ReadBlockLine();
  // "12345" gives 12345, but "-1", "12a" or an empty line breaks the block. The echoed text passes
  // through EchoedServerText before it reaches the message.
  std::optional<std::int64_t> size = protocol::AlignedNumber(common::Trim(line));
  if (!size || *size < 0)
    throw RunBroken(RunBreak::kBrokenBlock, "'" + common::EchoedServerText(line) + "' Is Not A Valid Size");
  return *size;
}

void BlockReceiver::ReadBlockData(std::uint64_t count, const SocketReader::Consumer& consume) {
  BlockRead(stall_limit_, [&] {
    // Reads exactly `count` bytes and hands each piece to `consume` as it comes. Each running
    // count goes to ShowDataReceived, so the bars move while a large file arrives.
    reader_.ReadExact(count, consume, stall_limit_, [this](std::int64_t received) { ShowDataReceived(received); });
  });
}

void BlockReceiver::CheckNothingFollows() {
  // Once every announced item is read, any byte still buffered or waiting means the server sent
  // more than it announced. The next answer line could then not be told apart from leftover data,
  // so the run breaks, naming the byte count and RECV_CODE.
  if (!reader_.DataWaiting()) return;
  throw RunBroken(RunBreak::kBrokenBlock, Bytes(static_cast<std::int64_t>(reader_.Buffered())) +
                                              " After The Announced Items Of " + run_.UpdateProcessStatus.RECV_CODE);
}

void BlockReceiver::ShowAllSize(std::int64_t total, std::int64_t max) {
  window_.SetLabel(ProgressLabel::kAllSize, ByteCount(total) + " / " + Bytes(max));
}

// An item begins: the item bar at 0 of `now_max`, its number and its path.
void BlockReceiver::ShowItem(std::int64_t k, std::int64_t items, std::int64_t now_max, std::string_view path) {
  // Reset for each item, so a one-step item bar starts empty. ReceiveIniItem sets it to 1 only
  // once its INI item is applied.
  run_.DownloadFileProgress = 0;
  window_.SetProgress(ProgressBarId::kNow, now_max, 0);
  window_.SetLabel(ProgressLabel::kFileCount, common::GroupThousands(k) + " / " + common::GroupThousands(items));
  window_.SetFilePath(path);
}

// An item ends: the block's bar at what arrived so far (and a one-step item
// bar full).
void BlockReceiver::ShowItemDone(bool now_bar_full) {
  // WithBars supplies the current maxima. The all bar moves to DownloadTotal, which grows only for
  // applied items, so a failed item leaves the bar short of its maximum.
  window_.WithBars([&](const SocketWindow::Bars& bars) {
    if (now_bar_full) window_.SetProgressPosition(ProgressBarId::kNow, 1);
    window_.SetProgressPosition(ProgressBarId::kAll, run_.DownloadTotal);
    ShowAllSize(run_.DownloadTotal, bars.all_max);
  });
}

void BlockReceiver::UpdateBlock(const std::string& line) {
  protocol::TUpdateResultStatus& slot = CurrentSlot(run_);
  // Cleared first, so a block that breaks partway through leaves both flags false in the result.
  slot.UpdateComplete = false;
  slot.UpdateSuccess = false;
  // Any result from ReadStreamProcess other than 1 stops before a single item line is read.
  // Otherwise Announced then takes the counts from run_.ResponseBuffer.
  if (window_.ReadStreamProcess(line) != 1) return;

  const std::int64_t announced = Announced(run_.ResponseBuffer, "UPDATE_COUNT");
  const std::int64_t total = Announced(run_.ResponseBuffer, "UPDATE_SIZE");
  const std::string& code = run_.UpdateDefaultInfo().PROGRAM_CODE;
  window_.ProcStepDisplay(7, Ansi("파일 다운로드 중  ") + StepName());
  ReceiveLog("L1", protocol::kLogOk,
             "Update Process[07] - Download File Progress(" + code + "), Server File Count = " + Files(announced) +
                 ", Size = " + Bytes(total));
  // Zeroed so that the all bar and its label count only this block's items.
  run_.DownloadTotal = 0;
  window_.SetProgress(ProgressBarId::kAll, total, 0);
  ItemTotals totals;
  BlockScope block(apply_);
  // Each item is a path line, then a registration line, then (inside ReceiveFileItem) two size
  // lines and the compressed content. Reading out of this order would misread the stream for every
  // later item.
  for (std::int64_t k = 1; k <= announced; ++k) {
    const int item = static_cast<int>(k);
    const std::string path = common::DecodeString(log_writer_, ReadBlockLine());
    ItemLog("Download File Path", item, path);
    ItemLog("Download File Name", item, FileNamePart(path));
    const std::string reg = ReadBlockLine();
    // Only a registration line of "1" asks for OCX registration; any other number, or text that is
    // not a number, gives false.
    const bool ocx = common::ParseInteger(common::Trim(reg)).value_or(0) == 1;
    ItemLog("Register File Stat", item, ocx ? "True" : "False");
    ReceiveFileItem(item, announced, total, "Update", path, ocx, totals, false);
  }
  // Example: two files announced with UPDATE_SIZE 500, one of which fails, give failed = 1, so
  // EndBlock(false). Installed then moves the other file's count and bytes into the failures as
  // well.
  const bool whole = totals.bytes == total && totals.failed == 0;
  totals.Installed(block.End(whole));
  // Set on errors too; UpdateSizeError is what tells the two outcomes apart.
  slot.UpdateComplete = true;
  slot.UpdateFileCount = static_cast<std::int32_t>(totals.files);
  slot.UpdateFileSize = totals.bytes;
  const std::string counts = "(" + code + "), Update File Count = " + Files(totals.files) + ", Size = " + Bytes(totals.bytes);
  // The same test is run again after Installed. If EndBlock returned false for a whole block,
  // Installed has lowered bytes and raised failed, so this branch reports an error.
  if (totals.bytes == total && totals.failed == 0) {
    slot.UpdateSizeError = false;
    slot.UpdateSizeErrorCode.clear();
    slot.UpdateSizeErrorMsg.clear();
    window_.ProcStepDisplay(7, Ansi("파일 다운로드 완료  ") + StepName());
    ReceiveLog("L1", protocol::kLogOk, "Update Process[07] - Download File Complete" + counts);
  } else {
    slot.UpdateSizeError = true;
    window_.ProcStepDisplay(7, Ansi("파일 다운로드 에러  ") + StepName());
    ReceiveLog("E1", protocol::kLogFail, "Update Process[07] - Download File Error" + counts);
  }
}

// Sizes, data, decompression and hand-over of one file (of an update, or a
// file item of a script).
void BlockReceiver::ReceiveFileItem(int k, std::int64_t announced, std::int64_t total, std::string_view proc_type,
                                    const std::string& path, bool ocx_reg, ItemTotals& totals, bool script) {
  // The original (decompressed) size comes first, then the compressed one. The item bar's maximum
  // is the compressed size, because its progress counts bytes read from the wire.
  const std::int64_t size = ReadSizeLine();
  ItemLog(script ? "Original Script File Size" : "Original File Size", k, Bytes(size));
  const std::int64_t compressed_size = ReadSizeLine();
  ItemLog(script ? "Compress Script File Size" : "Compress File Size", k, Bytes(compressed_size));
  ShowItem(k, announced, compressed_size, path);

  // The content goes to disk as it arrives: decompressed into the write-behind
  // buffers while the next bytes come, written to the new file meanwhile.
  // Data that did not decode in full, or not to what its trailer states,
  // never reaches ReadFileProcess, and its new file goes with `file`.
  std::unique_ptr<IncomingFile> file = apply_.CreateNewFile(proc_type, path, size);
  // True only when the content decoded in full, ReadFileProcess returned 1 and the written size
  // matches.
  bool applied = false;
  // Runs exactly once per item, on success or on an exception. An applied file adds its
  // decompressed size to DownloadTotal and is also counted as kept, because every accepted file
  // waits for EndBlock.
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
    ShowItemDone(false);
  };
  try {
    bool decoded = false;
    {
      // The braces end the sink and the inflater before ReadFileProcess sees the file, so none of
      // their writes to it are still pending when it is handed over.
      WriteBehind sink(*file);
      protocol::DeCompressStream inflate(sink, static_cast<std::uint64_t>(size));
      ShowDataStart(compressed_size);
      ReadBlockData(static_cast<std::uint64_t>(compressed_size),
                    [&](std::string_view piece) { inflate.Write(piece); });
      ShowDataEnd();
      sink.Finish();
      // Whether the data decoded in full and to the size its trailer states; a failure here skips
      // ReadFileProcess entirely.
      decoded = inflate.Finish(file_log_, kReceiveHandle, FileNamePart(path), compressed_size);
    }
    if (decoded) {
      // ReadFileProcess returns 1 even when the size differs, leaving such a file alone, so the
      // size comparison here is what fails it.
      applied = apply_.ReadFileProcess(proc_type, file.get(), path, size, total, ocx_reg) == 1 &&
                file->Size() == static_cast<std::uint64_t>(size);
    }
  } catch (...) {
    // A read failure still counts the item as failed and updates the bars before it is rethrown.
    // The BlockScope destructor then rolls the block back and the run ends.
    finish();
    throw;
  }
  finish();
}

void BlockReceiver::ScriptBlock(const std::string& line) {
  protocol::TUpdateResultStatus& slot = CurrentSlot(run_);
  slot.ScriptComplete = false;
  // As in UpdateBlock, no item line is read unless ReadStreamProcess accepts the A203 line.
  if (window_.ReadStreamProcess(line) != 1) return;

  const std::int64_t items = Announced(run_.ResponseBuffer, "REMARK_02");
  const std::int64_t files_announced = Announced(run_.ResponseBuffer, "SCRIPT_COUNT");
  const std::int64_t total = Announced(run_.ResponseBuffer, "SCRIPT_SIZE");
  // REMARK_02 holds the number of all items, so the INI count is derived from it. Example:
  // REMARK_02 = 5 and SCRIPT_COUNT = 3 give ini_announced = 2.
  const std::int64_t ini_announced = items - files_announced;
  const std::string& code = run_.UpdateDefaultInfo().PROGRAM_CODE;
  window_.ProcStepDisplay(11, Ansi("스크립트 다운로드 중  ") + StepName());
  ReceiveLog("L1", protocol::kLogOk,
             "Update Process[11] - Download Script Progress(" + code + "), Script Count = " + std::to_string(items) +
                 ", Ini Count = " + std::to_string(ini_announced) + ", File Count = " + Files(files_announced) +
                 ", Size = " + Bytes(total));
  run_.DownloadTotal = 0;
  // Each applied INI item adds 1 to DownloadTotal, so the bar's maximum is the script's bytes plus
  // one step per INI item.
  window_.SetProgress(ProgressBarId::kAll, total + ini_announced, 0);
  ItemTotals totals;
  BlockScope block(apply_);
  for (std::int64_t k = 1; k <= items; ++k) {
    // A type line that is not a number reads as 9. A type other than 0 or 1 reads no further
    // lines, so the next line is taken as the next item's type.
    const std::int64_t type = common::ParseInteger(common::Trim(ReadBlockLine())).value_or(9);
    ItemLog("Download Script Type", static_cast<int>(k), std::to_string(type));
    if (type == 0) {
      ReceiveIniItem(k, items, totals);
    } else if (type == 1) {
      ReceiveScriptFileItem(k, items, total, totals);
    }
  }
  totals.Installed(
      block.End(totals.files == files_announced && totals.bytes == total && totals.failed == 0));
  ReportScriptBlock(items, ini_announced, files_announced, total, totals);
}

void BlockReceiver::ReceiveIniItem(std::int64_t k, std::int64_t items, ItemTotals& totals) {
  const int item = static_cast<int>(k);
  // The four lines come in this fixed order: INI path, group, field, value.
  const std::string path = common::DecodeString(log_writer_, ReadBlockLine());
  const std::string group = common::DecodeString(log_writer_, ReadBlockLine());
  const std::string field = common::DecodeString(log_writer_, ReadBlockLine());
  const std::string value = common::DecodeString(log_writer_, ReadBlockLine());
  ItemLog("Download Script Ini Path", item, path);
  ItemLog("Download Script Ini Name", item, FileNamePart(path));
  ItemLog("Download Script Ini Group", item, group);
  ItemLog("Download Script Ini Field", item, field);
  ItemLog("Download Script Ini Value", item, value);
  ShowItem(k, items, 1, path);
  // An INI value that was not written returns at once, without counting and without a full item
  // bar. The shortfall shows up as totals.ini < ini_announced in ReportScriptBlock.
  if (apply_.ReadIniProcess(path, group, field, value) != 1) return;
  run_.DownloadFileProgress = 1;
  ++run_.DownloadTotal;
  ++totals.ini;
  ShowItemDone(true);
}

// A file of a script, or its order to delete one ("(DEL)" before the path;
// the launcher deletes nothing and takes such an item as a file).
void BlockReceiver::ReceiveScriptFileItem(std::int64_t k, std::int64_t items, std::int64_t total,
                                          ItemTotals& totals) {
  const int item = static_cast<int>(k);
  const std::string path = common::DecodeString(log_writer_, ReadBlockLine());
  ItemLog("Download Script File Path", item, path);
  // The path "E" ends the item with no more lines read and nothing counted. A script that
  // announced it as a file therefore reports a file error.
  if (path == "E") return;
  // A deletion order starts with "(DEL)" at position 0, and its logged name drops those five
  // characters.
  const bool deletion = path.rfind("(DEL)", 0) == 0;
  ItemLog("Download Script File Name", item, FileNamePart(deletion ? std::string_view(path).substr(5) : path));
  // Tollink treats a deletion order as an ordinary file and reads its sizes and content.
  if (!deletion || run_.IsTollink()) {
    ReceiveFileItem(item, items, total, "Script", path, true, totals, true);
    return;
  }
  ShowItem(k, items, 1, path);
  bool deleted = false;
  auto finish = [&] {
    ShowItemDone(true);
    // A deletion adds to files or failed but never to bytes or the kept counts, so a block that is
    // not installed still counts deletions that were done.
    ++(deleted ? totals.files : totals.failed);
  };
  try {
    // A null stream and size 0 tell the port this is a deletion, and no content is read from the
    // connection for it.
    deleted = apply_.ReadFileProcess("Script", nullptr, path, 0, total, true) == 1;
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void BlockReceiver::ReportScriptBlock(std::int64_t items, std::int64_t ini_announced, std::int64_t files_announced,
                                      std::int64_t total, const ItemTotals& totals) {
  protocol::TUpdateResultStatus& slot = CurrentSlot(run_);
  const std::string& code = run_.UpdateDefaultInfo().PROGRAM_CODE;
  slot.ScriptComplete = true;
  slot.ScriptIniCount = static_cast<std::int32_t>(totals.ini);
  slot.ScriptFileCount = static_cast<std::int32_t>(totals.files);
  slot.ScriptFileSize = totals.bytes;
  const std::string counts = ", Script Count = " + std::to_string(items) + ", Ini Count = " + std::to_string(totals.ini) +
                             ", File Count = " + Files(totals.files) + ", Size = " + Bytes(totals.bytes);
  // Example: one file of 300 bytes announced, with 300 bytes received but failed = 1 after
  // Installed, gives files_ok false. If every INI item was applied, that is then a script size
  // error.
  const bool files_ok = totals.files == files_announced && totals.bytes == total && totals.failed == 0;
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
    // An INI shortfall sets both flags, whatever the file counts were.
    slot.ScriptIniError = true;
    // Any item that failed fails the script: the result sent and the report
    // say so, as for a file item.
    slot.ScriptSizeError = true;
    window_.ProcStepDisplay(11, Ansi("스크립트 설정 다운로드 에러  ") + StepName());
    ReceiveLog("L1", protocol::kLogOk, "Update Process[11] - Download Script Ini Error(" + code + ")" + counts);
  }
}

void BlockReceiver::ShowDataStart(std::int64_t count) {
  try {
    window_.WithBars([&](const SocketWindow::Bars& bars) {
      // A maximum of 0 means the bar has not been set up, and its label is left alone. Display
      // failures are logged with handle 0 and never end the read.
      if (bars.now_max != 0) window_.SetLabel(ProgressLabel::kNowSize, "0 / " + Bytes(count));
      if (bars.all_max != 0) window_.SetLabel(ProgressLabel::kAllSize, "0 / " + Bytes(bars.all_max));
    });
  } catch (const std::exception& e) {
    DisplayLog(window_, file_log_, 0, "E1", "dSocket.IdTCPClientWorkBegin", protocol::kLogFail,
               common::ExceptionText(e), true);
  }
}

void BlockReceiver::ShowDataReceived(std::int64_t received) {
  try {
    // Read once before WithBars. Example: 1000 bytes from earlier items plus 200 compressed bytes
    // received of this one put the all bar at 1200, mixing decompressed sizes with the current
    // item's wire bytes.
    const std::int64_t download_total = run_.DownloadTotal;
    window_.WithBars([&](const SocketWindow::Bars& bars) {
      if (bars.now_max != 0) {
        window_.SetProgressPosition(ProgressBarId::kNow, received);
        window_.SetLabel(ProgressLabel::kNowSize, ByteCount(received) + " / " + Bytes(bars.now_max));
      }
      if (bars.all_max != 0) {
        const std::int64_t position = received + download_total;
        window_.SetProgressPosition(ProgressBarId::kAll, position);
        ShowAllSize(position, bars.all_max);
      }
    });
  } catch (const std::exception& e) {
    DisplayLog(window_, file_log_, 0, "E1", "dSocket.IdTCPClientWork", protocol::kLogFail, common::ExceptionText(e),
               true);
  }
}

void BlockReceiver::ShowDataEnd() {
  try {
    window_.WithBars([&](const SocketWindow::Bars& bars) {
      if (bars.now_max != 0) {
        // Fills the item bar to its maximum once all compressed bytes are read, even if the last
        // progress call reported fewer.
        window_.SetProgressPosition(ProgressBarId::kNow, bars.now_max);
        window_.SetLabel(ProgressLabel::kNowSize, ByteCount(bars.now_max) + " / " + Bytes(bars.now_max));
      }
    });
  } catch (const std::exception& e) {
    DisplayLog(window_, file_log_, 0, "E1", "dSocket.IdTCPClientWorkEnd", protocol::kLogFail,
               common::ExceptionText(e), true);
  }
}

}  // namespace morvalen::client
