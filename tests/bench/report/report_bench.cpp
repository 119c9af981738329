// Time of `morvalen-tool report --days 90` over 90 days of logs of a busy PC
// (about 200 MB: the update programs' daily files at level 5 and the card
// terminal's), against `grep -c ' E1 '` over the same files, each as a
// process of its own, taking turns. The logs are written once into the build
// folder (by the programs' own log routines) and reused by later runs. Prints
// the figures and whether the goal (report at most 2 times grep) is met.
//   report_bench [rounds, default 5] [log folder, default in the build tree]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "approval/telegram_frame.h"
#include "approval/telegram_log.h"
#include "approval/transaction_telegram.h"
#include "common/log_writer.h"
#include "platform/posix/posix_file_system.h"
#include "platform/testing/fake_clock.h"
#include "protocol/telegram_layout.h"

namespace {

using namespace morvalen;
namespace fs = std::filesystem;

// Upper bound for the report's median processor time over grep's. The test in main is strict, so a
// ratio of exactly 2.0 prints ABOVE GOAL.
constexpr double kGoal = 2.0;
// Both the number of dated log pairs written and the --days passed to the report.
constexpr int kDays = 90;
// Windows-style folders of the update programs' and the terminal's logs, turned into host paths
// below the log folder by PosixFileSystem.
constexpr const char* kUpdateFolder = "C:\\Morvalen\\Update\\Log\\Tollex\\";
constexpr const char* kTerminalFolder = "C:\\Morvalen\\Log\\";
// Bumped whenever the generated logs change, so that old ones are written anew.
constexpr const char* kLogsVersion = "report-bench-logs 3";

// Counts only children that have ended and been waited for. std::system waits for its command, so
// the difference taken in Time is that command's user and system time, including the shell it runs
// in.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Builds a space-filled frame: STX first, ETX last, the type at 1, a 20-digit number at 5, the
// program's last digit at 29, a version at 43 and the result at 50. Program 16 puts '6' at 29.
std::string Telegram(char stx, std::string_view type, int program, std::string_view result, std::size_t size) {
  std::string telegram(size, ' ');
  telegram.front() = stx;
  telegram.back() = protocol::kETX;
  telegram.replace(1, 4, type);
  telegram.replace(5, 20, "12345678900000004711");
  telegram.replace(25 + 4, 1, std::to_string(program % 10));
  telegram.replace(43, 7, "1.0.0.1");
  telegram.replace(50, 5, result);
  return telegram;
}

// One day of the update programs at level 5: logon runs of Tollink, runs of
// Tollex with nothing to do, with an update of many files, and runs that
// cannot reach the server, as their lines read in the programs' log.
class DayWriter {
 public:
  DayWriter(platform::FileSystem& files, platform::testing::FakeClock& clock) : files_(files), clock_(clock) {}

  // Run k starts at hour 6 + k*16/runs, minute (k*7)%60 and second (k*13)%60, so with 120 runs,
  // run 60 starts at 14:00:00. The kind repeats every six runs: one Tollink, three idle Tollex
  // runs, one update and one failed connection.
  void Day(int runs) {
    for (int k = 0; k < runs; ++k) {
      clock_.Set({2026, 1, 1, 6 + k * 16 / runs, (k * 7) % 60, (k * 13) % 60, 0});
      switch (k % 6) {
        case 0: Tollink(); break;
        case 1: case 2: case 4: Tollex(false); break;
        case 3: Tollex(true); break;
        case 5: NoServer(); break;
      }
    }
  }

