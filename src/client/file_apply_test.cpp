// Putting received files and script items in place on a temporary C:\ drive,
// with a file system that can hold files, break renames and fill up.
#include "client/file_apply.h"

#include <gtest/gtest.h>

#include "client/path_parts.h"
#include "client/testing/faulty_file_system.h"
#include "client/testing/recording_apply.h"
#include "platform/posix/posix_platform.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/fake_file_versions.h"
#include "platform/testing/temp_root.h"
#include "platform/text_codec.h"

namespace morvalen::client {
namespace {

using platform::RegistryHive;

struct Line {
  std::string type, function, result, message;
  bool operator==(const Line&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Line& l) {
    return out << "{" << l.type << ", " << l.function << ", " << l.result << ", \"" << l.message << "\"}";
  }
};

class RecordingLog final : public protocol::LogPort {
 public:
  std::vector<Line> lines;
  void LogFileWrite(std::int64_t, std::string_view type, std::string_view func, std::string_view msg,
                    protocol::LogResult result) override {
    lines.push_back({std::string(type), std::string(func), std::string(result.text()), std::string(msg)});
  }
  void LogWriteDisplay(std::int64_t, std::string_view type, std::string_view func, protocol::LogResult result,
                       std::string_view msg, bool) override {
    lines.push_back({std::string(type), std::string(func), std::string(result.text()), std::string(msg)});
  }
  bool Has(std::string_view type, std::string_view part) const {
    for (const Line& l : lines)
      if (l.type == type && l.message.find(part) != std::string::npos) return true;
    return false;
  }
};

constexpr char kRun[] = R"(Software\Microsoft\Windows\CurrentVersion\Run)";

// One drive with its services; the tables make a fresh one per case.
struct Fixture {
  Fixture() {
    run.config.UpdateDefaultInfo.PROGRAM_CODE = "06";
    run.config.CurProgramCode = 6;
    run.config.AutoStartRegPath0 = std::string("HKEY_CURRENT_USER\\") + kRun;
    writer.LogWriteFlag = 0;
    retry.sleep = [this](std::chrono::milliseconds wait) { slept += wait; };
    os.files.CreateDirectories("C:\\Morvalen");
  }

  FileApply& apply() {
    if (!apply_) apply_ = std::make_unique<FileApply>(FileApplyPorts{files, os.shell, clock, utilities, ini, run, 77, retry}, log);
    return *apply_;
  }
  int Write(std::string_view path, std::string content, std::string_view kind = "Update", bool ocx = true,
            std::int64_t size = -1) {
    return testing::ApplyContent(apply(), kind, content, path,
                                 size < 0 ? static_cast<std::int64_t>(content.size()) : size, 0, ocx);
  }
  std::optional<std::string> Read(std::string_view path) { return files.ReadFile(path); }
  std::vector<std::string> Listing(std::string_view folder) {
    std::vector<std::string> names;
    for (const auto& e : files.ListDirectory(folder, "*")) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    return names;
  }

