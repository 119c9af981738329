/*
 * Exercises SystemUtilities against a PosixPlatform rooted in a temporary directory, whose
 * registry, windows, volumes, controls and shell folders the tests set up directly. Each test
 * calls one operation and checks both its return value and the log lines it produced, parsed back
 * from the program's log file, whose name the fake clock fixes. The fixture sets the log's handle,
 * program name, version and write level before any call. The shortcut tests derive from the
 * fixture to share one Create helper and the shortened function names the log stores.
 */
#include "common/system_utilities.h"

#include <gtest/gtest.h>

#include "common/program_window.h"
#include "common/testing/logged_lines.h"
#include "platform/posix/posix_platform.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/pe_image_builder.h"
#include "platform/testing/temp_root.h"

namespace morvalen::common {
namespace {

using platform::RegistryHive;
using testing::LoggedLine;
using Lines = std::vector<LoggedLine>;

constexpr const char* kRun = R"(Software\Microsoft\Windows\CurrentVersion\Run)";
constexpr const char* kPublicLink = R"(C:\Users\Public\Desktop\Morvalen.lnk)";
constexpr const char* kUserLink = R"(C:\Users\user\Desktop\Morvalen.lnk)";

class SystemUtilitiesTest : public ::testing::Test {
 protected:
  SystemUtilitiesTest() {
    log.FormInfo.FHNO = 132;
    log.FormInfo.FNAME = "Tollex";
    log.FormInfo.FVERSION = "1.0.0.1";
    // The tests below expect L5 lines as well as L1 and E1 lines, which this write level lets
    // through.
    log.LogWriteFlag = 5;
    log.SetLogStyle();
  }
  // Parses the whole log file on each call; a file not yet written parses as no lines.
  Lines Logged() {
    return testing::ParseLoggedLines(
        os.files.ReadFile(R"(C:\Morvalen\Update\Log\Tollex\Tollex_20261216.log)").value_or(""));
  }
  std::optional<std::string> RunValue(RegistryHive hive, const char* path = kRun) {
    const auto* values = os.registry.Find(hive, path);
    if (!values) return std::nullopt;
    // Value names are looked up upper-cased, the form the fake registry keeps them in, although
    // the code writes MorvalenUpdateService.
    auto it = values->find("MORVALENUPDATESERVICE");
    if (it == values->end()) return std::nullopt;
    return it->second;
  }