 private:
  void Start(const char* program) {
    // Each run begins from a new LogWriter set up the same way and then writes its program-start
    // line.
    log_ = std::make_unique<common::LogWriter>(files_, clock_);
    log_->FormInfo.FNAME = program;
    log_->FormInfo.FVERSION = "24.7.25.42";
    log_->LogWriteFlag = 5;
    log_->LogDeleteFlag = 0;
    log_->SetLogStyle();
    Line("L1", "uClient.FormCreate", std::string("Program Start - ") + program);
  }
  void Line(const char* type, const char* function, const std::string& message, const char* result = "1") {
    // Each line moves the fake clock 7 ms forward, so the lines carry rising times.
    clock_.Advance(std::chrono::milliseconds(7));
    log_->LogFileWrite(0, type, function, message, result);
  }
  // A line of the wire, its STX and ETX raw as the programs write them.
  void Frame(const char* function, const char* prefix, const std::string& telegram) {
    clock_.Advance(std::chrono::milliseconds(7));
    // The prefix and the raw telegram travel together as a FrameMessage.
    log_->LogFileWrite(0, "L2", function, common::FrameMessage{prefix, telegram}, "1");
  }
  void Connect() {
    Line("L5", "dSocket.IdTCPClientStatus", "Socket Status: hsResolving, Status Text: Resolving hostname update.example.");
    Line("L1", "dSocket.IdTCPClientStatus", "Socket Connecting...(0)");
    Line("L1", "dSocket.IdTCPClientStatus", "Socket Connected!!");
    Line("L5", "dSocket.IdTCPClientInitialize", "Socket Clear!!");
    Line("L1", "dSocket.IdTCPClientStatus", "Update Process[01] - Update Server Connected(OK)");
    Line("L1", "uClient.UpdateProcess", "Update Process[02] - Update Code Check(1234567890)");
    Line("L1", "uClient.UpdateProcess", "Update Process[03] - Device Code Check(0000004711)");
    Line("L1", "uClient.UpdateProcess", "Update Process[04] - Update Program Count(3)");
  }
  // One request and its answer: a 150-byte sent frame and a 206-byte received frame, each followed
  // by its L3 result line.
  void Exchange(const char* request, int program, const char* code, const char* answer, const char* answer_code) {
    Frame("dSocket.IdTCPClientWriteBuffer", "Send(150): ", Telegram(protocol::kSTX, request, program, code, 150));
    Line("L3", "dSocket.IdTCPClientWriteBuffer", std::string("Result Code = ") + code + ", \xBE\xF7\xB5\xA5\xC0\xCC\xC6\xAE");
    Frame("dSocket.IdThreadComponentRun", "Recv(206): ", Telegram(protocol::kSTX, answer, program, answer_code, 206));
    Line("L3", "uClient.ReadStreamProcess", std::string("Result Code = ") + answer_code + ", \xBE\xF7\xB5\xA5\xC0\xCC\xC6\xAE");
  }
  void Program(int program, bool update) {
    char code[8];
    std::snprintf(code, sizeof code, "(%02d)", program);
    Line("L1", "uClient.UpdateProcess", std::string("Update Process[05] - Request Update Infomation") + code);
    // The answer code follows the update flag: SW121 with an update, SW129 without.
    Exchange("R102", program, "CW121", "A102", update ? "SW121" : "SW129");
    if (update) {
      Line("L1", "uClient.UpdateProcess", std::string("Update Process[06] - Request Update Progress") + code);
      Exchange("R103", program, "CW131", "A103", "SW131");
      // An update downloads 40 files at four L5 lines each, which adds 160 lines to the request
      // lines.
      for (int f = 1; f <= 40; ++f) {
        std::string n = std::to_string(f);
        Line("L5", "dSocket.IdThreadComponentRun", "Download File Path(" + n + "): C:\\Morvalen\\Agent\\module" + n + ".dll");
        Line("L5", "dSocket.IdThreadComponentRun", "Download File Name(" + n + "): module" + n + ".dll");
        Line("L5", "dSocket.IdThreadComponentRun", "Original File Size(" + n + "): 189,449 Bytes");
        Line("L5", "dCompress.IdDeCompressStream", "DeCompress File= module" + n + ".dll, Size= 87,689 Bytes -> 189,449 Bytes");
      }
      Line("L1", "dSocket.IdThreadComponentRun",
           std::string("Update Process[07] - Download File Complete") + code + ", Update File Count = 40 Files");
    } else {
      Line("L1", "uClient.UpdateProcess", std::string("Update Process[06] - Update Skip") + code);
    }
    Line("L1", "uClient.UpdateProcess", std::string("Update Process[08] - Request Update Result") + code);
    Exchange("R104", program, update ? "CW141" : "CW147", "A104", "SW141");
    Line("L1", "uClient.UpdateProcess", std::string("Update Process[09] - Request Script Infomation") + code);
    Exchange("R202", program, "CW221", "A202", "SW225");
    Line("L1", "uClient.UpdateProcess", std::string("Update Process[12] - Request Script Result") + code);
    Exchange("R204", program, "CW247", "A204", "SW241");
  }
  void End() {
    Line("L1", "uClient.UpdateProcess", "Update Process[13] - Update Process End");
    // Program 0 puts '0' at offset 29 of the closing frames.
    Exchange("R301", 0, "CW311", "A301", "SW311");
  }
  void Tollink() {
    Start("Tollink");
    Connect();
    Program(0, false);
    End();
  }
  // Three programs are asked for per run, and only program 6 can take an update.
  void Tollex(bool update) {
    Start("Tollex");
    Connect();
    Program(1, false);
    Program(6, update);
    Program(3, false);
    End();
  }
  // Six connect attempts (k from 0 to 5) with one E1 line each, then one E5 and a final E1. That
  // makes seven E1 lines per failed run, the only E1 lines this class writes.
  void NoServer() {
    Start("Tollex");
    for (int k = 0; k <= 5; ++k) {
      Line("L1", "dSocket.IdTCPClientStatus", "Socket Connecting...(" + std::to_string(k) + ")");
      Line("E1", "dSocket.IdTCPClientConnect", "Exception Error - EIdSocketError, Socket Error # 10060 Connection timed out.", "-1");
    }
    Line("E5", "dSocket.tmrReConnectTimer", "Socket Connect Fail!!", "-1");
    Line("E1", "uClient.UpdateProcess", "UpdateServer Connect Fail - Start Execute", "-900");
  }

