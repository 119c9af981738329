/*
 * Tests the installation package's settings decisions against the readers the update programs use.
 * Each address that ParseServerAddress accepts is written to a temporary UpdateConfig.ini and read
 * back through ReadServerSettings, so the stored form must match what the programs decode. Each
 * refused address must name its reason in the error. PackageWritesLogonStart is checked against
 * hand-built [UpdateInfo] sections and against the package's own default settings file. That file
 * is also passed through IniInfoRead for both program variants, to confirm that a first start
 * rewrites nothing.
 */
#include "common/package_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/config_loader.h"
#include "common/server_settings.h"
#include "platform/posix/posix_platform.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/temp_root.h"

namespace morvalen::common {
namespace {

constexpr const char* kConfig = R"(C:\Morvalen\Update\UpdateConfig.ini)";

// The settings file the package installs where none exists.
std::string PackageDefaultSettings() {
  // The macro names the file; binary mode keeps its \r\n line ends for the byte-for-byte
  // comparison later, and an unreadable file yields an empty string rather than an error.
  std::ifstream in(MORVALEN_PACKAGE_SETTINGS, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(ServerAddressTest, StoredSoThatTheUpdateProgramsReadItBack) {
  struct Case {
    const char* property;
    const char* address;
    int port;  // the programs' default when the property names none
  } cases[] = {
      {"10.0.0.5:64211", "10.0.0.5", 64211},
      {"  update.example.co.kr:7000\t", "update.example.co.kr", 7000},
      {"localhost", "localhost", kDefaultServerPort},
      {"h:1", "h", 1},
      {"h:65535", "h", 65535},
  };
  // Each case gets a fresh drive, so an SP written by an earlier case cannot leak into a case that
  // names no port.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    std::string error;
    const auto stored = ParseServerAddress(c.property, error);
    ASSERT_TRUE(stored) << error;
    platform::testing::TempDrive drive;
    ASSERT_EQ(WriteIniValue(drive.files, kConfig, "UpdateInfo", "SI", stored->SI), IniStatus::kOk);
    // SP is written only when a port was named, so the localhost case checks the port the reader
    // falls back to when the key is absent.
    if (!stored->SP.empty()) {
      ASSERT_EQ(WriteIniValue(drive.files, kConfig, "UpdateInfo", "SP", stored->SP), IniStatus::kOk);
    }
    platform::testing::FakeClock clock;
    LogWriter log(drive.files, clock);
    IniAccess ini(drive.files, log);
    // ReadServerSettings is the reader the programs use, so matching Addr and Port shows that the
    // stored forms round-trip.
    const ServerSettings read = ReadServerSettings(ini, kConfig);
    EXPECT_EQ(read.Addr, c.address);
    EXPECT_EQ(read.Port, c.port);
  }
}

TEST(ServerAddressTest, RefusedWithTheReason) {
  struct Case {
    std::string property;
    const char* reason;  // a word of the error
  } cases[] = {
      {"", "missing"},
      {"   ", "missing"},
      {":64211", "missing"},
      {"host:", "port"},
      {"host:0", "port"},
      {"host:65536", "port"},
      {"host:0064211", "port"},
      {"host:+80", "port"},
      {"host: 80", "port"},
      {"host:6421a", "port"},
      {"host:80:81", "more than one"},
      {"[::1]:80", "more than one"},
      {"two words:80", "letters"},
      {"host\x01:80", "letters"},
      {"\xC8\xA3\xBD\xBA\xC6\xAE:80", "letters"},  // a Korean name in the ANSI code page
      {std::string(254, 'a'), "253"},
  };
  // Each case only checks that the error contains one key word, so rewording a message must keep
  // that word.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    std::string error;
    EXPECT_FALSE(ParseServerAddress(c.property, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(PackageLogonStartTest, WrittenOnlyWhereTheInstalledSettingsKeepIt) {
  constexpr const char* kMachine = R"(HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Run)";
  constexpr const char* kUser = R"(HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run)";
  struct Case {
    const char* settings;  // [UpdateInfo] lines
    bool written;
  } cases[] = {
      {"AutoStartRegType=1\r\nUpdateServiceUsed=1\r\nAutoStartRegPath0=@M\r\n", true},
      {"AutoStartRegType=1\r\nUpdateServiceUsed=1\r\nAutoStartRegPath0=@U\r\nAutoStartRegPath1=@M\r\n", true},
      {"AutoStartRegType=1\r\nUpdateServiceUsed=1\r\nAutoStartRegPath0=@u\r\n", false},
      // The second path without a hive stays in the first one's.
      {"AutoStartRegType=1\r\nUpdateServiceUsed=1\r\nAutoStartRegPath0=@U\r\n"
       "AutoStartRegPath1=SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\r\n",
       false},
      {"AutoStartRegType=1\r\nUpdateServiceUsed=1\r\nAutoStartRegPath0=hkey_local_machine\\software\\microsoft\\"
       "windows\\currentversion\\run\r\n",
       true},
      {"AutoStartRegType=1\r\nUpdateServiceUsed=1\r\nAutoStartRegPath0=@M\\Other\r\n", false},
      {"AutoStartRegType=1\r\nUpdateServiceUsed=2\r\nAutoStartRegPath0=@M\r\n", false},
      {"AutoStartRegType=1\r\nUpdateServiceUsed=0\r\nAutoStartRegPath0=@M\r\n", false},
      {"AutoStartRegType=1\r\nAutoStartRegPath0=@M\r\n", false},  // UpdateServiceUsed missing counts as 2
      {"AutoStartRegType=0\r\nUpdateServiceUsed=1\r\nAutoStartRegPath0=@M\r\n", false},
      {"AutoStartRegType=2\r\nUpdateServiceUsed=1\r\nAutoStartRegPath0=@M\r\n", false},
      {"AutoStartRegType=one\r\nUpdateServiceUsed=1\r\nAutoStartRegPath0=@M\r\n", false},
      {"AutoStartRegType=1\r\nUpdateServiceUsed=1\r\nAutoStartRegPath0=  \r\n", false},
  };
  for (const Case& c : cases) {
    std::string lines = c.settings;
    // Each two-character mark expands to a full key path, every occurrence replaced; @u and @U
    // both give the user's Run key.
    for (auto [mark, path] : {std::pair{"@M", kMachine}, {"@U", kUser}, {"@u", kUser}}) {
      for (std::size_t at; (at = lines.find(mark)) != std::string::npos;) lines.replace(at, 2, path);
    }
    SCOPED_TRACE(lines);
    // The section header is prepended, so each case lists only its [UpdateInfo] lines.
    const IniDocument settings("[UpdateInfo]\r\n" + lines);
    EXPECT_EQ(PackageWritesLogonStart(&settings), c.written);
  }
  EXPECT_TRUE(PackageWritesLogonStart(nullptr)) << "a new installation gets the package's settings";
}

// The package writes the logon start value and the shortcut; its settings
// must ask for exactly that, and a first start must find nothing to add.
TEST(PackageDefaultSettingsTest, AskForTheLogonStartAndNeedNoChangeAtFirstStart) {
  const std::string installed = PackageDefaultSettings();
  ASSERT_FALSE(installed.empty()) << MORVALEN_PACKAGE_SETTINGS;
  const IniDocument settings(installed);
  EXPECT_TRUE(PackageWritesLogonStart(&settings));

  platform::testing::TempRoot root;
  platform::PosixPlatform os(root.path());
  ASSERT_TRUE(os.files.CreateDirectories(R"(C:\Morvalen\Update)"));
  // The package's file is installed unchanged, so the later comparison can detect any key that
  // IniInfoRead adds or rewrites.
  ASSERT_TRUE(os.files.WriteFile(kConfig, installed));
  ASSERT_TRUE(os.files.WriteFile(R"(C:\Morvalen\vardo2.exe)", "MZ"));
  LogWriter log(os.files, os.clock);
  // The log's program name is set to match the variant being read: Tollex here, Tollink for the
  // launcher below.
  log.FormInfo.FNAME = "Tollex";
  UpdateConfig config;
  ASSERT_EQ(IniInfoRead(os.Get(), log, config), 1);
  // Byte equality shows that the first start found nothing in the package's defaults to complete.
  EXPECT_EQ(os.files.ReadFile(kConfig), installed);
  EXPECT_EQ(config.UpdateServiceUsed, 1) << "the service question is not asked";
  EXPECT_EQ(config.AutoStartRegType, 1);
  EXPECT_EQ(config.ProgramCodeList, std::vector<std::string>{"6"}) << "the card terminal is managed";
  EXPECT_TRUE(config.UpdateDefaultInfo.INIT_UPDATE) << "the launcher's shortcut belongs to the first start";

  // A second read of the same file as the launcher variant gives a different managed-program list
  // from the same settings.
  UpdateConfig launcher;
  launcher.variant = ProgramVariant::kTollink;
  log.FormInfo.FNAME = "Tollink";
  ASSERT_EQ(IniInfoRead(os.Get(), log, launcher), 1);
  EXPECT_EQ(launcher.ProgramCodeList, std::vector<std::string>{"0"}) << "the launcher keeps Tollex up to date";
}

}  // namespace
}  // namespace morvalen::common