  // Members initialise in declaration order: the platform needs the root, the log needs the
  // platform's files and the clock, and sys needs both, so this order must stay.
  platform::testing::TempRoot root;
  platform::PosixPlatform os{root.path()};
  platform::testing::FakeClock clock;
  LogWriter log{os.files, clock};
  SystemUtilities sys{os.Get(), log};
};

TEST_F(SystemUtilitiesTest, FileVersionOfImagesAndOtherFiles) {
  os.files.WriteFile(R"(C:\tollex.exe)", platform::testing::BuildPeImage(0x00010000, 0x00000001));
  os.files.WriteFile(R"(C:\notes.txt)", "MZ but not an image");
  // Cutting the image at 0x250 bytes leaves a file whose version cannot be read, so it returns 0
  // like a missing file.
  os.files.WriteFile(R"(C:\cut.exe)", platform::testing::BuildPeImage(0x00010000, 0x00000001).substr(0, 0x250));
  struct Case {
    const char* file;
    int result;
    const char* version;
  } cases[] = {
      {R"(C:\tollex.exe)", 1, "1.0.0.1"},
      {R"(C:\TOLLEX.EXE)", 1, "1.0.0.1"},
      {R"(C:\notes.txt)", 0, ""},
      {R"(C:\cut.exe)", 0, ""},
      {R"(C:\missing.exe)", 0, ""},
  };
  // The output starts as stale, so each case proves that the call clears it on failure too.
  for (const Case& c : cases) {
    std::string version = "stale";
    EXPECT_EQ(sys.SysGetFileVersion(c.file, version), c.result) << c.file;
    EXPECT_EQ(version, c.version) << c.file;
  }
  // No case logs: a missing or versionless file is an ordinary 0 result.
  EXPECT_EQ(Logged(), Lines{});
}

TEST_F(SystemUtilitiesTest, OsVersionAndLocalAddresses) {
  std::string text = "stale";
  os.system.os_version = platform::OsVersion{6, 2};
  EXPECT_TRUE(sys.SysGetOSVersion(text));
  EXPECT_EQ(text, "6.2");
  // Resetting the fake's version makes GetOsVersion answer nothing, which takes the false path.
  os.system.os_version.reset();
  EXPECT_FALSE(sys.SysGetOSVersion(text));
  EXPECT_EQ(text, "");

  os.system.addresses = std::vector<std::string>{"192.168.0.7", "10.1.2.3"};
  struct Case {
    std::uint16_t index;
    const char* address;
  } cases[] = {{1, "192.168.0.7"}, {2, "10.1.2.3"}, {3, ""}, {0, ""}, {65535, ""}};
  // Indexes 0 and 65535 fall outside the two-entry list but still return 1 with an empty address.
  for (const Case& c : cases) {
    text = "stale";
    EXPECT_EQ(sys.SysGetLocalIP(c.index, text), 1) << c.index;
    EXPECT_EQ(text, c.address) << c.index;
  }
  // A loopback address tells the server nothing while the machine has another.
  const struct {
    std::vector<std::string> listed;
    std::uint16_t index;
    const char* address;
  } loopback_cases[] = {
      {{"127.0.0.1", "192.168.0.7"}, 1, "192.168.0.7"},
      {{"127.0.1.1", "10.0.0.2", "127.0.0.1", "10.0.0.3"}, 2, "10.0.0.3"},
      {{"127.0.0.1", "192.168.0.7"}, 2, ""},
      {{"127.0.0.1"}, 1, "127.0.0.1"},
  };
  for (const auto& c : loopback_cases) {
    os.system.addresses = c.listed;
    EXPECT_EQ(sys.SysGetLocalIP(c.index, text), 1);
    EXPECT_EQ(text, c.address) << c.listed.front() << " / " << c.index;
  }
  // Without any address list the call returns 0 and clears the text.
  os.system.addresses.reset();
  text = "stale";
  EXPECT_EQ(sys.SysGetLocalIP(1, text), 0);
  EXPECT_EQ(text, "");
}

TEST_F(SystemUtilitiesTest, VolumeSerialFromGivenRootOrFirstOfCAndD) {
  struct Case {
    std::map<std::string, std::uint32_t> volumes;
    const char* root;
    bool result;
    const char* serial;
  } cases[] = {
      {{{"C:\\", 0x00AB12CD}, {"D:\\", 0x11111111}}, "", true, "00AB12CD"},
      {{{"D:\\", 0xDEADBEEF}}, "", true, "DEADBEEF"},
      {{}, "", false, "N"},
      {{{"C:\\", 1}, {"E:\\", 0xE}}, "E:\\", true, "0000000E"},
      {{{"C:\\", 1}}, "E:\\", false, "N"},
  };
  for (const Case& c : cases) {
    os.system.volume_serials = c.volumes;
    std::string serial;
    EXPECT_EQ(sys.SysGetVolumeInfo(c.root, serial), c.result) << c.serial;
    EXPECT_EQ(serial, c.serial);
  }
}

TEST_F(SystemUtilitiesTest, RegisterOcxOutcomesAndTheirLogLines) {
  const std::string ok = R"(C:\Morvalen\ok.ocx)", bare = R"(C:\Morvalen\bare.ocx)", bad = R"(C:\Morvalen\bad.ocx)";
  // ok answers both entries with 0, bare exports neither entry, and bad returns a non-zero status
  // from both.
  os.ocx.AddControl(ok, {{"DllRegisterServer", 0}, {"DllUnregisterServer", 0}});
  os.ocx.AddControl(bare, {});
  os.ocx.AddControl(bad, {{"DllRegisterServer", static_cast<std::int32_t>(0x80004005)},
                          {"DllUnregisterServer", static_cast<std::int32_t>(0x80004005)}});
  const std::string fn = "pDefine.RegisterOcx";
  struct Case {
    std::string file;
    std::uint8_t mode;
    int result;
    Lines lines;
  } cases[] = {
      {ok, 1, 1, {{"L5", fn, "1", "RegisterOcx(DllRegisterServer), " + ok}}},
      {ok, 0, 1, {}},
      {bare, 1, 0, {{"E5", fn, "-1", "GetProcAddress DllProc=nil, DllRegisterServer"}}},
      {bare, 0, 0, {{"E5", fn, "-1", "GetProcAddress DllProc=nil, DllUnregisterServer"}}},
      {bad, 1, 0, {{"E5", fn, "-1", "RegisterOcx(DllRegisterServer) Fail, " + bad}}},
      {bad, 0, 0, {{"E5", fn, "-1", "RegisterOcx(DllUnregisterServer) Fail, " + bad}}},
      {R"(C:\missing.ocx)", 1, 0, {{"E5", fn, "-1", "LoadLibrary hModule=0, DllRegisterServer"}}},
  };
  for (const Case& c : cases) {
    // Only the lines added by this call are compared, because the log accumulates across cases.
    const size_t before = Logged().size();
    EXPECT_EQ(sys.RegisterOcx(c.file, c.mode), c.result) << c.file << " mode " << int{c.mode};
    Lines lines = Logged();
    EXPECT_EQ(Lines(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()), c.lines)
        << c.file << " mode " << int{c.mode};
  }
}

TEST_F(SystemUtilitiesTest, RegisterStartProgramWritesTheLauncherCommandLine) {
  os.registry.CreateKey(RegistryHive::kCurrentUser, kRun);
  os.registry.CreateKey(RegistryHive::kLocalMachine, kRun);
  // The mixed-case hive name checks that the hive is recognised regardless of case and cut from
  // the path.
  const std::string user_path = std::string("hKey_Current_User\\") + kRun;
  EXPECT_EQ(sys.RegisterStartProgram(1, user_path, ""), 1);
  EXPECT_EQ(RunValue(RegistryHive::kCurrentUser), R"(C:\Morvalen\Update\Tollink.exe " " "1" " " " ")");
  // Only the named hive is written; the machine's Run key stays empty.
  EXPECT_EQ(RunValue(RegistryHive::kLocalMachine), std::nullopt);
  EXPECT_EQ(Logged(), (Lines{{"L1", "pDefine.RegisterStartProgram", "1",
                              "Register StartProgram - MorvalenUpdateService, " + user_path}}));
}

TEST_F(SystemUtilitiesTest, RegisterStartProgramRootsAndSkippedPaths) {
  const std::string machine = std::string("HKEY_LOCAL_MACHINE\\") + kRun;
  const std::string user = std::string("HKEY_CURRENT_USER\\") + kRun;
  struct Case {
    const char* name;
    std::string path0, path1;
    bool user_written, machine_written;
    std::vector<std::string> logged_paths;
  } cases[] = {
      {"second path inherits the first path's root", machine, R"(Software\Second)", false, true,
       {machine, R"(Software\Second)"}},
      {"without any hive name the root is the user's", kRun, "", true, false, {kRun}},
      {"missing first key is skipped silently", std::string("HKEY_CURRENT_USER\\Software\\Nowhere"), machine,
       false, true, {machine}},
      {"blank paths are skipped", " \t ", user, true, false, {user}},
      {"a trailing blank names another key", user + " ", "", false, false, {}},
  };
  // Each case gets its own root and registry, so a value written by one case cannot be counted in
  // the next.
  for (const Case& c : cases) {
    platform::testing::TempRoot fresh;
    platform::PosixPlatform local{fresh.path()};
    local.registry.CreateKey(RegistryHive::kCurrentUser, kRun);
    local.registry.CreateKey(RegistryHive::kLocalMachine, kRun);
    // Software\Second exists only under the machine hive, so the first case's second path is found
    // only if it inherited HKEY_LOCAL_MACHINE.
    local.registry.CreateKey(RegistryHive::kLocalMachine, R"(Software\Second)");
    LogWriter writer{local.files, clock};
    writer.LogWriteFlag = 5;
    writer.SetLogStyle();
    SystemUtilities utilities{local.Get(), writer};
    // Every case returns 1, even where a key is missing, because an absent key is skipped without
    // a log line.
    EXPECT_EQ(utilities.RegisterStartProgram(1, c.path0, c.path1), 1) << c.name;
    // Each Run key holds at most the one start value, so its size tells whether the key was
    // written.
    EXPECT_EQ(local.registry.Find(RegistryHive::kCurrentUser, kRun)->size(), c.user_written ? 1u : 0u) << c.name;
    EXPECT_EQ(local.registry.Find(RegistryHive::kLocalMachine, kRun)->size(), c.machine_written ? 1u : 0u)
        << c.name;
    std::vector<std::string> logged;
    // The path is taken from after the first ", " in each message, which is the configured path as
    // it was logged.
    for (const LoggedLine& line :
         testing::ParseLoggedLines(local.files.ReadFile(R"(C:\Morvalen\Update\Log\Tollex\Tollex_20261216.log)").value_or("")))
      logged.push_back(line.message.substr(line.message.find(", ") + 2));
    // The last case writes nothing: the trailing blank makes the key path differ from the Run key,
    // so no key opens.
    EXPECT_EQ(logged, c.logged_paths) << c.name;
  }
}

TEST_F(SystemUtilitiesTest, RegisterStartProgramLeavesAnEqualValueAlone) {
  os.registry.CreateKey(RegistryHive::kCurrentUser, kRun);
  auto* values = os.registry.Find(RegistryHive::kCurrentUser, kRun);
  (*values)["MORVALENUPDATESERVICE"] = R"(c:\morvalen\update\TOLLINK.EXE " " "1" " " " ")";
  // A value equal to the command line ignoring case counts as already registered, so the stored
  // spelling stays and nothing is logged.
  EXPECT_EQ(sys.RegisterStartProgram(1, kRun, ""), 1);
  EXPECT_EQ(RunValue(RegistryHive::kCurrentUser), R"(c:\morvalen\update\TOLLINK.EXE " " "1" " " " ")");
  EXPECT_EQ(Logged(), Lines{});

  (*values)["MORVALENUPDATESERVICE"] = "   ";
  // A blank stored value is replaced by the command line.
  EXPECT_EQ(sys.RegisterStartProgram(1, kRun, ""), 1);
  EXPECT_EQ(RunValue(RegistryHive::kCurrentUser), std::string(kStartProgramCommandLine));
}

TEST_F(SystemUtilitiesTest, UnregisterLogsEvenWhenTheValueIsMissing) {
  os.registry.CreateKey(RegistryHive::kCurrentUser, kRun);
  (*os.registry.Find(RegistryHive::kCurrentUser, kRun))["MORVALENUPDATESERVICE"] = "x";
  // Both paths name the same key, so the second delete finds nothing yet is still logged.
  EXPECT_EQ(sys.RegisterStartProgram(2, kRun, kRun), 1);
  EXPECT_EQ(RunValue(RegistryHive::kCurrentUser), std::nullopt);
  const LoggedLine removed{"L1", "pDefine.RegisterStartProgram", "1",
                           std::string("UnRegister StartProgram - MorvalenUpdateService, ") + kRun};
  EXPECT_EQ(Logged(), (Lines{removed, removed}));
  // Modes other than 1 and 2 return 1 without touching the registry or the log.
  for (int mode : {0, 3, -1}) EXPECT_EQ(sys.RegisterStartProgram(mode, kRun, kRun), 1);
  EXPECT_EQ(Logged().size(), 2u);
}

TEST_F(SystemUtilitiesTest, RefusedWriteStopsBeforeTheSecondPath) {
  // The machine key is read-only, so the first write throws and the user path after it is never
  // tried.
  os.registry.SetReadOnly(RegistryHive::kLocalMachine, kRun);
  os.registry.CreateKey(RegistryHive::kCurrentUser, kRun);
  const std::string machine = std::string("HKEY_LOCAL_MACHINE\\") + kRun;
  const std::string user = std::string("HKEY_CURRENT_USER\\") + kRun;
  EXPECT_EQ(sys.RegisterStartProgram(1, machine, user), 0);
  EXPECT_EQ(RunValue(RegistryHive::kCurrentUser), std::nullopt);
  Lines lines = Logged();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].type, "E1");
  EXPECT_EQ(lines[0].result, "-1");
  EXPECT_TRUE(lines[0].message.starts_with("Exception - RegistryError, Failed to set data for "))
      << lines[0].message;
  // The suffix names the path being processed when the write failed.
  EXPECT_TRUE(lines[0].message.ends_with(", RegType=1, RegPath=" + machine)) << lines[0].message;
}

