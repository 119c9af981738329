// Throughput and peak memory of IdCompressStream / IdDeCompressStream on
// 100 MB of mixed data, side by side with gzip -1 -c and gzip -dc on the same
// bytes. Each of our operations runs in a process of its own so that its peak
// memory can be read.
//
//   compression_bench [--mb N]                 whole comparison (needs gzip on PATH)
//   compression_bench --generate FILE [--mb N] write the mixed data
//   compression_bench --op compress|decompress --input FILE --output FILE
//                                              one timed operation, one line of figures
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "process_probe.h"
#include "protocol/stream_compression.h"

namespace morvalen::bench {
namespace {

using Clock = std::chrono::steady_clock;
// Turns byte counts into MB for the peak and size lines.
constexpr double kMB = 1024.0 * 1024.0;

// Keeps only the last message passed to LogFileWrite; RunOperation reads it to decide its exit
// code.
class NullLog final : public protocol::LogPort {
 public:
  void LogFileWrite(std::int64_t, std::string_view, std::string_view, std::string_view log_msg,
                    protocol::LogResult) override {
    last = log_msg;
  }
  void LogWriteDisplay(std::int64_t, std::string_view, std::string_view, protocol::LogResult, std::string_view,
                       bool) override {}
  std::string last;
};

// 1 MiB blocks: six of ten text-like, three random, one of fixed records.
std::string MixedData(std::size_t size) {
  // These fixed words are picked at random to build the text-like blocks.
  static const char* const kWords[] = {"update ", "Morvalen ", "C:\\Morvalen\\Update\\", "Tollex ", "result ",
                                       "0000000001 ", "vardo2.exe ", "[UpdateInfo]\r\n", "SW121 ", "script ",
                                       "program ", "version 1.0.0.7 ", "download ", "\r\n", "= ", "ini "};
  // The fixed seed makes every run, including --generate, produce the same bytes for a given size.
  std::mt19937_64 random(42);
  std::string data;
  data.reserve(size);
  constexpr std::size_t kBlock = 1u << 20;
  // The block index picks the kind of data: 0 to 5 text, 6 to 8 random, 9 records. The last block
  // is short when size is not a whole number of MiB.
  for (std::size_t block = 0; data.size() < size; ++block) {
    std::size_t end = std::min(size, data.size() + kBlock);
    switch (block % 10) {
      case 6: case 7: case 8:
        // Appends 8 random bytes at a time while they fit; resize pads whatever remains.
        while (data.size() + 8 <= end) {
          std::uint64_t bits = random();
          data.append(reinterpret_cast<const char*>(&bits), 8);
        }
        break;
      case 9:
        // Each record is 64 bytes of formatted text, zero-padded by the array's initialiser; n
        // restarts at 0 in each record block.
        for (std::uint32_t n = 0; data.size() + 64 <= end; ++n) {
          char record[64] = {};
          std::snprintf(record, sizeof record, "REC%08u|%05u|", n, static_cast<unsigned>(random() % 100000));
          data.append(record, sizeof record);
        }
        break;
      default:
        // The 32-byte margin means one word and its optional number, at most 25 bytes, never run
        // past end.
        while (data.size() + 32 <= end) {
          data += kWords[random() % 16];
          if (random() % 4 == 0) data += std::to_string(random() % 100000) + ' ';
        }
        break;
    }
    // Pads the block with spaces up to exactly end; for example, a random block 5 bytes short of
    // end gets 5 spaces.
    data.resize(end, ' ');
  }
  return data;
}

// Opening at the end lets tellg give the size, and the whole file is then read in one call. A file
// that cannot be opened throws.
std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) throw std::runtime_error("cannot read " + path);
  std::string data(static_cast<std::size_t>(file.tellg()), '\0');
  file.seekg(0);
  file.read(data.data(), static_cast<std::streamsize>(data.size()));
  return data;
}

// The single stream check after the write catches both a failed open and a failed write.
void WriteAll(const std::string& path, const std::string& data) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(data.data(), static_cast<std::streamsize>(data.size()));
  if (!file) throw std::runtime_error("cannot write " + path);
}