  platform::testing::TempRoot root;
  platform::PosixPlatform os{root.path()};
  testing::FaultyFileSystem files{os.files};
  platform::testing::FakeClock clock;
  platform::testing::FakeFileVersions versions;
  common::LogWriter writer{os.files, clock};
  platform::Platform platform{files, clock,       os.random, os.windows,     versions, os.windows,
                              os.registry, os.system, os.ocx, os.shell_links, os.shell};
  common::SystemUtilities utilities{platform, writer};
  common::IniAccess ini{files, writer};
  protocol::UpdateRun run;
  RecordingLog log;
  RetryPolicy retry;
  std::chrono::milliseconds slept{0};
  std::unique_ptr<FileApply> apply_;
};

class FileApplyTest : public ::testing::Test, public Fixture {};

TEST(PathPartsTest, DerivedNames) {
  const platform::LocalDateTime now{2026, 3, 4, 5, 6, 7, 89};
  struct Case {
    std::string name, backup, deletion;
  } cases[] = {
      {"vardo2.exe", "vardo2_BackUpFile.exe", "vardo2_DelFile_20260304050607089.exe"},
      {"a.b.dll", "a_BackUpFile.dll", "a_DelFile_20260304050607089.dll"},
      {"README", "_BackUpFile", "_DelFile_20260304050607089"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BackupName(c.name), c.backup) << c.name;
    EXPECT_EQ(DeletionName(c.name, now), c.deletion) << c.name;
  }
  // The second byte of a Korean character may be 0x5C; it is no separator.
  const std::string korean = platform::Utf8ToAnsi("C:\\Morvalen\\표\\표.ini");
  EXPECT_EQ(SplitPath(korean).name, platform::Utf8ToAnsi("표.ini"));
  EXPECT_EQ(SplitPath(korean).folder, platform::Utf8ToAnsi("C:\\Morvalen\\표\\"));
}

TEST_F(FileApplyTest, ReplacesThroughANewFileAndLeavesNothingBehind) {
  files.WriteFile("C:\\Morvalen\\vardo2.exe", "old");
  run.UpdateListInfo[6].UPDATE_MAIN_NAME = "vardo2.exe ";
  versions.Set("C:\\Morvalen\\vardo2.exe", {1, 2, 3, 4});
  EXPECT_EQ(Write("C:\\Morvalen\\vardo2.exe", "new content"), 1);
  EXPECT_EQ(Read("C:\\Morvalen\\vardo2.exe"), "new content");
  EXPECT_EQ(Listing("C:\\Morvalen"), std::vector<std::string>{"vardo2.exe"});
  EXPECT_EQ(run.UpdateListInfo[6].UPDATE_SERVER_VERS, "1.2.3.4");
  // A missing folder is made with its parents.
  EXPECT_EQ(Write("C:\\Morvalen\\New\\Deep\\x.dll", "x", "Script"), 1);
  EXPECT_EQ(Read("C:\\Morvalen\\New\\Deep\\x.dll"), "x");
  EXPECT_TRUE(log.lines.empty());
}

// Whatever fails, the installed file ends with its old or its new content.
TEST_F(FileApplyTest, InstalledFileSurvivesEveryFailure) {
  const std::string path = "C:\\Morvalen\\vardo2.exe";
  const std::string backup = "C:\\Morvalen\\vardo2_BackUpFile.exe";
  const std::string fresh = "C:\\Morvalen\\vardo2_NewFile.exe";
  struct Case {
    const char* name;
    std::function<void(Fixture&)> arm;
    int result;
    const char* ends_as;
    const char* logged_type;  // a line of this type is written ("" none)
    const char* logged_part;
  } cases[] = {
      {"disk fills up while writing", [](Fixture& t) { t.files.FillDiskAfter(3); }, 0, "old", "E1",
       "Write Error, 3 of 11 Bytes Written"},
      {"installed file held for a moment", [&](Fixture& t) { t.files.HoldFor(path, 3); }, 1, "new content",
       "L4", "Rename - File In Use, Retry 3 Times"},
      {"installed file held for good", [&](Fixture& t) { t.files.HoldFor(path, -1); }, 0, "old", "E4",
       "Given Up"},
      {"new file cannot take the name", [&](Fixture& t) { t.files.Break(fresh); }, 0, "old", "E1",
       "Replace Error, Installed File Kept"},
      {"backup held while it is deleted", [&](Fixture& t) { t.files.HoldFor(backup, 2); }, 1, "new content",
       "L4", "Delete - File In Use, Retry 2 Times"},
      {"backup of an earlier run, installed file missing, disk full",
       [&](Fixture& t) {
         t.files.RemoveFile(path);
         t.files.WriteFile(backup, "old");
         t.files.FillDiskAfter(0);
       },
       0, "old", "E1", "Write Error"},
      {"read-only installed file: its backup loses the attribute and goes at once",
       [&](Fixture& t) { t.files.MarkReadOnly(backup); }, 1, "new content", "", ""},
      {"backup of an earlier run beside an intact file",
       [&](Fixture& t) { t.files.WriteFile(backup, "older"); }, 1, "new content", "", ""},
  };
  for (const Case& c : cases) {
    Fixture t;
    t.files.WriteFile(path, "old");
    c.arm(t);
    EXPECT_EQ(t.Write(path, "new content"), c.result) << c.name;
    EXPECT_EQ(t.Read(path), c.ends_as) << c.name;
    EXPECT_FALSE(t.files.FileExists(fresh)) << c.name;
    if (c.result == 1) {
      EXPECT_FALSE(t.files.FileExists(backup)) << c.name;
    }
    if (*c.logged_type) {
      EXPECT_TRUE(t.log.Has(c.logged_type, c.logged_part)) << c.name << "\n" << ::testing::PrintToString(t.log.lines);
    } else {
      EXPECT_TRUE(t.log.lines.empty()) << c.name;
    }
    EXPECT_LE(t.slept.count(), 2100) << c.name;
    if (!*c.logged_type) {
      EXPECT_EQ(t.slept.count(), 0) << c.name;
    }
  }
}

TEST_F(FileApplyTest, SizeMismatchLeavesTheInstalledFileAlone) {
  files.WriteFile("C:\\Morvalen\\vardo2.exe", "old");
  EXPECT_EQ(Write("C:\\Morvalen\\vardo2.exe", "1234567", "Script", true, 1234568), 1);
  EXPECT_EQ(Read("C:\\Morvalen\\vardo2.exe"), "old");
  EXPECT_EQ(log.lines, (std::vector<Line>{{"E1", "uClient.ReadFileProcess", "-1",
                                           "Update Process[07] - Download File Error(06), File Name = vardo2.exe, "
                                           "Read Size = 7 Bytes, File Size = 1,234,568 Bytes"}}));
}

TEST_F(FileApplyTest, PathsWindowsWouldMisreadAreRefusedBeforeAnythingIsWritten) {
  for (const std::string& path : std::vector<std::string>{"Morvalen\\x.dll", "C:\\Morvalen\\..\\..\\x.dll", "C:\\Morvalen\\a<b.dll",
                                 "C:\\Morvalen\\CON.txt", "C:\\Morvalen\\" + std::string(300, 'a'),
                                 "C:\\Morvalen\\\xff" + std::string(5000, 'a')}) {
    log.lines.clear();
    EXPECT_EQ(Write(path, "x"), 0) << path;
    EXPECT_EQ(apply().ReadFileProcess("Script", nullptr, "(DEL)" + path, 0, 0, true), 0) << path;
    EXPECT_EQ(apply().ReadIniProcess(path, "S", "K", "V"), 0) << path;
    ASSERT_EQ(log.lines.size(), 3u) << path;
    for (const Line& l : log.lines) {
      EXPECT_EQ(l.type, "E1") << l;
      // The path as the server sent it, cut to a line a person reads, stray bytes shown.
      EXPECT_LE(l.message.size(), common::kEchoedTextLimit + 150) << l;
      EXPECT_EQ(l.message.find('\xff'), std::string::npos) << l;
    }
    EXPECT_NE(log.lines[0].message.find("Invalid Path(06)"), std::string::npos) << log.lines[0];
  }
  EXPECT_EQ(Listing("C:\\Morvalen"), std::vector<std::string>{});
}

TEST_F(FileApplyTest, DeletionOrders) {
  files.CreateDirectories("C:\\Morvalen\\Update");
  files.WriteFile("C:\\Morvalen\\Update\\Selvane.exe", "svc");
  files.WriteFile("C:\\Morvalen\\old.dll", "x");
  const std::string links[] = {"C:\\Users\\Public\\Desktop\\DOVEZ Azarev.lnk",
                               "C:\\Users\\user\\Desktop\\" + platform::Utf8ToAnsi(kServiceShortcut2) + ".lnk"};
  for (const std::string& link : links) {
    files.CreateDirectories(SplitPath(link).folder);
    files.WriteFile(link, "link");
  }
  EXPECT_EQ(apply().ReadFileProcess("Update", nullptr, "(DEL)C:\\Morvalen\\Update\\Selvane.exe", 0, 0, false), 1);
  EXPECT_EQ(apply().ReadFileProcess("Update", nullptr, "(DEL)C:\\Morvalen\\old.dll", 0, 0, false), 1);
  EXPECT_EQ(apply().ReadFileProcess("Script", nullptr, "(DEL)C:\\Morvalen\\gone.dll", 0, 0, false), 1);
  EXPECT_EQ(Listing("C:\\Morvalen\\Update"), std::vector<std::string>{});
  EXPECT_FALSE(files.FileExists("C:\\Morvalen\\old.dll"));
  for (const std::string& link : links) EXPECT_FALSE(files.FileExists(link)) << link;
  EXPECT_EQ(log.lines,
            (std::vector<Line>{
                {"L4", "uClient.ReadFileProcess", "1",
                 "Update Process[11] - Delete File(06), Path = C:\\Morvalen\\Update\\Selvane_DelFile_20261216140305123.exe"},
                {"L4", "uClient.ReadFileProcess", "1", "Update Process[11] - Delete File(06), Path = C:\\Morvalen\\old.dll"},
                {"L4", "uClient.ReadFileProcess", "1",
                 "Update Process[11] - Delete File Not Found(06), Path = C:\\Morvalen\\gone_DelFile_20261216140305123.dll"},
            }));
}

// What a replacement cut short leaves behind, settled at the start of a run.
TEST_F(FileApplyTest, LeftoversOfACutReplacementAreSettled) {
  const struct {
    const char* name;
    std::vector<std::pair<const char*, const char*>> before;  // file, content
    std::vector<std::pair<const char*, const char*>> after;
    int changes;
  } cases[] = {
      {"power cut between the renames",
       {{"vardo2_BackUpFile.exe", "old"}, {"vardo2_NewFile.exe", "new"}},
       {{"vardo2.exe", "old"}},
       2},
      {"power cut before the backup was deleted",
       {{"vardo2.exe", "new"}, {"vardo2_BackUpFile.exe", "old"}},
       {{"vardo2.exe", "new"}},
       1},
      {"power cut before a new file took its name",
       {{"a_NewFile.dll", "new"}},
       {},
       1},
      {"names that tell no installed file",
       {{"_BackUpFile", "x"}, {"notes_NewFile_2.txt", "y"}},
       {{"_BackUpFile", "x"}, {"notes_NewFile_2.txt", "y"}},
       0},
  };
  for (const auto& c : cases) {
    Fixture f;
    for (const auto& [name, content] : c.before) f.files.WriteFile(std::string("C:\\Morvalen\\") + name, content);
    PatientFiles patient(f.files, f.log, "uClient.RepairLeftovers", f.retry);
    EXPECT_EQ(RepairReplacementLeftovers(patient, f.log, {"C:\\Morvalen\\", "C:\\Missing\\"}), c.changes) << c.name;
    std::vector<std::string> expected;
    for (const auto& [name, content] : c.after) {
      expected.push_back(name);
      EXPECT_EQ(f.Read(std::string("C:\\Morvalen\\") + name), content) << c.name;
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(f.Listing("C:\\Morvalen"), expected) << c.name;
    EXPECT_EQ(static_cast<int>(f.log.lines.size()), c.changes) << c.name;
  }
}

// A deletion that cannot be carried out is its order's failed outcome: one
// "Delete File(" line with the result -1, and the item fails.
TEST_F(FileApplyTest, DeletionThatFailsSaysSoOnItsOwnLine) {
  files.CreateDirectories("C:\\Morvalen\\Update");
  files.WriteFile("C:\\Morvalen\\Update\\Selvane.exe", "svc");
  files.WriteFile("C:\\Morvalen\\old.dll", "x");
  files.Break("C:\\Morvalen\\Update\\Selvane.exe");
  files.HoldFor("C:\\Morvalen\\old.dll", -1);
  EXPECT_EQ(apply().ReadFileProcess("Script", nullptr, "(DEL)C:\\Morvalen\\Update\\Selvane.exe", 0, 0, true), 0);
  EXPECT_EQ(apply().ReadFileProcess("Script", nullptr, "(DEL)C:\\Morvalen\\old.dll", 0, 0, true), 0);
  EXPECT_TRUE(files.FileExists("C:\\Morvalen\\Update\\Selvane.exe"));
  EXPECT_TRUE(files.FileExists("C:\\Morvalen\\old.dll"));
  ASSERT_EQ(log.lines.size(), 3u) << "the retry line, then the outcome";
  EXPECT_EQ(log.lines[0], (Line{"E4", "uClient.ReadFileProcess", "-1",
                                "Update Process[11] - Delete File(06), Path = C:\\Morvalen\\Update\\Selvane.exe"}));
  EXPECT_EQ(log.lines[1].type, "E4");
  EXPECT_NE(log.lines[1].message.find("File In Use"), std::string::npos) << log.lines[1].message;
  EXPECT_EQ(log.lines[2], (Line{"E4", "uClient.ReadFileProcess", "-1",
                                "Update Process[11] - Delete File(06), Path = C:\\Morvalen\\old.dll"}));
}

// The launcher replaces files only: a deletion order is no path it accepts,
// and a control is written but never registered.
TEST_F(FileApplyTest, LauncherNeitherDeletesNorRegisters) {
  run.config.variant = common::ProgramVariant::kTollink;
  run.config.UpdateDefaultInfo.PROGRAM_CODE = "00";
  run.config.CurProgramCode = 0;
  files.WriteFile("C:\\Morvalen\\old.dll", "x");
  const std::string ocx = "C:\\Morvalen\\Pad.ocx";
  os.ocx.AddControl(ocx, {{"DllRegisterServer", 0}, {"DllUnregisterServer", 0}});
  EXPECT_EQ(apply().ReadFileProcess("Update", nullptr, "(DEL)C:\\Morvalen\\old.dll", 0, 0, false), 0);
  EXPECT_EQ(Write(ocx, "ctl", "Update", true), 1);
  EXPECT_TRUE(files.FileExists("C:\\Morvalen\\old.dll"));
  EXPECT_EQ(Read(ocx), "ctl");
  EXPECT_TRUE(os.ocx.calls().empty());
  EXPECT_TRUE(os.shell.starts().empty());
  const protocol::TUpdateResultStatus& r = run.UpdateResultStatus[0];
  EXPECT_EQ(std::vector<int>({r.UpdateRegOCXCount, r.UpdateRegOCXSuccess, r.UpdateRegOCXFail, r.UpdateRegOCXPass}),
            std::vector<int>({0, 0, 0, 0}));
  ASSERT_FALSE(log.lines.empty());
  EXPECT_EQ(log.lines[0].type, "E1");
  EXPECT_NE(log.lines[0].message.find("Invalid Path(00)"), std::string::npos) << log.lines[0].message;
}

TEST_F(FileApplyTest, ControlsAreRegisteredInProcessOrByTheRegistrationProgram) {
  const std::string ocx = "C:\\Morvalen\\Pad.ocx";
  struct Case {
    const char* name;
    std::string kind, path;
    bool registrable, ocx_flag;
    std::int64_t shell_result;
    int count, success, fail, pass, starts;
    Line line;
  } cases[] = {
      {"registered in process", "Update", ocx, true, true, 42, 1, 1, 0, 0, 0,
       {"L4", "uClient.ReadFileProcess", "1", "Update Process[07] - RegistServer OCX(06), Path = " + ocx}},
      {"registration program started", "Script", ocx, false, true, 42, 1, 1, 0, 0, 1,
       {"L4", "uClient.ReadFileProcess", "1",
        "Update Process[11] - ShellExecute OCX(06), Path = " + ocx + ", ShellExecute = 42"}},
      {"registration program not started", "Update", ocx, false, true, 2, 1, 0, 1, 0, 1,
       {"E4", "uClient.ReadFileProcess", "-1",
        "Update Process[07] - Regist Error OCX(06), Path = " + ocx + ", ShellExecute = 2"}},
      {"not to be registered, lower-case extension", "Update", "C:\\Morvalen\\pad.ocx", true, false, 42, 1, 0, 0, 1,
       0, {"L4", "uClient.ReadFileProcess", "1", "Update Process[07] - Not Register OCX(06), Path = C:\\Morvalen\\pad.ocx"}},
  };
  for (const Case& c : cases) {
    Fixture t;
    if (c.registrable) t.os.ocx.AddControl(c.path, {{"DllRegisterServer", 0}, {"DllUnregisterServer", 0}});
    t.os.shell.result = c.shell_result;
    std::string shown;
    t.apply().Attach(t.log, [&](std::string_view text) { shown = std::string(text); });
    EXPECT_EQ(t.Write(c.path, "ctl", c.kind, c.ocx_flag), 1) << c.name;
    const protocol::TUpdateResultStatus& r = t.run.UpdateResultStatus[6];
    EXPECT_EQ(std::vector<int>({r.UpdateRegOCXCount, r.UpdateRegOCXSuccess, r.UpdateRegOCXFail, r.UpdateRegOCXPass}),
              std::vector<int>({c.count, c.success, c.fail, c.pass}))
        << c.name;
    EXPECT_EQ(t.log.lines, std::vector<Line>{c.line}) << c.name;
    ASSERT_EQ(t.os.shell.starts().size(), static_cast<std::size_t>(c.starts)) << c.name;
    if (c.starts) {
      EXPECT_EQ(t.os.shell.starts()[0].parameters, "\"/s\" \"" + c.path + "\"") << c.name;
      EXPECT_EQ(t.os.shell.starts()[0].owner, 77) << c.name;
    }
    if (c.registrable && c.ocx_flag) {
      ASSERT_EQ(t.os.ocx.calls().size(), 2u) << c.name;
      EXPECT_EQ(t.os.ocx.calls()[0].entry, "DllUnregisterServer") << c.name;
    }
    EXPECT_EQ(shown, c.ocx_flag ? "Register... " + c.path : "") << c.name;
  }
}

TEST_F(FileApplyTest, IniEditsChangeExistingFilesOnly) {
  const std::string config = "C:\\Morvalen\\Update\\UpdateConfig.ini";
  const std::string lower = "C:\\Morvalen\\Update\\updateconfig.ini";
  struct Case {
    const char* name;
    std::string path, group, key, value;
    int result;
    bool autostart_removed;
  } cases[] = {
      {"service switched off", config, "UpdateInfo", "UpdateServiceUsed", "2", 1, true},
      {"service used", config, "UpdateInfo", "UpdateServiceUsed", "1", 1, false},
      {"new section and key", config, "New", "Key", "2", 1, false},
      {"other file name case", lower, "UpdateInfo", "UpdateServiceUsed", "2", 1, false},
      {"missing file", "C:\\Morvalen\\Nowhere\\a.ini", "UpdateInfo", "UpdateServiceUsed", "2", 0, false},
  };
  for (const Case& c : cases) {
    Fixture t;
    t.os.registry.CreateKey(RegistryHive::kCurrentUser, kRun);
    (*t.os.registry.Find(RegistryHive::kCurrentUser, kRun))["MORVALENUPDATESERVICE"] = "x";
    t.files.CreateDirectories("C:\\Morvalen\\Update");
    if (c.path != cases[4].path) t.files.WriteFile(c.path, "[UpdateInfo]\r\nUpdateServiceUsed=1\r\n");
    EXPECT_EQ(t.apply().ReadIniProcess(c.path, c.group, c.key, c.value), c.result) << c.name;
    if (c.result == 1) {
      EXPECT_EQ(t.ini.IniRead(c.path, c.group, c.key, "?"), c.value) << c.name;
    } else {
      EXPECT_FALSE(t.files.FileExists(c.path)) << c.name;
      EXPECT_FALSE(t.files.DirectoryExists("C:\\Morvalen\\Nowhere")) << c.name;
      EXPECT_EQ(t.log.lines, (std::vector<Line>{{"E1", "uClient.ReadIniProcess", "-1", "IniFile Not Found - " + c.path}}));
    }
    EXPECT_EQ(t.os.registry.Find(RegistryHive::kCurrentUser, kRun)->size(), c.autostart_removed ? 0u : 1u) << c.name;
  }
}

}  // namespace
}  // namespace morvalen::client