TEST_F(SystemUtilitiesTest, KillProcessClosesOrTerminates) {
  using OnClose = platform::MemoryWindows::OnClose;
  const std::string fn = "pDefine.KillProcess";
  const auto closes = os.windows.Add("TFrmMain", "Agent", OnClose::kCloses);
  const auto stays = os.windows.Add("TfrmZadizi", "Widget", OnClose::kIgnores);
  const auto sibling = os.windows.Add("Other", "Same process", OnClose::kIgnores, 7);
  const auto guarded = os.windows.Add("Guarded", "", OnClose::kIgnores, 7);
  os.windows.Protect(7);

  EXPECT_TRUE(sys.KillProcess("TFrmMain", closes));
  EXPECT_TRUE(sys.KillProcess("TfrmZadizi", stays));
  // The guarded window stays open and its process is protected; KillProcess still returns true and
  // logs nothing for it.
  EXPECT_TRUE(sys.KillProcess("Guarded", guarded));
  EXPECT_TRUE(sys.KillProcess("Gone", 0x7777));

  EXPECT_EQ(os.windows.terminated().size(), 1u) << "only the window that stayed costs its process";
  EXPECT_FALSE(os.windows.WindowExists(stays));
  // Terminating the stubborn window's process leaves the windows of other processes, such as the
  // sibling, in place.
  EXPECT_TRUE(os.windows.WindowExists(sibling));
  // The logged number is 1 where asking the window to close was enough or no window existed, and 2
  // where the process was terminated.
  EXPECT_EQ(Logged(), (Lines{{"L5", fn, "1", "TerminateProcess(1) - TFrmMain"},
                             {"L5", fn, "1", "TerminateProcess(2) - TfrmZadizi"},
                             {"L5", fn, "1", "TerminateProcess(1) - Gone"}}));
}