// One timed operation in this process; prints "key=value ..." on one line.
int RunOperation(const std::string& op, const std::string& input, const std::string& output) {
  // The input is read whole before timing starts; out starts empty.
  protocol::MemoryStream in{ReadAll(input), 0};
  protocol::MemoryStream out;
  NullLog log;
  // The baseline is taken after the input is loaded, so peak_extra counts only what the operation
  // itself adds.
  const std::uint64_t before = ResidentBytes();
  const double cpu_start = CpuSeconds();
  const auto start = Clock::now();
  if (op == "compress") {
    // The whole input is compressed in one call, with its full size passed as the length.
    protocol::IdCompressStream(log, 0, input, in, out, static_cast<std::int64_t>(in.Size()));
  } else {
    // The size the sender announces, as the data block's size line carries it
    // (here from the gzip trailer, little-endian).
    std::uint64_t announced = 0;
    // The last 4 bytes are read from the last one back, each shifted up a byte. Example: trailer
    // bytes 00 00 40 06 give 0x06400000 = 104857600, that is 100 MiB.
    for (int i = 1; i <= 4; ++i) announced = announced << 8 | static_cast<unsigned char>(in.data[in.Size() - i]);
    if (!protocol::IdDeCompressStream(log, 1, input, in, out, static_cast<std::int64_t>(in.Size()), announced))
      std::printf("decompression failed\n");
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu = CpuSeconds() - cpu_start;
  const std::uint64_t peak = PeakResidentBytes();
  std::printf("op=%s in=%zu out=%zu seconds=%.4f cpu=%.4f peak_extra=%llu\n", op.c_str(), in.Size(), out.Size(),
              seconds, cpu, static_cast<unsigned long long>(peak > before ? peak - before : 0));
  // The output is written after the figures are taken, so the file write is not part of the
  // timing.
  WriteAll(output, out.data);
  // Exit code 1 when the last logged message starts with "Exception".
  return log.last.rfind("Exception", 0) == 0 ? 1 : 0;
}

// Splits a line into "key=value" words. Words without '=' are skipped, and a repeated key keeps
// its last value.
std::map<std::string, std::string> Figures(const std::string& line) {
  std::map<std::string, std::string> figures;
  std::istringstream words(line);
  std::string word;
  while (words >> word) {
    std::size_t eq = word.find('=');
    if (eq != std::string::npos) figures[word.substr(0, eq)] = word.substr(eq + 1);
  }
  return figures;
}

// Runs the command with its output redirected to the figures file, then parses that file. A
// nonzero exit status throws.
std::map<std::string, std::string> RunChild(const std::string& command, const std::filesystem::path& figures) {
  if (std::system((command + " > '" + figures.string() + "'").c_str()) != 0)
    throw std::runtime_error("failed: " + command);
  return Figures(ReadAll(figures.string()));
}

struct Timing {
  double wall, cpu;
};

// Wall and processor seconds of a shell command (the processor time of the
// shell itself is negligible beside the work).
Timing TimedShell(const std::string& command) {
  // ChildCpuSeconds counts processor time of waited-for child processes, which includes the gzip
  // started through system.
  const double cpu_start = ChildCpuSeconds();
  const auto start = Clock::now();
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
  return {std::chrono::duration<double>(Clock::now() - start).count(), ChildCpuSeconds() - cpu_start};
}

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

int RunComparison(const std::string& self, std::size_t mb) {
  namespace fs = std::filesystem;
  // The clock reading in the directory name keeps separate runs from sharing a directory.
  const fs::path dir = fs::temp_directory_path() / ("morvalen-bench-" + std::to_string(Clock::now().time_since_epoch().count()));
  fs::create_directories(dir);
  const fs::path input = dir / "input.bin", gz = dir / "input.bin.gz", back = dir / "back.bin";
  const fs::path figures = dir / "figures.txt";
  // mb << 20 gives bytes; for example, 100 becomes 104857600.
  WriteAll(input.string(), MixedData(mb << 20));

  // Each operation runs in a child process so that its peak memory is its own. The decompression
  // reads the file our compression just wrote.
  auto ours_c = RunChild(Quoted(self) + " --op compress --input " + Quoted(input) + " --output " + Quoted(gz), figures);
  auto ours_d = RunChild(Quoted(self) + " --op decompress --input " + Quoted(gz) + " --output " + Quoted(back), figures);
  // gzip writes its output to a file, as our operations keep theirs in memory:
  // both sides produce every byte.
  const Timing gzip_c = TimedShell("gzip -1 -c " + Quoted(input) + " > " + Quoted(dir / "gzip.gz"));
  // gzip decompresses our compressed file, so both decompressors read the same bytes.
  const Timing gzip_d = TimedShell("gzip -dc " + Quoted(gz) + " > " + Quoted(dir / "gzip.bin"));
  // The round trip succeeds only when our decompressed output matches the input byte for byte.
  const bool same = ReadAll(back.string()) == ReadAll(input.string());
  // The directory is removed before anything is printed; every figure needed is already in memory.
  fs::remove_all(dir);

  const double size_mb = static_cast<double>(mb);
  auto rates = [size_mb](const char* name, std::map<std::string, std::string>& ours, Timing gzip) {
    // Rates are MB of uncompressed data per second; for example, 100 MB in 2.0 s is 50 MB/s.
    const double wall = size_mb / std::stod(ours["seconds"]), cpu = size_mb / std::stod(ours["cpu"]);
    const double gzip_wall = size_mb / gzip.wall, gzip_cpu = size_mb / gzip.cpu;
    std::printf("  %-10s %9.1f %9.1f %6.2f   %9.1f %9.1f %6.2f  %s\n", name, cpu, gzip_cpu, cpu / gzip_cpu, wall,
                gzip_wall, wall / gzip_wall, cpu / gzip_cpu >= 0.9 ? "goal met" : "BELOW GOAL");
  };
  auto peak_line = [](const char* name, std::map<std::string, std::string>& f) {
    // The limit is the output size plus 2 MB; for example, a 100 MB output allows 102 MB of extra
    // peak.
    const double extra = std::stod(f["peak_extra"]) / kMB, out = std::stod(f["out"]) / kMB;
    std::printf("  %-10s peak above input %7.1f MB, limit output + 2 MB = %7.1f MB  %s\n", name, extra, out + 2,
                extra <= out + 2 ? "ok" : "OVER");
  };
  std::printf("compression of %zu MB mixed data (60%% text-like, 30%% random, 10%% records)%s\n", mb,
              same ? "" : "  ROUND TRIP MISMATCH");
  std::printf("  throughput in MB/s of uncompressed data; ratio = ours / gzip; goal: processor-time ratio >= 0.90\n");
  std::printf("  %-10s %9s %9s %6s   %9s %9s %6s\n", "", "ours cpu", "gzip cpu", "ratio", "ours wall", "gzip wall",
              "ratio");
  rates("compress", ours_c, gzip_c);
  rates("decompress", ours_d, gzip_d);
  std::printf("  compressed size: ours %.1f MB\n", std::stod(ours_c["out"]) / kMB);
  peak_line("compress", ours_c);
  peak_line("decompress", ours_d);
  // The exit code reflects the round trip only; a missed goal or an exceeded limit is printed but
  // does not change it.
  return same ? 0 : 1;
}

}  // namespace
}  // namespace morvalen::bench

int main(int argc, char** argv) {
  using namespace morvalen::bench;
  std::vector<std::string> args(argv + 1, argv + argc);
  std::map<std::string, std::string> options;
  // Arguments are read in pairs, so "--mb 50" sets one option; an odd trailing argument is
  // ignored.
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) options[args[i]] = args[i + 1];
  try {
    const std::size_t mb = options.count("--mb") ? std::stoul(options["--mb"]) : 100;
    // --op takes precedence over --generate, and either one skips the comparison.
    if (options.count("--op")) return RunOperation(options["--op"], options["--input"], options["--output"]);
    if (options.count("--generate")) {
      WriteAll(options["--generate"], MixedData(mb << 20));
      return 0;
    }
    // argv[0] lets the comparison start this same program for each timed operation.
    return RunComparison(argv[0], mb);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "compression_bench: %s\n", e.what());
    return 1;
  }
}
