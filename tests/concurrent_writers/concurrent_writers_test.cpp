// Many processes write distinct keys of one settings file at the same moment:
// every key of every writer is there afterwards, and so is everything the file
// held before. Runs natively and, in the Windows build, under Wine.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child_processes.h"
#include "common/ini_file.h"

namespace morvalen::concurrency {
namespace {

constexpr int kWriters = 8;
constexpr int kKeysEach = 6;
constexpr int kRounds = 2;

// A settings file as an installation has it, made larger with filler
// sections so that each rewrite takes a moment.
std::string RealisticSettings() {
  std::string text =
      "[UpdateInfo]\r\nUpdateCode=1234567890\r\nBusinessNo=1234567890\r\nSI=MTI3LjAuMC4x\r\n"
      "[UpdateList]\r\nCode0=0\r\nCode1=6\r\nPath1=C:\\Morvalen\\vardo2.exe\r\n";
  for (int s = 0; s < 200; ++s) {
    text += "[Filler" + std::to_string(s) + "]\r\n";
    for (int k = 0; k < 10; ++k) text += "Key" + std::to_string(k) + "=" + std::string(40, 'x') + "\r\n";
  }
  return text;
}

std::optional<std::string> Stored(platform::FileSystem& files, const std::string& path, const std::string& section,
                                  const std::string& key) {
  common::IniValue value = common::ReadIniValue(files, path, section, key);
  if (value.status != common::IniStatus::kOk) return std::nullopt;
  return value.value;
}

TEST(ConcurrentWriters, EveryKeyOfEveryWriterSurvives) {
  const std::string writer = ProgramBeside("ini_key_writer");
  for (int round = 0; round < kRounds; ++round) {
    auto drive = MakeScratchDrive();
    platform::FileSystem& files = drive->files();
    const std::string path = drive->folder() + "UpdateConfig.ini";
    const std::string go = drive->folder() + "go";
    ASSERT_TRUE(files.WriteFile(path, RealisticSettings()));

    std::vector<std::vector<std::string>> commands;
    for (int w = 0; w < kWriters; ++w)
      commands.push_back({drive->root(), path, go, "W" + std::to_string(w), std::to_string(kKeysEach)});
    // The writers wait for the go file, so they all start writing together.
    std::vector<int> codes;
    std::thread starter([&] { codes = RunSideBySide(writer, commands); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(files.WriteFile(go, ""));
    starter.join();

    for (int w = 0; w < kWriters; ++w) EXPECT_EQ(codes[w], 0) << "round " << round << ", writer " << w;
    int lost = 0;
    for (int w = 0; w < kWriters; ++w) {
      const std::string prefix = "W" + std::to_string(w);
      for (int i = 0; i < kKeysEach; ++i) {
        const std::string key = prefix + "_" + std::to_string(i);
        if (Stored(files, path, prefix, key) != "v" + std::to_string(i)) ++lost;
        if (Stored(files, path, "Shared", key) != prefix) ++lost;
      }
    }
    EXPECT_EQ(lost, 0) << "round " << round << ": keys lost of " << 2 * kWriters * kKeysEach;
    EXPECT_EQ(Stored(files, path, "UpdateInfo", "UpdateCode"), "1234567890") << "round " << round;
    EXPECT_EQ(Stored(files, path, "UpdateList", "Path1"), "C:\\Morvalen\\vardo2.exe") << "round " << round;
    EXPECT_EQ(Stored(files, path, "Filler199", "Key9"), std::string(40, 'x')) << "round " << round;
    EXPECT_TRUE(files.ListDirectory(drive->folder(), "*.tmp").empty()) << "no temporary file is left behind";
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace morvalen::concurrency