TEST_F(SystemUtilitiesTest, ProgramWindowByTitleOnlyForTheKiosk) {
  // The kiosk's identifier is used here as a title, so one window answers code 1 by class and code
  // 4 by title.
  const std::string kiosk(ProgramWindow(4));
  const auto agent = os.windows.Add("TFrmMain", kiosk);  // code 1 by class; its title is the kiosk's
  EXPECT_EQ(FindProgramWindow(os.windows, 1), agent);
  EXPECT_EQ(FindProgramWindow(os.windows, 4), agent);
  EXPECT_EQ(FindProgramWindow(os.windows, 3), 0u);
  EXPECT_EQ(FindProgramWindow(os.windows, 50), 0u) << "a code without a window identifier";
  // A window whose class equals the kiosk identifier must not be found for code 4, which searches
  // titles only.
  const auto kiosk_class = os.windows.Add(kiosk, "other title");
  os.windows.Remove(agent);
  EXPECT_EQ(FindProgramWindow(os.windows, 4), 0u) << "the kiosk is never found by class";
  EXPECT_NE(kiosk_class, 0u);
}

class DesktopShortcutTest : public SystemUtilitiesTest {
 protected:
  bool Create() {
    // The single-blank arguments exercise the rule that blank arguments are not stored in the
    // link.
    return sys.SysCreateDesktopShortcut("Morvalen", " ", R"(C:\Morvalen\Update\Tollex.exe)", R"(C:\Morvalen\Update)",
                                        "Morvalen update");
  }
  const std::string create_fn = "pDefine.SysCreateDesktopShortc";  // the log's field width
  const std::string delete_fn = "pDefine.SysDeleteDesktopShortc";
};