  platform::FileSystem& files_;
  platform::testing::FakeClock& clock_;
  std::unique_ptr<common::LogWriter> log_;
};

// One day of the card terminal: approvals, a few refusals and cancellations.
void TerminalDay(platform::FileSystem& files, platform::testing::FakeClock& clock, int transactions) {
  // Starts at 08:00 and spaces transactions 120 s apart, so 400 transactions end around 21:20 (400
  // x 120 s = 13 h 20 min).
  clock.Set({2026, 1, 1, 8, 0, 0, 0});
  for (int k = 0; k < transactions; ++k) {
    clock.Advance(std::chrono::seconds(120));
    approval::TransactionFields request;
    // Every tenth transaction (k = 9, 19, ...) has type 0600; the rest have 0500.
    request.MsgType = k % 10 == 9 ? "0600" : "0500";
    request.Amount = std::to_string(10000 + k * 500);
    request.CardData = "9410123456781234";
    approval::LogTelegram(files, clock, approval::kSendPrefix,
                          approval::BuildPlainFrame(approval::FormatTransactionBody(request)),
                          approval::Exchange::kTransaction, approval::Direction::kRequest);
    approval::TransactionFields response = request;
    // Refusal code 85 for k = 5, 22, 39, ...; otherwise 00.
    response.RespCode = k % 17 == 5 ? "85" : "00";
    approval::LogTelegram(files, clock, approval::kResponsePrefix,
                          approval::BuildPlainFrame(approval::FormatTransactionBody(response)),
                          approval::Exchange::kTransaction, approval::Direction::kResponse);
  }
}

// Gives YYYYMMDD from a struct tm, whose years count from 1900 and months from 0; 1 January 2026
// gives 20260101.
std::string DateName(const std::tm& day) {
  char name[32];
  std::snprintf(name, sizeof name, "%04d%02d%02d", day.tm_year + 1900, day.tm_mon + 1, day.tm_mday);
  return name;
}

// The 90 days up to today, written once: one day made by the programs' own
// routines, copied under each day's name.
std::vector<std::string> Logs(const fs::path& folder) {
  std::vector<std::string> names;
  // Names run from today backwards, so names.front() is today's date, which the marker below
  // records together with the version.
  std::time_t now = std::time(nullptr);
  for (int d = 0; d < kDays; ++d) {
    std::time_t t = now - static_cast<std::time_t>(d) * 86400;
    std::tm day{};
    localtime_r(&t, &day);
    names.push_back(DateName(day));
  }
  platform::PosixFileSystem files(folder);
  auto update_file = [&](const std::string& date) { return std::string(kUpdateFolder) + "Tollex_" + date + ".log"; };
  auto terminal_file = [&](const std::string& date) { return std::string(kTerminalFolder) + date + ".log"; };
  const std::string marker = "C:\\bench-logs.txt";
  // The logs are rewritten when the marker is missing or names another version or another day as
  // today. A missing marker reads as empty and never matches.
  if (files.ReadFile(marker).value_or("") != std::string(kLogsVersion) + " " + names.front()) {
    // Clearing the folder drops dated copies left over from earlier days.
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::printf("writing %d days of logs into %s ...\n", kDays, folder.c_str());
    platform::testing::FakeClock clock;
    files.CreateDirectories(kUpdateFolder);
    files.CreateDirectories(kTerminalFolder);
    DayWriter(files, clock).Day(120);
    TerminalDay(files, clock, 400);
    for (const std::string& date : names) {
      files.Copy(update_file("20260101"), update_file(date));
      files.Copy(terminal_file("20260101"), terminal_file(date));
    }
    files.RemoveFile(update_file("20260101"));
    files.RemoveFile(terminal_file("20260101"));
    // Written last, so a write that is cut short leaves no matching marker and the next run writes
    // the logs again.
    files.WriteFile(marker, std::string(kLogsVersion) + " " + names.front());
  }
  std::vector<std::string> paths;
  for (const std::string& date : names) {
    // Host paths, because grep and file_size read the real files: two per day, 180 in all.
    paths.push_back(files.HostPath(update_file(date)).string());
    paths.push_back(files.HostPath(terminal_file(date)).string());
  }
  return paths;
}

struct Figures {
  std::vector<double> cpu, wall;
};

// Works on a copy and returns the upper middle value, index size/2, so of four sorted values it
// returns the third.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Times the command by wall clock and by the change in ended children's processor time. A non-zero
// exit status throws, and main then ends with status 1.
void Time(const std::string& command, Figures& figures) {
  const double cpu = CpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
  figures.wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  figures.cpu.push_back(CpuSeconds() - cpu);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // stoi throws on text that is not a number; values below 1 become 1.
    const int rounds = argc > 1 ? std::max(1, std::stoi(argv[1])) : 5;
    const fs::path folder = argc > 2 ? fs::path(argv[2]) : fs::path(MORVALEN_BENCH_LOGS);
    const std::vector<std::string> paths = Logs(folder);
    std::uintmax_t bytes = 0;
    std::string files;
    for (const std::string& path : paths) {
      bytes += fs::file_size(path);
      files += " '" + path + "'";
    }
    const fs::path out = folder / "bench-output.txt";
    // Both write to a file: grep stops at its first match when its output is /dev/null.
    const std::string report = std::string("'") + MORVALEN_TOOL + "' --root '" + folder.string() +
                               "' report --days " + std::to_string(kDays) + " >'" + out.string() + "'";
    const std::string grep = "grep -c ' E1 '" + files + " >'" + out.string() + "'";
    Figures ours, theirs;
    // The first pair only fills the page cache; clearing both Figures keeps these times out of the
    // medians.
    Time(report, ours);  // warm-up: the files into the page cache
    Time(grep, theirs);
    ours = theirs = {};
    // Report and grep alternate within each round, so both meet the same machine state.
    for (int round = 0; round < rounds; ++round) {
      Time(report, ours);
      Time(grep, theirs);
    }
    // Ratio of medians: report at 0.9 s against grep at 0.5 s gives 1.8, below kGoal.
    const double cpu_ratio = Median(ours.cpu) / Median(theirs.cpu);
    const double wall_ratio = Median(ours.wall) / Median(theirs.wall);
    std::printf("report over %d days of logs: %zu files, %.1f MB; medians of %d rounds\n", kDays, paths.size(),
                static_cast<double>(bytes) / (1024.0 * 1024.0), rounds);
    std::printf("  ratio = report / grep -c ' E1 '; goal: processor-time ratio < %.1f\n", kGoal);
    std::printf("  %10s %10s %6s   %10s %10s %6s\n", "report cpu", "grep cpu", "ratio", "report wall", "grep wall",
                "ratio");
    std::printf("  %9.3fs %9.3fs %6.2f   %10.3fs %9.3fs %6.2f  %s\n", Median(ours.cpu), Median(theirs.cpu), cpu_ratio,
                Median(ours.wall), Median(theirs.wall), wall_ratio, cpu_ratio < kGoal ? "goal met" : "ABOVE GOAL");
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "report_bench: %s\n", e.what());
    return 1;
  }
}
