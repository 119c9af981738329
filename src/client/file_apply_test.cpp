// Putting received files and script items in place on a temporary C:\ drive,
// with a file system that can hold files, break renames and fill up.
#include "client/file_apply.h"

#include <gtest/gtest.h>

#include <set>

#include "client/path_parts.h"
#include "client/replace_journal.h"
#include "client/replace_repair.h"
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

// One log line as FileApply hands it over, compared field by field so a test can match whole
// lines; the printer lets gtest show a mismatching line readably.
struct Line {
  std::string type, function, result, message;
  bool operator==(const Line&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Line& l) {
    return out << "{" << l.type << ", " << l.function << ", " << l.result << ", \"" << l.message << "\"}";
  }
};

// Keeps every line FileApply writes, whether it comes through LogFileWrite or LogWriteDisplay, in
// the same shape, so a test need not know which path a line took; the window handle and the
// display flag are dropped.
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
  // True when any line of this type contains part anywhere in its message; the function name and
  // the result are not looked at.
  bool Has(std::string_view type, std::string_view part) const {
    for (const Line& l : lines)
      if (l.type == type && l.message.find(part) != std::string::npos) return true;
    return false;
  }
};

// The Run key under the current user; the ini test seeds an autostart value here and checks
// whether ReadIniProcess removes it.
constexpr char kRun[] = R"(Software\Microsoft\Windows\CurrentVersion\Run)";

// One drive with its services; the tables make a fresh one per case.
struct Fixture {
  // Program code "06" and number 6 make every expected log text read "(06)" and send counters and
  // versions to UpdateResultStatus[6] and UpdateListInfo[6]. The sleep hook only adds up the waits
  // it is asked for, so retries cost no real time and a test can bound their total.
  Fixture() {
    run.config.UpdateDefaultInfo.PROGRAM_CODE = "06";
    run.config.CurProgramCode = 6;
    run.config.AutoStartRegPath0 = std::string("HKEY_CURRENT_USER\\") + kRun;
    writer.LogWriteFlag = 0;
    retry.sleep = [this](std::chrono::milliseconds wait) { slept += wait; };
    os.files.CreateDirectories("C:\\Morvalen");
  }

  // Built on first use so a case can change run.config, as the launcher test does, before the
  // object exists; 77 is the owner window the control test expects on each start of the
  // registration program.
  FileApply& apply() {
    if (!apply_) apply_ = std::make_unique<FileApply>(FileApplyPorts{files, os.shell, clock, utilities, ini, run, 77, retry}, log);
    return *apply_;
  }
  // Hands content over as one received file; a size of -1 declares the content's own length, any
  // other value declares that size, which lets a test make the declared and received sizes differ.
  int Write(std::string_view path, std::string content, std::string_view kind = "Update", bool ocx = true,
            std::int64_t size = -1) {
    return testing::ApplyContent(apply(), kind, content, path,
                                 size < 0 ? static_cast<std::int64_t>(content.size()) : size, 0, ocx);
  }
  // Empty when the file is absent; State reports that as "<missing>".
  std::optional<std::string> Read(std::string_view path) { return files.ReadFile(path); }
  // The files of a folder, without its subfolders.
  std::vector<std::string> Listing(std::string_view folder) {
    // Sorted so a listing compares to a literal vector whatever order the directory returns.
    std::vector<std::string> names;
    for (const auto& e : files.ListDirectory(folder, "*"))
      if (!e.is_directory) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    return names;
  }

  // Members are built in declaration order: root before os, os.files before the faulty wrapper
  // around it, and files before platform, utilities and ini, which are all handed the faulty one.
  platform::testing::TempRoot root;
  platform::PosixPlatform os{root.path()};
  // The file system FileApply and the platform see, so a fault armed here hits every write, rename
  // and delete they make; os.files beneath it is untouched by the faults.
  testing::FaultyFileSystem files{os.files};
  platform::testing::FakeClock clock;
  platform::testing::FakeFileVersions versions;
  common::LogWriter writer{os.files, clock};
  // Bundles the faulty files with the fake clock and fake file versions, so SystemUtilities reads
  // versions and times through them.
  platform::Platform platform{files, clock,       os.random, os.windows,     versions, os.windows,
                              os.registry, os.system, os.ocx, os.shell_links, os.shell};
  common::SystemUtilities utilities{platform, writer};
  common::IniAccess ini{files, writer};
  protocol::UpdateRun run;
  RecordingLog log;
  // Copied into FileApplyPorts when apply() first builds the object, so a hook set later is not
  // seen by it.
  RetryPolicy retry;
  // The sum of every wait the retry policy asked for.
  std::chrono::milliseconds slept{0};
  std::unique_ptr<FileApply> apply_;
};

