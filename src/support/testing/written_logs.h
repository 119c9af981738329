#pragma once
// Logs written the way the programs write them, for the report's tests: the
// update programs' daily file through the real log writer (each Run() is a
// new process, so it opens with its start header), telegram lines laid out
// by the protocol's layouts, and the card terminal's lines through its own
// log routine.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "approval/telegram_frame.h"
#include "approval/telegram_log.h"
#include "approval/transaction_telegram.h"
#include "common/log_writer.h"
#include "platform/posix/posix_file_reader.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/temp_root.h"
#include "protocol/telegram_layout.h"
#include "support/run_report.h"
#include "support/terminal_days.h"
#include "support/logged_runs.h"

namespace morvalen::support::testing {

inline constexpr const char* kUpdateLogFolder = "C:\\Morvalen\\Update\\Log\\Tollex\\";

// 150 request bytes: STX, the fields given (by name), blanks elsewhere, ETX.
inline std::string RequestTelegram(std::string_view type, int program, std::string_view version,
                                   std::string_view result, std::string_view remark01 = {}) {
  std::string telegram(protocol::kRequestSize, ' ');
  telegram.front() = protocol::kSTX;
  telegram.back() = protocol::kETX;
  auto put = [&](std::string_view name, std::string_view value) {
    const protocol::FieldLayout& field = protocol::RequestField(name);
    telegram.replace(field.offset, value.size(), value);
  };
  put("MSG_TYPE", type);
  put("PROGRAM_CODE", std::to_string(program));
  put("PROGRAM_VERS", version);
  put("RESULT_CODE", result);
  put("REMARK_01", remark01);
  return telegram;
}

// 206 response bytes with the message type and result code.
inline std::string ResponseTelegram(std::string_view type, std::string_view result) {
  std::string telegram(protocol::kResponseSize, ' ');
  telegram.front() = protocol::kSTX;
  telegram.back() = protocol::kETX;
  telegram.replace(1, 4, type);
  telegram.replace(50, 5, result);
  return telegram;
}

class WrittenLog {
 public:
  WrittenLog() { clock.Set({2026, 12, 16, 9, 0, 0, 0}); }

  // A new program process: its first line brings the start header.
  void Run(std::string_view program, int level = 5) {
    writer_ = std::make_unique<common::LogWriter>(drive.files, clock);
    writer_->FormInfo.FNAME = std::string(program);
    writer_->FormInfo.FVERSION = "1.0.0.1";
    writer_->LogWriteFlag = level;
    writer_->LogDeleteFlag = 0;
    writer_->SetLogStyle();
  }
  void At(int hour, int minute, int second, int ms = 0) { clock.Set({2026, 12, 16, hour, minute, second, ms}); }
  void Line(std::string_view type, std::string_view message, std::string_view result = "1",
            std::string_view function = "uClient.UpdateProcess") {
    writer_->LogFileWrite(0, type, function, message, result);
  }
  void Step(int step, std::string_view text) {
    char number[8];
    std::snprintf(number, sizeof number, "%02d", step);
    Line("L1", "Update Process[" + std::string(number) + "] - " + std::string(text));
  }
  void Send(const std::string& telegram) { Frame("Send(150): ", telegram, "dSocket.IdTCPClientWriteBuffer"); }
  void Recv(const std::string& telegram) { Frame("Recv(206): ", telegram, "dSocket.IdThreadComponentRun"); }
  void Frame(std::string_view prefix, std::string_view telegram, std::string_view function) {
    writer_->LogFileWrite(0, "L2", function, common::FrameMessage{prefix, telegram}, "1");
  }
  // Bytes written straight into the day's file, as a crash or another program leaves them.
  void Raw(std::string_view bytes) { drive.files.AppendFile(File(), bytes); }

  std::string File() const { return std::string(kUpdateLogFolder) + "Tollex_20261216.log"; }

  // The card terminal's lines, through its own log routine (masking included),
  // each a second after the one before. The card number is 9410123456781234.
  void TerminalRequest(std::string_view type, std::string_view amount, std::string_view cancel_kind = "0") {
    approval::TransactionFields fields;
    fields.MsgType = std::string(type);
    fields.Amount = std::string(amount);
    fields.CancelKind = std::string(cancel_kind);
    Terminal(approval::kSendPrefix, fields, approval::Direction::kRequest);
  }
  void TerminalResponse(std::string_view code) {
    approval::TransactionFields fields;
    fields.MsgType = "0510";  // the server fills the type as it likes
    fields.RespCode = std::string(code);
    Terminal(approval::kResponsePrefix, fields, approval::Direction::kResponse);
  }
  void TerminalNotSent() { approval::LogNotSent(drive.files, clock, "the connection failed"); }
  void TerminalRaw(std::string_view bytes) { drive.files.AppendFile(TerminalFile(), bytes); }
  std::string TerminalFile() const { return std::string(approval::kLogFolder) + "20261216.log"; }

  TerminalDay Day() const {
    TerminalDayReader day({2026, 12, 16});
    ReadLogLines(reader, TerminalFile(), [&](std::string_view line, const LinePlace&) { day.Line(line); });
    return day.Finish();
  }

  // The runs of the day's file(s) as the report finds them.
  std::vector<LoggedRun> Runs(const std::vector<std::string>& files = {}) const {
    LoggedRunFinder finder({2026, 12, 16});
    for (const std::string& file : files.empty() ? std::vector<std::string>{File()} : files) {
      finder.StartFile(file);
      ReadLogLines(reader, file, [&](std::string_view line, const LinePlace& place) { finder.Line(line, place); });
    }
    return finder.Finish();
  }

  platform::testing::TempDrive drive;
  platform::testing::FakeClock clock;
  platform::PosixFileReader reader{drive.files};

 private:
  void Terminal(std::string_view prefix, approval::TransactionFields fields, approval::Direction direction) {
    clock.Advance(std::chrono::seconds(1));
    fields.CardData = "9410123456781234";
    approval::LogTelegram(drive.files, clock, prefix, approval::BuildPlainFrame(approval::FormatTransactionBody(fields)),
                          approval::Exchange::kTransaction, direction);
  }

  std::unique_ptr<common::LogWriter> writer_;
};

}  // namespace morvalen::support::testing