TEST_F(DesktopShortcutTest, CreatedOnlyOnTheAllUsersDesktop) {
  std::string path;
  EXPECT_EQ(sys.SysGetWindowsPath(platform::kFolderCommonDesktop, path), 1);
  EXPECT_EQ(path, R"(C:\Users\Public\Desktop)");
  EXPECT_TRUE(Create());
  EXPECT_EQ(os.files.ReadFile(kPublicLink),
            "target=C:\\Morvalen\\Update\\Tollex.exe\narguments=\nworking_directory=C:\\Morvalen\\Update\n"
            "description=Morvalen update\n")
      << "blank arguments are left unset";
  EXPECT_FALSE(os.files.FileExists(kUserLink));
  // A second call finds the link, reports Already Exists at level L5 and still returns true.
  EXPECT_TRUE(Create());
  EXPECT_EQ(Logged(), (Lines{{"L1", create_fn, "1", std::string("Create Desktop Shortcut(Public) - Success, ") + kPublicLink},
                             {"L5", create_fn, "1",
                              std::string("Create Desktop Shortcut(Public) - Already Exists, ") + kPublicLink}}));
}

TEST_F(DesktopShortcutTest, ALinkOnTheUsersDesktopCountsAsExisting) {
  os.files.CreateDirectories(R"(C:\Users\user\Desktop)");
  os.files.WriteFile(kUserLink, "old");
  EXPECT_TRUE(Create());
  EXPECT_FALSE(os.files.FileExists(kPublicLink));
  EXPECT_EQ(Logged(),
            (Lines{{"L5", create_fn, "1", std::string("Create Desktop Shortcut(User) - Already Exists, ") + kUserLink}}));
}