// The fixture is the test object itself for cases on one drive; table-driven cases build a fresh
// Fixture per row instead.
class FileApplyTest : public ::testing::Test, public Fixture {};

// The stem is cut at the first dot and the last extension kept, so "a.b.dll" backs up as
// "a_BackUpFile.dll"; a name with no dot has an empty stem and no extension. The deletion name
// carries the clock's time down to milliseconds.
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
  // A successful replacement of either kind writes no log line.
  EXPECT_TRUE(log.lines.empty());
}

// Whatever fails, the installed file ends with its old or its new content.
TEST_F(FileApplyTest, InstalledFileSurvivesEveryFailure) {
  // The two side names derived from vardo2.exe, neither of which may survive any case.
  const std::string path = "C:\\Morvalen\\vardo2.exe";
  const std::string backup = "C:\\Morvalen\\vardo2_BackUpFile.exe";
  const std::string fresh = "C:\\Morvalen\\vardo2_NewFile.exe";
  // In the rows, 3 of the 11 bytes of "new content" fit before the disk fills; a file held 3 or 2
  // times is retried and then succeeds with an L4 line; a hold of -1 never ends and the attempt
  // gives up with E4; a broken rename and a read-only backup test the swap and the cleanup.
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
      {"read-only installed file: its backup loses the attribute and goes at once",
       [&](Fixture& t) { t.files.MarkReadOnly(backup); }, 1, "new content", "", ""},
  };
  // Each case gets its own drive so no armed fault carries into the next.
  for (const Case& c : cases) {
    Fixture t;
    t.files.WriteFile(path, "old");
    c.arm(t);
    EXPECT_EQ(t.Write(path, "new content"), c.result) << c.name;
    EXPECT_EQ(t.Read(path), c.ends_as) << c.name;
    // Success or failure, neither side file nor the journal is left behind.
    EXPECT_FALSE(t.files.FileExists(fresh)) << c.name;
    EXPECT_FALSE(t.files.FileExists(backup)) << c.name;
    EXPECT_FALSE(t.files.FileExists(JournalPath(false))) << c.name;
    if (*c.logged_type) {
      EXPECT_TRUE(t.log.Has(c.logged_type, c.logged_part)) << c.name << "\n" << ::testing::PrintToString(t.log.lines);
    } else {
      EXPECT_TRUE(t.log.lines.empty()) << c.name;
    }
    // The retries of any case asked for at most 2100 ms in all, and a case that logs nothing
    // waited not at all.
    EXPECT_LE(t.slept.count(), 2100) << c.name;
    if (!*c.logged_type) {
      EXPECT_EQ(t.slept.count(), 0) << c.name;
    }
  }
}

// 7 bytes arrive where 1,234,568 were declared: the call still returns 1, yet the installed file
// keeps "old" and one E1 line with result -1 gives both sizes, the declared one with thousands
// separators.
TEST_F(FileApplyTest, SizeMismatchLeavesTheInstalledFileAlone) {
  files.WriteFile("C:\\Morvalen\\vardo2.exe", "old");
  EXPECT_EQ(Write("C:\\Morvalen\\vardo2.exe", "1234567", "Script", true, 1234568), 1);
  EXPECT_EQ(Read("C:\\Morvalen\\vardo2.exe"), "old");
  EXPECT_EQ(log.lines, (std::vector<Line>{{"E1", "uClient.ReadFileProcess", "-1",
                                           "Update Process[07] - Download File Error(06), File Name = vardo2.exe, "
                                           "Read Size = 7 Bytes, File Size = 1,234,568 Bytes"}}));
}

