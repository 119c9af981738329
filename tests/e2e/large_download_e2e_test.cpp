// A whole Tollex run that delivers one file larger than 4 GiB, natively,
// against the update-server simulator: generated content that compresses
// well, so that the wire carries some 30 MB and neither side ever holds the
// file. The run takes place in a process of its own (update_run_process),
// whose memory is measured; the installed file is checked by its SHA-256
// and removed with the run's temporary drive.
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "client_process.h"
#include "generated_content.h"
#include "sha256.h"
#include "simulator_thread.h"

namespace morvalen {
namespace {

// 4 GiB and some: beyond every 32-bit count, and not a whole number of blocks.
constexpr std::uint64_t kFileSize = (std::uint64_t{4} << 30) + 1234567;
// What a run may hold above the process's size before it: the receive
// loop's buffers, never the file.
constexpr long kMemoryBoundKb = 32 * 1024;
constexpr char kInstalled[] = "C:\\Morvalen\\Data\\large.bin";

TEST(LargeDownloadTest, FileBeyond4GiBIsInstalledWholeInBoundedMemory) {
  struct statvfs disk {};
  ASSERT_EQ(::statvfs(std::filesystem::temp_directory_path().c_str(), &disk), 0);
  const std::uint64_t free = static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize;
  ASSERT_GT(free, kFileSize + (std::uint64_t{1} << 30))
      << "this test writes a file of " << kFileSize << " bytes below " << std::filesystem::temp_directory_path();

  testing::SimulatorThread sim("[Program 6]\nupdate_id = 1001\nget_code = 0000\nfile1 = " + std::string(kInstalled) +
                                   " | 0 | generated:" + std::to_string(kFileSize) + "\n",
                               "", 10 * 60 * 1000);
  std::string expected;
  const testing::ClientProcessRun run =
      testing::RunClientProcess(UPDATE_RUN_PROCESS, sim.port(), {kInstalled}, std::chrono::minutes(10), [&] {
    testing::Sha256 digest;
    tools::GenerateContent(kFileSize, [&](std::string_view bytes) {
      digest.Update(bytes);
      return true;
    });
    expected = digest.Hex();
  });
  sim.Stop();
  ASSERT_TRUE(run.Succeeded()) << (run.timed_out ? "the run did not end within 10 minutes\n" : "") << run.output
                              << sim.RecordText();

  std::map<std::string, std::string> figures = run.Figures();
  EXPECT_EQ(figures["complete"], "1") << run.output;
  EXPECT_EQ(figures["size_error"], "0") << run.output;
  EXPECT_EQ(figures["files"], "1") << run.output;
  EXPECT_EQ(figures["bytes"], std::to_string(kFileSize)) << run.output;
  EXPECT_NE(run.output.find("sha256 " + std::string(kInstalled) + " " + expected), std::string::npos)
      << run.output << "expected " << expected;
  EXPECT_NE(sim.RecordText().find("CW141"), std::string::npos) << "the update was reported as applied";
  const long idle = std::stol(figures["idle_kb"]), peak = std::stol(figures["peak_kb"]);
  EXPECT_LE(peak - idle, kMemoryBoundKb) << "idle " << idle << " kB, peak " << peak << " kB";
  std::printf("run of %llu bytes: idle %ld kB, peak %ld kB (%ld kB above idle, bound %ld kB)\n",
              static_cast<unsigned long long>(kFileSize), idle, peak, peak - idle, kMemoryBoundKb);
}

}  // namespace
}  // namespace morvalen