TEST_F(DesktopShortcutTest, CreateFailures) {
  // Refused saves make the first Create log a Fail line; once the all-users folder is gone, the
  // second returns false without any line.
  os.shell_links.refuse_saves = true;
  EXPECT_FALSE(Create());
  os.shell_links.folders[platform::kFolderCommonDesktop].reset();
  EXPECT_FALSE(Create()) << "without the all-users desktop nothing is created";
  EXPECT_EQ(Logged(), (Lines{{"E1", create_fn, "-1", std::string("Create Desktop Shortcut(Public) - Fail, ") + kPublicLink}}));
}

TEST_F(DesktopShortcutTest, DeleteLooksAtBothDesktops) {
  os.files.CreateDirectories(R"(C:\Users\Public\Desktop)");
  os.files.CreateDirectories(R"(C:\Users\user\Desktop)");
  os.files.WriteFile(kPublicLink, "x");
  os.files.WriteFile(kUserLink, "x");
  EXPECT_TRUE(sys.SysDeleteDesktopShortcut("Morvalen"));
  EXPECT_FALSE(os.files.FileExists(kPublicLink));
  EXPECT_FALSE(os.files.FileExists(kUserLink));
  // With the all-users folder unavailable, the second delete checks only the user's desktop and
  // logs Not Exists there at L5.
  os.shell_links.folders[platform::kFolderCommonDesktop].reset();
  EXPECT_TRUE(sys.SysDeleteDesktopShortcut("Morvalen"));
  EXPECT_EQ(Logged(), (Lines{{"L1", delete_fn, "1", std::string("Delete Desktop Shortcut(Public) - Success, ") + kPublicLink},
                             {"L1", delete_fn, "1", std::string("Delete Desktop Shortcut(User) - Success, ") + kUserLink},
                             {"L5", delete_fn, "1", std::string("Delete Desktop Shortcut(User) - Not Exists, ") + kUserLink}}));
}

}  // namespace
}  // namespace morvalen::common