// A relative path, one that climbs out with "..", a reserved character, a device name, an
// over-long name and an invalid byte followed by 5000 characters; each is refused by all three
// entry points.
TEST_F(FileApplyTest, PathsWindowsWouldMisreadAreRefusedBeforeAnythingIsWritten) {
  for (const std::string& path : std::vector<std::string>{"Morvalen\\x.dll", "C:\\Morvalen\\..\\..\\x.dll", "C:\\Morvalen\\a<b.dll",
                                 "C:\\Morvalen\\CON.txt", "C:\\Morvalen\\" + std::string(300, 'a'),
                                 "C:\\Morvalen\\\xff" + std::string(5000, 'a')}) {
    // Cleared per path so exactly the three refusals of this path are counted.
    log.lines.clear();
    EXPECT_EQ(Write(path, "x"), 0) << path;
    // The "(DEL)" prefix makes this a deletion order, which needs no stream and no sizes.
    EXPECT_EQ(apply().ReadFileProcess("Script", nullptr, "(DEL)" + path, 0, 0, true), 0) << path;
    EXPECT_EQ(apply().ReadIniProcess(path, "S", "K", "V"), 0) << path;
    ASSERT_EQ(log.lines.size(), 3u) << path;
    for (const Line& l : log.lines) {
      EXPECT_EQ(l.type, "E1") << l;
      // The path as the server sent it, cut to a line a person reads, stray bytes shown.
      EXPECT_LE(l.message.size(), common::kEchoedTextLimit + 150) << l;
      EXPECT_EQ(l.message.find('\xff'), std::string::npos) << l;
    }
    // Only the first line, the one from the file write, is checked for this text.
    EXPECT_NE(log.lines[0].message.find("Invalid Path(06)"), std::string::npos) << log.lines[0];
  }
  // No file appears in the folder after all the refused paths.
  EXPECT_EQ(Listing("C:\\Morvalen"), std::vector<std::string>{});
}

