// Throughput of the upload's folder archive against Info-ZIP's `zip -1 -r` on
// the same folder in the same run: log-like text files, many small files and
// some barely compressible ones. Prints the figures and whether the goal
// (at least 0.8 of zip's throughput) is met. Natively only: it runs zip itself.
//   zip_writer_bench [total MB, default 96] [rounds, default 3]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include "platform/posix/posix_clock.h"
#include "platform/posix/posix_file_reader.h"
#include "platform/posix/posix_file_system.h"
#include "protocol/testing/recording_log.h"
#include "protocol/upload_folder_archive.h"

namespace {

using namespace morvalen;
namespace fs = std::filesystem;

// Pass means zip.cpu / ours.cpu is at least 0.8, so the archive may use up to 1.25 times zip's
// processor time. The wall-clock ratio is printed but never judged, and main returns 0 whether or
// not the goal is met.
constexpr double kGoal = 0.8;
constexpr double kMB = 1024.0 * 1024.0;

// Both times start at 1e30 so that the first round's figure always replaces them. The size is
// filled in only once, after the last round.
struct Figures {
  double wall = 1e30, cpu = 1e30;  // best of the rounds, seconds
  std::uintmax_t size = 0;
};

// Adds user and system time. With RUSAGE_CHILDREN, only children that have already been waited for
// are counted; std::system waits for zip, so each finished zip run is included.
double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Each line holds a timestamp, a number below 99999 and eight words picked from the table, ended
// by CRLF. The last line is cut wherever size falls. The shared generator makes the text repeat
// exactly from run to run.
std::string LogText(std::mt19937& random, std::size_t size) {
  static const char* kWords[] = {"Send(150):", "Recv(206):", "UpdateConfig.ini", "Tollex.exe", "L5", "E1",
                                 "결제", "승인", "dSocket.IdTCPClientWriteBuffer", "0000", "A102", "R104"};
  std::string out;
  while (out.size() < size) {
    out += "[ 2026-12-16 14:03:" + std::to_string(random() % 60) + ".123 ] [ " + std::to_string(random() % 99999) +
           " ] ";
    for (int i = 0; i < 8; ++i) out += std::string(kWords[random() % 12]) + " ";
    out += "\r\n";
  }
  out.resize(size);
  return out;
}

// Every byte is the low byte of a fresh random value, so this content barely compresses.
std::string Noise(std::mt19937& random, std::size_t size) {
  std::string out(size, '\0');
  for (auto& c : out) c = static_cast<char>(random());
  return out;
}

// The sample folder: about total_mb, 70% log text in 1 MB files, 20% small
// files of 2 KB, 10% random bytes in 2 MB files.
std::uintmax_t MakeFolder(platform::FileSystem& files, const std::string& folder, std::size_t total_mb) {
  // The fixed seed builds the same folder in every run and every round.
  std::mt19937 random(5);
  std::uintmax_t bytes = 0;
  // Creates the parent folder, which is everything before the last backslash, before each write.
  // Any failed write ends the benchmark through the exception.
  auto put = [&](const std::string& name, const std::string& content) {
    std::string path = folder + "\\" + name;
    files.CreateDirectories(path.substr(0, path.rfind('\\')));
    if (!files.WriteFile(path, content)) throw std::runtime_error("cannot write " + path);
    bytes += content.size();
  };
  // Each phase runs until the running total passes its share, so the folder ends slightly larger
  // than asked. For 96 MB: 68 log files (71303168 bytes), then 9421 small files spread over 50
  // subfolders (90597376), then 5 noise files, giving 101083136 bytes. That real count is what
  // gets returned.
  const std::size_t total = total_mb << 20;
  for (std::size_t i = 0; bytes < total * 7 / 10; ++i) put("Tollex_" + std::to_string(i) + ".log", LogText(random, 1 << 20));
  for (std::size_t i = 0; bytes < total * 9 / 10; ++i) {
    put("small\\" + std::to_string(i % 50) + "\\f" + std::to_string(i) + ".txt", LogText(random, 2048));
  }
  for (std::size_t i = 0; bytes < total; ++i) put("bin\\data" + std::to_string(i) + ".bin", Noise(random, 2 << 20));
  return bytes;
}

// Keeps wall and processor minima separately, so the two best figures may come from different
// rounds.
template <class Work>
void Measure(Figures& best, int who, Work work) {
  double cpu = CpuSeconds(who);
  auto start = std::chrono::steady_clock::now();
  work();
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  best.wall = std::min(best.wall, wall);
  best.cpu = std::min(best.cpu, CpuSeconds(who) - cpu);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // A non-numeric argument makes stoul or stoi throw. The catch below reports it and exits with
    // 1.
    const std::size_t total_mb = argc > 1 ? std::stoul(argv[1]) : 96;
    const int rounds = argc > 2 ? std::stoi(argv[2]) : 3;
    if (std::system("zip -v >/dev/null 2>&1") != 0) {
      std::fprintf(stderr, "zip_writer_bench: zip is not installed (scripts/setup.sh installs it)\n");
      return 1;
    }
    // The folder name includes the process id. Removing it first clears anything left from an
    // earlier process with the same id.
    fs::path root = fs::temp_directory_path() / ("morvalen-zip-bench-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    platform::PosixFileSystem files(root);
    platform::PosixFileReader reader(files);
    platform::PosixClock clock;
    protocol::testing::SilentLog log;
    const std::uintmax_t input = MakeFolder(files, "C:\\Bench\\Log", total_mb);

    Figures ours, zip;
    const fs::path zip_out = root / "Bench" / "info-zip.zip";
    // The command first changes into root/Bench, which is where PosixFileSystem places C:\Bench,
    // so zip stores names starting with Log, just like the folder archive. The -1 option asks for
    // zip's fastest level.
    const std::string command = "cd '" + (root / "Bench").string() + "' && zip -1 -r -q '" + zip_out.string() + "' Log";
    for (int round = 0; round < rounds; ++round) {
      Measure(ours, RUSAGE_SELF, [&] {
        if (!protocol::ZipFolder({files, reader, clock, log}, "C:\\Bench\\Log", "C:\\Bench\\ours.zip")) {
          throw std::runtime_error("the archive could not be written");
        }
      });
      // zip adds to an archive that already exists, so the old one is deleted to make every round
      // write a fresh archive.
      fs::remove(zip_out);
      Measure(zip, RUSAGE_CHILDREN, [&] {
        if (std::system(command.c_str()) != 0) throw std::runtime_error("zip failed");
      });
    }
    ours.size = fs::file_size(root / "Bench" / "ours.zip");
    zip.size = fs::file_size(zip_out);
    fs::remove_all(root);

    const double mb = static_cast<double>(input) / kMB;
    // Both ratios are zip's time over ours, so a value above 1 means ours is faster.
    const double cpu_ratio = zip.cpu / ours.cpu, wall_ratio = zip.wall / ours.wall;
    std::printf("folder archive of %.1f MB (70%% log text in 1 MB files, 20%% 2 KB files, 10%% random), best of %d\n",
                mb, rounds);
    std::printf("  throughput in MB/s of folder data; ratio = ours / zip -1 -r; goal: processor-time ratio >= %.2f\n",
                kGoal);
    std::printf("  %9s %9s %6s   %9s %9s %6s\n", "ours cpu", "zip cpu", "ratio", "ours wall", "zip wall", "ratio");
    std::printf("  %9.1f %9.1f %6.2f   %9.1f %9.1f %6.2f  %s\n", mb / ours.cpu, mb / zip.cpu, cpu_ratio,
                mb / ours.wall, mb / zip.wall, wall_ratio, cpu_ratio >= kGoal ? "goal met" : "BELOW GOAL");
    std::printf("  archive size: ours %.1f MB, zip %.1f MB\n", static_cast<double>(ours.size) / kMB,
                static_cast<double>(zip.size) / kMB);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zip_writer_bench: %s\n", e.what());
    return 1;
  }
}
