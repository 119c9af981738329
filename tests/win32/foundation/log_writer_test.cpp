/*
 * Runs the log writer on the real file system and clock. One test checks the daily file's name and
 * the padded, bracketed layout of a line. The other has two threads write long lines at once and
 * checks that none is split or mixed.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "common/log_writer.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_file_system.h"

namespace morvalen {
namespace {

// Writes into the real C:\Morvalen\Update\Log folder of the test prefix.
TEST(Win32LogWriter, WritesTheDailyFileWithTheFullLayout) {
  platform::Win32FileSystem files;
  platform::Win32Clock clock;
  common::LogWriter log(files, clock);
  log.FormInfo.FNAME = "Tollex";
  log.FormInfo.FVERSION = "24.7.25.42";
  log.LogWriteFlag = 5;
  log.LogDeleteFlag = 0;
  log.SetLogStyle();
  // A random number keeps this message unique, since today's file may already hold lines from
  // earlier runs.
  const std::string message = "RegisterOcx(DllRegisterServer), C:\\Morvalen\\x.ocx " + std::to_string(::rand());
  ASSERT_EQ(log.LogFileWrite(132, "L5", "pDefine.RegisterOcx", message, "1"), 1);

  auto now = clock.LocalNow();
  char name[64];
  // The expected name is the program name with the local year, month and day, each zero-padded.
  std::snprintf(name, sizeof name, "Tollex_%04d%02d%02d.log", now.year, now.month, now.day);
  EXPECT_EQ(log.LogFile(), std::string("C:\\Morvalen\\Update\\Log\\Tollex\\") + name);
  std::string text = files.ReadFile(log.LogFile()).value_or("");
  // Fields are padded to fixed widths, as the spaces after 132, the function name and the result
  // show; the message's dots, backslashes, parentheses and brackets are escaped so it matches
  // literally.
  std::regex line("\\[ 24\\.7\\.25\\.42 \\] \\[ \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d \\] \\[ 132        \\] \\[ L5 \\] "
                  "\\[ pDefine\\.RegisterOcx            \\] \\[ 1     \\] \\[ ## \\] \\[ " +
                  std::regex_replace(message, std::regex(R"([.\\()\[\]])"), R"(\$&)") + " \\] \r\n");
  // On failure only the last 400 characters are printed, where the new line sits.
  EXPECT_TRUE(std::regex_search(text, line)) << text.substr(text.size() > 400 ? text.size() - 400 : 0);
}

TEST(Win32LogWriter, TwoThreadsNeverMixLines) {
  platform::Win32FileSystem files;
  platform::Win32Clock clock;
  common::LogWriter log(files, clock);
  log.FormInfo.FNAME = "Tollex";
  log.LogWriteFlag = 1;
  log.LogDeleteFlag = 0;
  log.SetLogStyle();
  LARGE_INTEGER ticks;
  ::QueryPerformanceCounter(&ticks);
  // The performance counter tags this run's lines apart from those of earlier runs in the same
  // daily file.
  const std::string tag = "mix" + std::to_string(ticks.QuadPart);
  auto writer = [&](char fill) {
    for (int i = 0; i < 200; ++i) log.LogFileWrite(0, "L1", "f", tag + std::string(300, fill), "1");
  };
  std::thread a(writer, 'a'), b(writer, 'b');
  a.join();
  b.join();
  std::string text = files.ReadFile(log.LogFile()).value_or("");
  int lines = 0;
  // Each tagged occurrence must be followed by 300 copies of one letter and then the field's
  // close, so any interleaved write fails here; two threads of 200 lines make 400.
  for (size_t pos = text.find(tag); pos != std::string::npos; pos = text.find(tag, pos + 1)) {
    std::string body = text.substr(pos + tag.size(), 300);
    ASSERT_TRUE(body == std::string(300, 'a') || body == std::string(300, 'b')) << body;
    ASSERT_EQ(text.substr(pos + tag.size() + 300, 4), " ] \r");
    ++lines;
  }
  EXPECT_EQ(lines, 400);
}

}  // namespace
}  // namespace morvalen