// A deletion logs, for the service client and for the missing file, the _DelFile_ name carrying
// the fake clock's stamp, and for old.dll its plain path; a file that is already gone still counts
// as done, with "Not Found" in its line.
TEST_F(FileApplyTest, DeletionOrders) {
  files.CreateDirectories("C:\\Morvalen\\Update");
  files.WriteFile("C:\\Morvalen\\Update\\Selvane.exe", "svc");
  files.WriteFile("C:\\Morvalen\\old.dll", "x");
  // A shortcut under each name, one on the public desktop and one on a user's desktop, the second
  // name converted to the local code page as the file system holds it.
  const std::string links[] = {"C:\\Users\\Public\\Desktop\\DOVEZ Azarev.lnk",
                               "C:\\Users\\user\\Desktop\\" + platform::Utf8ToAnsi(kServiceShortcut2) + ".lnk"};
  for (const std::string& link : links) {
    files.CreateDirectories(SplitPath(link).folder);
    files.WriteFile(link, "link");
  }
  // The service client's deletion; after the three orders neither shortcut remains.
  EXPECT_EQ(apply().ReadFileProcess("Update", nullptr, "(DEL)C:\\Morvalen\\Update\\Selvane.exe", 0, 0, false), 1);
  EXPECT_EQ(apply().ReadFileProcess("Update", nullptr, "(DEL)C:\\Morvalen\\old.dll", 0, 0, false), 1);
  // This file never existed; the order still returns 1.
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

// What a replacement cut short leaves behind is finished or undone at the
// next start from its journal alone, in whatever folder; nothing that no
// journal names is touched, whatever its name looks like.
TEST_F(FileApplyTest, RepairActsOnlyOnWhatTheJournalNames) {
  using Files = std::vector<std::pair<std::string, std::string>>;  // below C:\Morvalen\, content
  // Paths below the install folder, so the rows can name files briefly.
  auto at = [](std::string_view name) { return "C:\\Morvalen\\" + std::string(name); };
  // The last field tells whether an installed file existed before the replacement; false means the
  // repair deletes the installed name instead of restoring one.
  auto entry = [&](std::string_view installed, std::string_view backup, std::string_view fresh, bool had) {
    return JournalEntry{at(installed), at(backup), at(fresh), had};
  };
  // A journal marked false records a replacement stopped between its renames, which the repair
  // undoes from the backups; true records one that finished, where only backups remain to delete.
  // The last row has no journal at all.
  const struct {
    const char* name;
    Files before;
    std::optional<ReplaceRecord> journal;
    Files after;
    const char* logged;
  } cases[] = {
      {"two-dot name between the renames",
       {{"vardo2_BackUpFile.config", "old"}, {"vardo2_NewFile.config", "new"}},
       ReplaceRecord{false, {entry("vardo2.exe.config", "vardo2_BackUpFile.config", "vardo2_NewFile.config", true)}},
       {{"vardo2.exe.config", "old"}},
       "Replace Repair - Restore Backup, C:\\Morvalen\\vardo2_BackUpFile.config -> C:\\Morvalen\\vardo2.exe.config"},
      {"a.b.txt between the renames beside an intact a.txt of the same backup name",
       {{"a.txt", "a"}, {"a_BackUpFile.txt", "old ab"}, {"a_NewFile.txt", "new ab"}},
       ReplaceRecord{false, {entry("a.b.txt", "a_BackUpFile.txt", "a_NewFile.txt", true)}},
       {{"a.txt", "a"}, {"a.b.txt", "old ab"}},
       "Restore Backup"},
      {"subfolder, no extension: the new file had taken the name",
       {{"Help\\README", "new"}, {"Help\\_BackUpFile", "old"}},
       ReplaceRecord{false, {entry("Help\\README", "Help\\_BackUpFile", "Help\\_NewFile", true)}},
       {{"Help\\README", "old"}},
       "Restore Backup, C:\\Morvalen\\Help\\_BackUpFile -> C:\\Morvalen\\Help\\README"},
      {"a file that was not there before goes again",
       {{"Kelpa.dll", "new"}},
       ReplaceRecord{false, {entry("Kelpa.dll", "Kelpa_BackUpFile.dll", "Kelpa_NewFile.dll", false)}},
       {},
       "Delete Installed New File, C:\\Morvalen\\Kelpa.dll"},
      {"complete: only the backups were left",
       {{"vardo2.exe", "new"}, {"vardo2_BackUpFile.exe", "old"}, {"a.b.txt", "new ab"}, {"a_BackUpFile2.txt", "old"}},
       ReplaceRecord{true,
                     {entry("vardo2.exe", "vardo2_BackUpFile.exe", "vardo2_NewFile.exe", true),
                      entry("a.b.txt", "a_BackUpFile2.txt", "a_NewFile.txt", true)}},
       {{"vardo2.exe", "new"}, {"a.b.txt", "new ab"}},
       "Delete Backup, C:\\Morvalen\\a_BackUpFile2.txt"},
      {"leftovers no journal names",
       {{"vardo2_BackUpFile.exe", "x"}, {"a_NewFile.dll", "y"}, {"Help\\_BackUpFile", "z"}},
       std::nullopt,
       {{"vardo2_BackUpFile.exe", "x"}, {"a_NewFile.dll", "y"}, {"Help\\_BackUpFile", "z"}},
       "Not In A Journal, Left Alone, C:\\Morvalen\\a_NewFile.dll"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    // Made for every row so the subfolder cases can write into it.
    f.files.CreateDirectories(at("Help"));
    for (const auto& [name, content] : c.before) f.files.WriteFile(at(name), content);
    // The program's own journal location; written only when the row has a journal.
    ReplaceJournal journal(f.files, JournalPath(false));
    if (c.journal) {
      ASSERT_TRUE(journal.Write(*c.journal));
    }
    // The repair's file operations retried with the fixture's policy and logged under the repair's
    // function name.
    PatientFiles patient(f.files, f.log, "uClient.RepairLeftovers", f.retry);
    // The folders searched for leftovers; the last does not exist, and the test expects no line
    // other than L1, so it adds no error.
    RepairAtStart(patient, journal, f.log, {at(""), at("Update\\"), "C:\\Missing\\"});
    EXPECT_TRUE(f.log.Has("L1", c.logged)) << ::testing::PrintToString(f.log.lines);
    Files found;
    // Only the two folders the rows put files in are compared.
    for (const std::string folder : {"", "Help\\"})
      for (const std::string& name : f.Listing(at(folder))) found.emplace_back(folder + name, *f.Read(at(folder + name)));
    Files expected = c.after;
    std::sort(expected.begin(), expected.end());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);
    // In every row, with or without a journal, none remains after the repair.
    EXPECT_FALSE(f.files.FileExists(JournalPath(false)));
    for (const Line& l : f.log.lines) EXPECT_EQ(l.type, "L1") << l;
    // The next start finds nothing to do and nothing new to tell.
    f.log.lines.clear();
    // A second run returns 0 and writes nothing, even in the row whose unnamed leftovers stay in
    // the folder.
    EXPECT_EQ(RepairAtStart(patient, journal, f.log, {at(""), at("Update\\")}), 0);
    EXPECT_TRUE(f.log.lines.empty()) << ::testing::PrintToString(f.log.lines);
  }
}

// The files of a block as they are installed before it and as it delivers
// them: a two-dot name, a pair of files with one backup name, a file in a
// subfolder without an extension and one that is new.
struct BlockFiles {
  struct File {
    const char* path;
    const char* before;  // nullptr: not installed
    const char* after;
  };
  // a.txt and a.b.txt derive the same backup name, README sits in a subfolder with no extension,
  // and Kelpa.dll has no installed copy.
  static constexpr File kFiles[] = {
      {"C:\\Morvalen\\vardo2.exe.config", "old config", "new config"},
      {"C:\\Morvalen\\a.txt", "old a", "new a"},
      {"C:\\Morvalen\\a.b.txt", "old ab", "new ab"},
      {"C:\\Morvalen\\Help\\README", "old readme", "new readme"},
      {"C:\\Morvalen\\Kelpa.dll", nullptr, "new library"},
  };
  // Puts each file's before content in place, making the Help folder on the way; Kelpa.dll is
  // skipped.
  static void Install(Fixture& f) {
    for (const File& file : kFiles)
      if (file.before) {
        f.files.CreateDirectories(SplitPath(file.path).folder);
        f.files.WriteFile(file.path, file.before);
      }
  }
  // Each file is accepted with 1 even while a block holds it back; none is to be registered.
  static void Receive(Fixture& f) {
    for (const File& file : kFiles) EXPECT_EQ(f.Write(file.path, file.after, "Update", false), 1) << file.path;
  }
  // "old", "new", or "mixed" with what each file holds.
  static std::string State(Fixture& f) {
    bool old_all = true, new_all = true;
    std::string each;
    for (const File& file : kFiles) {
      const std::optional<std::string> now = f.Read(file.path);
      old_all = old_all && (file.before ? now == file.before : !now);
      new_all = new_all && now == file.after;
      each += std::string(file.path) + "=" + now.value_or("<missing>") + " ";
    }
    return old_all ? "old" : new_all ? "new" : "mixed: " + each;
  }
  // Every file there is an installed file.
  static std::vector<std::string> Strays(Fixture& f) {
    std::vector<std::string> strays;
    for (const char* folder : {"C:\\Morvalen\\", "C:\\Morvalen\\Help\\"})
      for (const std::string& name : f.Listing(folder)) {
        const std::string path = folder + name;
        if (std::none_of(std::begin(kFiles), std::end(kFiles), [&](const File& x) { return path == x.path; }))
          strays.push_back(path);
      }
    // A journal left behind counts as a stray too.
    if (f.files.FileExists(JournalPath(false))) strays.push_back(JournalPath(false));
    return strays;
  }
};

// A block goes in whole or not at all: received files wait until the end of
// the block, and only a whole block takes their names, as one step.
TEST_F(FileApplyTest, BlockIsInstalledWholeOrNotAtAll) {
  // whole false tells EndBlock the block did not arrive complete, so all five received files are
  // deleted; the broken row fails README's rename to its backup after earlier files were already
  // swapped, and they must go back.
  const struct {
    const char* name;
    bool whole;
    const char* broken;  // a rename from this path fails
    const char* state;
    const char* logged;
  } cases[] = {
      {"whole block", true, nullptr, "new", nullptr},
      {"block that did not arrive whole", false, nullptr, "old",
       "Update Process[07] - Block Not Installed(06), Installed Files Kept, Received Files Deleted = 5"},
      {"a later file cannot go to its backup", true, "C:\\Morvalen\\Help\\README", "old",
       "Exception Error - EFCreateError, Rename Error, Installed File Kept, Path = C:\\Morvalen\\Help\\README"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    BlockFiles::Install(f);
    // From here Write stages each file instead of swapping it in.
    f.apply().BeginBlock();
    BlockFiles::Receive(f);
    EXPECT_EQ(BlockFiles::State(f), "old") << "nothing goes in before the block ends";
    // Armed only after every file has arrived, so the fault meets the swap in EndBlock and nothing
    // earlier.
    if (c.broken) f.files.Break(c.broken);
    // EndBlock is true only when the block went in.
    EXPECT_EQ(f.apply().EndBlock(c.whole), c.state == std::string("new"));
    EXPECT_EQ(BlockFiles::State(f), c.state);
    // Whatever the outcome, no received file, backup or journal is left.
    EXPECT_EQ(BlockFiles::Strays(f), std::vector<std::string>{});
    if (c.logged) {
      EXPECT_TRUE(f.log.Has("E1", c.logged)) << ::testing::PrintToString(f.log.lines);
    } else {
      EXPECT_TRUE(f.log.lines.empty()) << ::testing::PrintToString(f.log.lines);
    }
  }
}

// A kill at any step of a block's installation, and again at any step of
// the repair that follows: after the next start every file of the block is
// old or every file is new, and nothing is left beside them. Only new files
// killed before the journal named them stay: no journal tells what they
// are, so they are left alone and reported.
TEST_F(FileApplyTest, KillAtAnyStepEndsAllOldOrAllNewAfterTheNextStart) {
  // Both outcomes must turn up across the kills, so the test is shown to reach a kill on each side
  // of the point of no return.
  std::set<std::string> outcomes;
  bool completed = false;
  // kill is the number of file changes allowed before the program dies; the loop stops once
  // EndBlock runs to its end without being killed, and 100 bounds it.
  for (int kill = 0; !completed; ++kill) {
    ASSERT_LT(kill, 100);
    // For each kill, the first repair is itself killed after 0, 1, 2 ... changes until one
    // finishes.
    for (int repair_kill = 0;; ++repair_kill) {
      SCOPED_TRACE("killed after " + std::to_string(kill) + " changes, the repair after " +
                   std::to_string(repair_kill));
      Fixture f;
      BlockFiles::Install(f);
      f.apply().BeginBlock();
      BlockFiles::Receive(f);
      // Armed after the files were received, so every kill lands inside the block's installation.
      f.files.KillAfter(kill);
      f.apply().EndBlock(true);
      completed = !f.files.killed();
      // Asked of the underlying file system, past the faulty one, which has been killed.
      const bool journaled = f.os.files.FileExists(JournalPath(false));
      // The next start, itself killed, then the one after it.
      ReplaceJournal journal(f.files, JournalPath(false));
      // The same faulty files, rearmed, so this first repair may die as well.
      f.files.KillAfter(repair_kill);
      {
        // Scoped so this repair's helper is gone before the next start begins.
        PatientFiles patient(f.files, f.log, "uClient.RepairLeftovers", f.retry);
        RepairAtStart(patient, journal, f.log, {"C:\\Morvalen\\"});
      }
      const bool repair_completed = !f.files.killed();
      // A fresh wrapper with no faults over the same drive stands for the start after that.
      testing::FaultyFileSystem next_start(f.os.files);
      ReplaceJournal next_journal(next_start, JournalPath(false));
      PatientFiles patient(next_start, f.log, "uClient.RepairLeftovers", f.retry);
      RepairAtStart(patient, next_journal, f.log, {"C:\\Morvalen\\"});
      const std::string state = BlockFiles::State(f);
      EXPECT_TRUE(state == "old" || state == "new") << state;
      outcomes.insert(state);
      const std::vector<std::string> strays = BlockFiles::Strays(f);
      // Once the journal existed or the install completed, nothing at all may be left over.
      if (completed || journaled) {
        EXPECT_EQ(strays, std::vector<std::string>{});
      } else {
        // Killed before the journal was written: nothing was swapped yet, and the only leftovers
        // are _NewFile files.
        EXPECT_EQ(state, "old");
        for (const std::string& stray : strays) {
          EXPECT_NE(stray.find("_NewFile"), std::string::npos) << stray;
          // Only the install folder is given to the repair, so only strays there are reported;
          // those in Help are not looked at.
          if (SplitPath(stray).folder == "C:\\Morvalen\\") {
            EXPECT_TRUE(f.log.Has("L1", "Not In A Journal, Left Alone, " + stray));
          }
        }
      }
      // The inner loop ends at the first repair that ran without being killed.
      if (repair_completed) break;
      ASSERT_LT(repair_kill, 100);
    }
  }
  EXPECT_EQ(outcomes, (std::set<std::string>{"old", "new"}));
}

// A backup name that holds a file no journal names is never written over;
// a replacement still recorded in the journal is settled before the next.
TEST_F(FileApplyTest, BackupNameThatHoldsAnotherFileIsNeverOverwritten) {
  // This backup name holds something no journal names, so the replacement of a.txt must take
  // another backup name and leave this file as it is.
  files.WriteFile("C:\\Morvalen\\a.txt", "old a");
  files.WriteFile("C:\\Morvalen\\a_BackUpFile.txt", "the only copy of something");
  EXPECT_EQ(Write("C:\\Morvalen\\a.txt", "new a"), 1);
  EXPECT_EQ(Read("C:\\Morvalen\\a.txt"), "new a");
  EXPECT_EQ(Read("C:\\Morvalen\\a_BackUpFile.txt"), "the only copy of something");
  EXPECT_EQ(Listing("C:\\Morvalen"), (std::vector<std::string>{"a.txt", "a_BackUpFile.txt"}));

  // a.b.txt between its renames, recorded; a.txt comes next.
  Fixture f;
  f.files.WriteFile("C:\\Morvalen\\a.txt", "old a");
  f.files.WriteFile("C:\\Morvalen\\a_BackUpFile.txt", "old ab");
  ReplaceJournal journal(f.files, JournalPath(false));
  ASSERT_TRUE(journal.Write({false,
                             {{"C:\\Morvalen\\a.b.txt", "C:\\Morvalen\\a_BackUpFile.txt",
                               "C:\\Morvalen\\a_NewFile.txt", true}}}));
  // Before a.txt is written, a.b.txt is restored from that backup, then a.txt is replaced and the
  // journal removed.
  EXPECT_EQ(f.Write("C:\\Morvalen\\a.txt", "new a"), 1);
  EXPECT_EQ(f.Read("C:\\Morvalen\\a.txt"), "new a");
  EXPECT_EQ(f.Read("C:\\Morvalen\\a.b.txt"), "old ab");
  EXPECT_EQ(f.Listing("C:\\Morvalen"), (std::vector<std::string>{"a.b.txt", "a.txt"}));
  EXPECT_FALSE(f.files.FileExists(JournalPath(false)));
}

// One record with two entries, the second with no earlier file and a "2" backup name; it must
// survive formatting and parsing unchanged.
TEST(ReplaceJournalTest, TextHoldsEveryEntryAndACutOneIsRefused) {
  const ReplaceRecord record{true,
                             {{"C:\\Morvalen\\vardo2.exe.config", "C:\\Morvalen\\vardo2_BackUpFile.config",
                               "C:\\Morvalen\\vardo2_NewFile.config", true},
                              {"C:\\Morvalen\\Help\\README", "C:\\Morvalen\\Help\\_BackUpFile2",
                               "C:\\Morvalen\\Help\\_NewFile", false}}};
  const std::string text = FormatJournal(record);
  EXPECT_EQ(ParseJournal(text), record);
  // Cut by five characters, cut at the first "file", preceded by a stray character, and empty:
  // each is refused.
  for (const std::string& damaged : {text.substr(0, text.size() - 5), text.substr(0, text.find("file")),
                                     std::string("x") + text, std::string()}) {
    EXPECT_FALSE(ParseJournal(damaged)) << damaged;
  }
}

// A deletion that cannot be carried out is its order's failed outcome: one
// "Delete File(" line with the result -1, and the item fails.
TEST_F(FileApplyTest, DeletionThatFailsSaysSoOnItsOwnLine) {
  files.CreateDirectories("C:\\Morvalen\\Update");
  files.WriteFile("C:\\Morvalen\\Update\\Selvane.exe", "svc");
  files.WriteFile("C:\\Morvalen\\old.dll", "x");
  // A broken rename fails at once, while a file held for good is retried first; both deletions
  // fail and both files stay.
  files.Break("C:\\Morvalen\\Update\\Selvane.exe");
  files.HoldFor("C:\\Morvalen\\old.dll", -1);
  EXPECT_EQ(apply().ReadFileProcess("Script", nullptr, "(DEL)C:\\Morvalen\\Update\\Selvane.exe", 0, 0, true), 0);
  EXPECT_EQ(apply().ReadFileProcess("Script", nullptr, "(DEL)C:\\Morvalen\\old.dll", 0, 0, true), 0);
  EXPECT_TRUE(files.FileExists("C:\\Morvalen\\Update\\Selvane.exe"));
  EXPECT_TRUE(files.FileExists("C:\\Morvalen\\old.dll"));
  // The first outcome comes at once, then old.dll's retry line and its outcome.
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
  // The launcher variant with program code "00", so counters go to UpdateResultStatus[0] and
  // refusals read "(00)".
  run.config.variant = common::ProgramVariant::kTollink;
  run.config.UpdateDefaultInfo.PROGRAM_CODE = "00";
  run.config.CurProgramCode = 0;
  files.WriteFile("C:\\Morvalen\\old.dll", "x");
  const std::string ocx = "C:\\Morvalen\\Pad.ocx";
  // The control can be registered in process, so no call at all shows the launcher skips
  // registration, not that the control lacks entry points.
  os.ocx.AddControl(ocx, {{"DllRegisterServer", 0}, {"DllUnregisterServer", 0}});
  EXPECT_EQ(apply().ReadFileProcess("Update", nullptr, "(DEL)C:\\Morvalen\\old.dll", 0, 0, false), 0);
  EXPECT_EQ(Write(ocx, "ctl", "Update", true), 1);
  EXPECT_TRUE(files.FileExists("C:\\Morvalen\\old.dll"));
  EXPECT_EQ(Read(ocx), "ctl");
  EXPECT_TRUE(os.ocx.calls().empty());
  EXPECT_TRUE(os.shell.starts().empty());
  const protocol::TUpdateResultStatus& r = run.UpdateResultStatus[0];
  // The four counters: controls met, registered, failed and passed over; all stay zero here.
  EXPECT_EQ(std::vector<int>({r.UpdateRegOCXCount, r.UpdateRegOCXSuccess, r.UpdateRegOCXFail, r.UpdateRegOCXPass}),
            std::vector<int>({0, 0, 0, 0}));
  ASSERT_FALSE(log.lines.empty());
  EXPECT_EQ(log.lines[0].type, "E1");
  // The first line is the deletion order refused as an invalid path.
  EXPECT_NE(log.lines[0].message.find("Invalid Path(00)"), std::string::npos) << log.lines[0].message;
}

// In the rows, registrable gives the control in-process entry points, the shell result 42 is taken
// as a start and 2 as none, and the counts are for controls met, registered, failed and passed;
// the last row, with the flag off, only counts as passed.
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
    // Both entry points answer 0.
    if (c.registrable) t.os.ocx.AddControl(c.path, {{"DllRegisterServer", 0}, {"DllUnregisterServer", 0}});
    t.os.shell.result = c.shell_result;
    std::string shown;
    // Attach keeps the same log and captures the file-path text the window would show.
    t.apply().Attach(t.log, [&](std::string_view text) { shown = std::string(text); });
    EXPECT_EQ(t.Write(c.path, "ctl", c.kind, c.ocx_flag), 1) << c.name;
    const protocol::TUpdateResultStatus& r = t.run.UpdateResultStatus[6];
    EXPECT_EQ(std::vector<int>({r.UpdateRegOCXCount, r.UpdateRegOCXSuccess, r.UpdateRegOCXFail, r.UpdateRegOCXPass}),
              std::vector<int>({c.count, c.success, c.fail, c.pass}))
        << c.name;
    EXPECT_EQ(t.log.lines, std::vector<Line>{c.line}) << c.name;
    ASSERT_EQ(t.os.shell.starts().size(), static_cast<std::size_t>(c.starts)) << c.name;
    if (c.starts) {
      // The registration program receives "/s" and the path, each in quotes, with the owner from
      // the ports.
      EXPECT_EQ(t.os.shell.starts()[0].parameters, "\"/s\" \"" + c.path + "\"") << c.name;
      EXPECT_EQ(t.os.shell.starts()[0].owner, 77) << c.name;
    }
    // In-process registration makes two calls, unregistering first.
    if (c.registrable && c.ocx_flag) {
      ASSERT_EQ(t.os.ocx.calls().size(), 2u) << c.name;
      EXPECT_EQ(t.os.ocx.calls()[0].entry, "DllUnregisterServer") << c.name;
    }
    // The "Register... " text is shown whenever the flag is set, even when the control registers
    // in process.
    EXPECT_EQ(shown, c.ocx_flag ? "Register... " + c.path : "") << c.name;
  }
}

