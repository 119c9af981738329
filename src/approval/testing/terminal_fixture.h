#pragma once
// A terminal on a temporary C:\ with every service faked: the settings of one
// installed PC, a stand-still clock, the Base64 stand-in cipher, sockets and
// timers driven by the test, and recorders for messages, printer, shell and tray.
#include <gtest/gtest.h>

#include "approval/telegram_frame.h"
#include "approval/terminal_services.h"
#include "approval/terminal_settings.h"
#include "approval/testing/fake_cipher.h"
#include "approval/testing/fake_window_ports.h"
#include "platform/posix/memory_machine_locks.h"
#include "platform/posix/memory_tray_icon.h"
#include "platform/posix/recording_shell_start.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/manual_event_loop.h"
#include "platform/testing/temp_root.h"

namespace morvalen::approval::testing {

class TerminalFixture : public ::testing::Test {
 public:
  TerminalFixture() {
    EXPECT_TRUE(drive_.files.CreateDirectories("C:\\Morvalen\\Update"));
    Setting("TessarinInfo", "vardo_Ip", "approval.example");
    Setting("TessarinInfo", "vardo_Port", "7100");
    Setting("TessarinInfo", "vardo_Issue_code", "SPED");
  }
  void Setting(std::string_view section, std::string_view key, std::string_view value) {
    ASSERT_TRUE(PutIniValue(drive_.files, section, key, value, kSettingsFile));
  }
  std::string Read(std::string_view section, std::string_view key, std::string_view file = kSettingsFile) {
    return GetIniValue(drive_.files, section, key, file);
  }
  // The wire bytes of a response whose plain frame is `plain`.
  static std::string Wire(std::string_view plain) { return BuildWireFrame(FakeCipher::Seal(plain)); }
  // The plain frame inside a request as the terminal sent it.
  static std::string Plain(std::string_view wire) {
    WireFrameAssembler frame;
    frame.Feed(wire);
    return FakeCipher::Open(frame.CipherText()).value_or("<not a cipher text>");
  }
  std::string LogText() {
    return drive_.files.ReadFile("C:\\Morvalen\\Log\\20261216.log").value_or("");
  }
  FakeSocket& Socket(size_t i) { return *sockets_.sockets.at(i); }
  platform::testing::ManualTimer& Timer(size_t i) { return *loop_.timers.at(i); }

  platform::testing::TempDrive drive_;
  platform::testing::FakeClock clock_;
  FakeCipher cipher_;
  FakeSocketFactory sockets_;
  platform::testing::ManualEventLoop loop_;
  RecordingMessages messages_;
  RecordingPrinter printer_;
  platform::RecordingShellStart shell_;
  platform::MemoryTrayIcon tray_;
  platform::MemoryMachineLocks locks_;
  TerminalServices services_{drive_.files, clock_, cipher_, sockets_, loop_, messages_, printer_, shell_, tray_,
                             locks_};
};

}  // namespace morvalen::approval::testing