// Values are written only into files that exist, new sections and keys included; setting
// UpdateServiceUsed to 2 in the file with this exact name also removes the autostart value, while
// the lower-case name does not.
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
    // The missing-file case is the only one without a file.
    if (c.path != cases[4].path) t.files.WriteFile(c.path, "[UpdateInfo]\r\nUpdateServiceUsed=1\r\n");
    EXPECT_EQ(t.apply().ReadIniProcess(c.path, c.group, c.key, c.value), c.result) << c.name;
    if (c.result == 1) {
      EXPECT_EQ(t.ini.IniRead(c.path, c.group, c.key, "?"), c.value) << c.name;
    } else {
      // A failed edit creates neither the file nor its folder.
      EXPECT_FALSE(t.files.FileExists(c.path)) << c.name;
      EXPECT_FALSE(t.files.DirectoryExists("C:\\Morvalen\\Nowhere")) << c.name;
      EXPECT_EQ(t.log.lines, (std::vector<Line>{{"E1", "uClient.ReadIniProcess", "-1", "IniFile Not Found - " + c.path}}));
    }
    // The Run key keeps its seeded value unless the service was switched off in the exact-case
    // file.
    EXPECT_EQ(t.os.registry.Find(RegistryHive::kCurrentUser, kRun)->size(), c.autostart_removed ? 0u : 1u) << c.name;
  }
}

}  // namespace
}  // namespace morvalen::client
