// The system utilities on the real Windows services: version resources,
// machine information, control registration, the registry, windows and
// processes, shell links and shell starts.
#include <winsock2.h>
#include <windows.h>

#include <iphlpapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <regex>

#include "common/program_window.h"
#include "common/system_utilities.h"
#include "common/testing/logged_lines.h"
#include "platform/pe_version.h"
#include "platform/text_codec.h"
#include "platform/win32/unique_resource.h"
#include "platform/win32/module_path.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_platform.h"
#include "../shell_link_reader.h"

namespace morvalen {
namespace {

using common::testing::LoggedLine;
using Lines = std::vector<LoggedLine>;
using platform::win32::AnsiToWide;
using platform::win32::BesideProgram;

constexpr wchar_t kTestKey[] = L"Software\\MorvalenTest";
constexpr char kRun[] = R"(Software\MorvalenTest\Run)";

// A failed ASSERT_EQ here leaves only this helper, not the calling test. The failure is still
// recorded, and the test goes on without the key.
void CreateRegistryKey(HKEY root, const std::string& path) {
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(root, AnsiToWide(path).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ::RegCloseKey(key);
}

// Gives nullopt when the key or value is missing, or when the value is not REG_SZ. The size passed
// is 1022 of the 1024 bytes, so the last wide character stays zero and the result is always
// terminated.
std::optional<std::wstring> ReadRegistryValue(HKEY root, const std::string& path, const wchar_t* name) {
  wchar_t data[512] = {};
  // 512 wide characters are 1024 bytes; holding back one character leaves room for the terminator
  // even when the data is at its longest.
  DWORD size = sizeof(data) - sizeof(wchar_t);
  if (::RegGetValueW(root, AnsiToWide(path).c_str(), name, RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return std::wstring(data);
}

// The byte count includes the terminator, so L"1" is written as (1 + 1) * 2 = 4 bytes.
// RegSetKeyValueW also creates the key when it is missing.
void WriteRegistryValue(HKEY root, const std::string& path, const wchar_t* name, const std::wstring& data) {
  ASSERT_EQ(::RegSetKeyValueW(root, AnsiToWide(path).c_str(), name, REG_SZ, data.c_str(),
                              static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
}

// A running helper program; terminated when the test ends early.
struct Helper {
  platform::win32::UniqueKernelHandle process;
  // Terminates only a helper that is still running: a zero-time wait gives WAIT_TIMEOUT. Exit code
  // 99 differs from the 7 and 0 that the tests expect.
  ~Helper() {
    if (process && ::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT) ::TerminateProcess(process.get(), 99);
  }
  // Gives 0xFFFFFFFF when the helper has not ended within 10 s or the wait fails. No test expects
  // that value.
  DWORD WaitForExit() {
    if (::WaitForSingleObject(process.get(), 10000) != WAIT_OBJECT_0) return 0xFFFFFFFF;
    DWORD code = 0;
    ::GetExitCodeProcess(process.get(), &code);
    return code;
  }
};

// Gives nullptr when the start fails, so callers ASSERT on the result. Only the process handle is
// kept; the thread handle is closed at once.
std::unique_ptr<Helper> StartHelper(const std::wstring& arguments) {
  // Quoting the program path keeps it as one argument even if the folder has spaces.
  // CreateProcessW may write to the buffer, so the command is a non-const wstring.
  std::wstring command = L"\"" + AnsiToWide(BesideProgram("test_window.exe")) + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
    return nullptr;
  ::CloseHandle(info.hThread);
  auto helper = std::make_unique<Helper>();
  helper->process.reset(info.hProcess);
  return helper;
}

// Waits up to 10 s for a top-level window of the class to appear.
HWND WaitForWindow(const wchar_t* class_name) {
  // 200 tries of 50 ms each make the 10 s. The null title matches any title, and the first window
  // found is returned.
  for (int i = 0; i < 200; ++i) {
    if (HWND window = ::FindWindowW(class_name, nullptr)) return window;
    ::Sleep(50);
  }
  return nullptr;
}

class SystemUtilitiesWine : public ::testing::Test {
 protected:
  SystemUtilitiesWine() {
    // A handle per test case keeps each case's log lines apart.
    static std::atomic<int> counter{0};
    // For example, process 4242 running its third case gets handle 424202. The counter is static,
    // so it is shared by every case in the process.
    log.FormInfo.FHNO = static_cast<std::int64_t>(::GetCurrentProcessId()) * 100 + counter++;
    log.FormInfo.FNAME = "Tollex";
    log.FormInfo.FVERSION = MORVALEN_VERSION_TEXT;
    log.LogWriteFlag = 5;
    log.SetLogStyle();
    // Process ids repeat across runs, so only lines after this one count.
    log.LogFileWrite(log.FormInfo.FHNO, "L1", "test", "start", "1");
    // Bytes up to here belong to earlier cases or earlier runs that share the file. The size is 0
    // when the log does not exist yet.
    start_ = os.files.FileSize(log.LogFile()).value_or(0);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey);
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kTestKey);
  }
  ~SystemUtilitiesWine() override {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey);
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kTestKey);
  }
  // The byte offset is clamped to the text's length, so a log that shrank since the start gives
  // the whole text instead of an out-of-range substring. Only lines carrying this case's handle
  // are parsed.
  Lines Logged() {
    const std::string text = os.files.ReadFile(log.LogFile()).value_or("");
    return common::testing::ParseLoggedLines(std::string_view(text).substr(std::min<size_t>(start_, text.size())),
                                             std::to_string(log.FormInfo.FHNO));
  }

  std::uint64_t start_ = 0;

  // Members are built in declaration order. The platform must exist before the writer takes its
  // files and clock, and the writer before the utilities take it.
  platform::Win32Platform os;
  common::LogWriter log{os.files, os.clock};
  common::SystemUtilities sys{os.Get(), log};
};

// Each output starts as "stale", so a match proves that the call wrote it. The system reader and
// ParsePeFileVersion must both give the suite version.
TEST_F(SystemUtilitiesWine, BuiltBinariesCarryTheSuiteVersion) {
  for (const char* name : {"system_utilities_wine_test.exe", "test_window.exe", "test_control_registers.dll"}) {
    std::string version = "stale";
    EXPECT_EQ(sys.SysGetFileVersion(BesideProgram(name), version), 1) << name;
    EXPECT_EQ(version, MORVALEN_VERSION_TEXT) << name;
    // The native reader agrees with the system's on what the resource compiler made.
    auto image = os.files.ReadFile(BesideProgram(name));
    ASSERT_TRUE(image);
    auto parsed = platform::ParsePeFileVersion(*image);
    EXPECT_EQ(parsed ? parsed->ToString() : "<none>", MORVALEN_VERSION_TEXT) << name;
  }
  const std::string text_file = BesideProgram("not-an-image.txt");
  // The two "MZ" bytes start the file like an image, but it has no valid headers. Like the missing
  // file, it must return 0, clear the output and log nothing.
  os.files.WriteFile(text_file, "MZ............");
  for (const std::string& file : {text_file, BesideProgram("missing.exe")}) {
    std::string version = "stale";
    EXPECT_EQ(sys.SysGetFileVersion(file, version), 0) << file;
    EXPECT_EQ(version, "") << file;
  }
  os.files.RemoveFile(text_file);
  EXPECT_EQ(Logged(), Lines{});
}

TEST_F(SystemUtilitiesWine, MachineInformation) {
  std::string text;
  EXPECT_TRUE(sys.SysGetOSVersion(text));
  EXPECT_TRUE(std::regex_match(text, std::regex("[0-9]+\\.[0-9]+"))) << text;
  EXPECT_EQ(sys.SysGetLocalIP(1, text), 1);
  EXPECT_TRUE(std::regex_match(text, std::regex("[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+"))) << text;
  // An adapter index past the end still returns 1, but with empty text.
  EXPECT_EQ(sys.SysGetLocalIP(500, text), 1);
  EXPECT_EQ(text, "");
  EXPECT_TRUE(sys.SysGetVolumeInfo("", text));
  EXPECT_TRUE(std::regex_match(text, std::regex("[0-9A-F]{8}"))) << text;
  std::string serial_c;
  EXPECT_TRUE(sys.SysGetVolumeInfo("C:\\", serial_c));
  // SysGetVolumeInfo with an empty root must give the same eight hex digits as an explicit C:\.
  EXPECT_EQ(serial_c, text) << "without a root C:\\ answers first";
  EXPECT_FALSE(sys.SysGetVolumeInfo("Q:\\", text));
  EXPECT_EQ(text, "N");
}

// The IPv4 addresses of the machine's network adapters other than loopback,
// as the adapters themselves report them.
std::vector<std::string> AdapterAddresses() {
  // 16 KB is fixed. If the adapters need more, the call fails, the list comes back empty and the
  // test that uses it skips.
  ULONG size = 16 * 1024;
  std::vector<unsigned char> buffer(size);
  auto* first = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
  // AF_INET keeps every listed address IPv4, which makes the sockaddr_in cast below hold.
  if (::GetAdaptersAddresses(AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST, nullptr, first, &size) !=
      NO_ERROR)
    return {};
  std::vector<std::string> found;
  for (const IP_ADAPTER_ADDRESSES* adapter = first; adapter; adapter = adapter->Next) {
    if (adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK) continue;
    for (const IP_ADAPTER_UNICAST_ADDRESS* a = adapter->FirstUnicastAddress; a; a = a->Next) {
      const auto* in = reinterpret_cast<const sockaddr_in*>(a->Address.lpSockaddr);
      const auto* b = reinterpret_cast<const unsigned char*>(&in->sin_addr);
      // This skips 127.x addresses even on adapters not typed as loopback.
      if (b[0] == 127) continue;
      found.push_back(std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
                      std::to_string(b[3]));
    }
  }
  return found;
}

// The address the update server is told is the machine's own, never the
// loopback address while the machine has another.
TEST_F(SystemUtilitiesWine, LocalAddressIsTheMachinesOwn) {
  const std::vector<std::string> own = AdapterAddresses();
  if (own.empty()) GTEST_SKIP() << "this machine has no network address but loopback";
  std::string text;
  ASSERT_EQ(sys.SysGetLocalIP(1, text), 1);
  // This checks only that the answer is one of the machine's addresses, not which one.
  EXPECT_NE(std::find(own.begin(), own.end(), text), own.end()) << text;
}

TEST_F(SystemUtilitiesWine, RegisterOcxCallsTheControlsEntries) {
  const std::string registers = BesideProgram("test_control_registers.dll");
  const std::string fails = BesideProgram("test_control_fails.dll");
  const std::string bare = BesideProgram("test_control_no_entries.dll");
  const std::string missing = BesideProgram("missing.ocx");
  const std::string control_key = R"(Software\MorvalenTest\Control)";
  const std::string fn = "pDefine.RegisterOcx";

  // A second argument of 1 registers and 0 unregisters. The second unregister fails because the
  // first already deleted the value, so RegDeleteValueW fails inside the control.
  EXPECT_EQ(sys.RegisterOcx(registers, 1), 1);
  EXPECT_EQ(ReadRegistryValue(HKEY_CURRENT_USER, control_key, L"Registered"), L"1");
  EXPECT_EQ(sys.RegisterOcx(registers, 0), 1);
  EXPECT_EQ(ReadRegistryValue(HKEY_CURRENT_USER, control_key, L"Registered"), std::nullopt);
  EXPECT_EQ(sys.RegisterOcx(registers, 0), 0) << "the entry's own failure counts";
  EXPECT_EQ(sys.RegisterOcx(fails, 1), 0);
  EXPECT_EQ(sys.RegisterOcx(bare, 1), 0);
  EXPECT_EQ(sys.RegisterOcx(missing, 0), 0);
  // The successful unregister leaves no line. Of the five calls, only the successful register is
  // logged at L5; every failure is logged at E5.
  EXPECT_EQ(Logged(), (Lines{{"L5", fn, "1", "RegisterOcx(DllRegisterServer), " + registers},
                             {"E5", fn, "-1", "RegisterOcx(DllUnregisterServer) Fail, " + registers},
                             {"E5", fn, "-1", "RegisterOcx(DllRegisterServer) Fail, " + fails},
                             {"E5", fn, "-1", "GetProcAddress DllProc=nil, DllRegisterServer"},
                             {"E5", fn, "-1", "LoadLibrary hModule=0, DllUnregisterServer"}}));
  // Each call frees its library again, so the file can be replaced.
  EXPECT_EQ(::GetModuleHandleW(AnsiToWide(registers).c_str()), nullptr);
}

// A first argument of 1 writes the start value and 2 removes it. The root name is matched
// regardless of case, as "Hkey_Current_User" shows.
TEST_F(SystemUtilitiesWine, RegisterStartProgramInTheRealRegistry) {
  CreateRegistryKey(HKEY_CURRENT_USER, kRun);
  CreateRegistryKey(HKEY_LOCAL_MACHINE, R"(Software\MorvalenTest\Second)");
  const std::string user = std::string("Hkey_Current_User\\") + kRun;
  const std::string machine_missing = R"(HKEY_LOCAL_MACHINE\Software\MorvalenTest\Nowhere)";
  const std::string inherits = R"(Software\MorvalenTest\Second)";
  const std::wstring expected = LR"(C:\Morvalen\Update\Tollink.exe " " "1" " " " ")";
  const std::string fn = "pDefine.RegisterStartProgram";

  EXPECT_EQ(sys.RegisterStartProgram(1, user, ""), 1);
  EXPECT_EQ(ReadRegistryValue(HKEY_CURRENT_USER, kRun, L"MorvalenUpdateService"), expected);
  // A missing key is skipped; the next path keeps the root of the one before.
  EXPECT_EQ(sys.RegisterStartProgram(1, machine_missing, inherits), 1);
  EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, inherits, L"MorvalenUpdateService"), expected);
  EXPECT_EQ(ReadRegistryValue(HKEY_CURRENT_USER, inherits, L"MorvalenUpdateService"), std::nullopt);

  const std::wstring other_case = LR"(c:\MORVALEN\update\tollink.exe " " "1" " " " ")";
  WriteRegistryValue(HKEY_CURRENT_USER, kRun, L"MorvalenUpdateService", other_case);
  // A value that equals the expected one ignoring case is left untouched. The call still returns 1
  // and adds no log line.
  EXPECT_EQ(sys.RegisterStartProgram(1, user, ""), 1);
  EXPECT_EQ(ReadRegistryValue(HKEY_CURRENT_USER, kRun, L"MorvalenUpdateService"), other_case);

  // Both paths name the same key. Each is handled in turn, giving two UnRegister lines although
  // the value is gone after the first.
  EXPECT_EQ(sys.RegisterStartProgram(2, user, user), 1);
  EXPECT_EQ(ReadRegistryValue(HKEY_CURRENT_USER, kRun, L"MorvalenUpdateService"), std::nullopt);
  EXPECT_EQ(Logged(), (Lines{{"L1", fn, "1", "Register StartProgram - MorvalenUpdateService, " + user},
                             {"L1", fn, "1", "Register StartProgram - MorvalenUpdateService, " + inherits},
                             {"L1", fn, "1", "UnRegister StartProgram - MorvalenUpdateService, " + user},
                             {"L1", fn, "1", "UnRegister StartProgram - MorvalenUpdateService, " + user}}));
}

TEST_F(SystemUtilitiesWine, KillProcessClosesOrTerminates) {
  auto closes = StartHelper(L"window MorvalenTestCloses Closes close");
  auto stays = StartHelper(L"window MorvalenTestStays Stays ignore");
  ASSERT_TRUE(closes && stays);
  HWND closing_window = WaitForWindow(L"MorvalenTestCloses");
  HWND staying_window = WaitForWindow(L"MorvalenTestStays");
  ASSERT_TRUE(closing_window && staying_window);

  // A dead handle that is also the broadcast address must not reach every window.
  EXPECT_TRUE(sys.KillProcess("Broadcast", 0xFFFF));
  EXPECT_TRUE(::IsWindow(closing_window));
  EXPECT_TRUE(sys.KillProcess("MorvalenTestCloses", reinterpret_cast<platform::WindowHandle>(closing_window)));
  // Exit code 7 comes only from the helper's own WM_DESTROY. In the log, this close is paired with
  // 1 and the termination below with 2.
  EXPECT_EQ(closes->WaitForExit(), 7u) << "ended by its own close, not terminated";
  EXPECT_TRUE(sys.KillProcess("MorvalenTestStays", reinterpret_cast<platform::WindowHandle>(staying_window)));
  EXPECT_EQ(stays->WaitForExit(), 0u) << "terminated with exit code 0";
  // A window that is already gone.
  EXPECT_TRUE(sys.KillProcess("MorvalenTestStays", reinterpret_cast<platform::WindowHandle>(staying_window)));

  const std::string fn = "pDefine.KillProcess";
  EXPECT_EQ(Logged(), (Lines{{"L5", fn, "1", "TerminateProcess(1) - Broadcast"},
                             {"L5", fn, "1", "TerminateProcess(1) - MorvalenTestCloses"},
                             {"L5", fn, "1", "TerminateProcess(2) - MorvalenTestStays"},
                             {"L5", fn, "1", "TerminateProcess(1) - MorvalenTestStays"}}));
}

TEST_F(SystemUtilitiesWine, ManagedProgramWindowsByClassAndByTitle) {
  // The agent's class (code 1) with the kiosk's title (code 4).
  const std::string kiosk(common::ProgramWindow(4));
  auto helper = StartHelper(L"window TFrmMain " + AnsiToWide(kiosk) + L" close");
  ASSERT_TRUE(helper);
  HWND window = WaitForWindow(L"TFrmMain");
  ASSERT_TRUE(window);
  const auto handle = reinterpret_cast<platform::WindowHandle>(window);
  // The class alone finds the window under code 1, and the title alone under code 4. Code 3
  // matches neither, so it gives 0.
  EXPECT_EQ(common::FindProgramWindow(os.windows, 1), handle);
  EXPECT_EQ(common::FindProgramWindow(os.windows, 4), handle);
  EXPECT_EQ(common::FindProgramWindow(os.windows, 3), 0u);
  ::PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(helper->WaitForExit(), 7u);
  // After the helper exits, the lookup by class finds nothing.
  EXPECT_EQ(common::FindProgramWindow(os.windows, 1), 0u);
}

// What a saved link points to, read back through the shell: "target|arguments".
std::string LinkTarget(const std::string& path) {
  const auto link = testing::ReadShellLink(AnsiToWide(path));
  // An unloadable link shows up in a failed comparison as this text instead of an empty target.
  if (!link) return "<unreadable>";
  return platform::win32::WideToAnsi(link->target + L"|" + link->arguments);
}

TEST_F(SystemUtilitiesWine, DesktopShortcutOnTheAllUsersDesktop) {
  std::string common_desktop, user_desktop;
  ASSERT_EQ(sys.SysGetWindowsPath(platform::kFolderCommonDesktop, common_desktop), 1);
  ASSERT_EQ(sys.SysGetWindowsPath(platform::kFolderDesktop, user_desktop), 1);
  ASSERT_FALSE(common_desktop.empty());
  ASSERT_FALSE(user_desktop.empty());
  // The folders are made first, so the test also runs where a desktop folder does not exist yet.
  os.files.CreateDirectories(common_desktop);
  os.files.CreateDirectories(user_desktop);
  // The process id in the name keeps links from other runs apart.
  const std::string name = "MorvalenTest" + std::to_string(::GetCurrentProcessId());
  const std::string public_link = common_desktop + "\\" + name + ".lnk";
  const std::string user_link = user_desktop + "\\" + name + ".lnk";
  const std::string target = BesideProgram("test_window.exe");
  // The function names are spelled as the log lines carry them.
  const std::string create_fn = "pDefine.SysCreateDesktopShortc", delete_fn = "pDefine.SysDeleteDesktopShortc";

  // Creating writes only to the all-users desktop. Deleting looks at both desktops, logging
  // Success or Not Exists for each.
  EXPECT_TRUE(sys.SysCreateDesktopShortcut(name, "window A B close", target, "C:\\", "test"));
  EXPECT_EQ(LinkTarget(public_link), target + "|window A B close");
  EXPECT_FALSE(os.files.FileExists(user_link));
  EXPECT_TRUE(sys.SysDeleteDesktopShortcut(name));
  EXPECT_FALSE(os.files.FileExists(public_link));

  // A link on the user's desktop alone counts as existing.
  os.files.WriteFile(user_link, "x");
  EXPECT_TRUE(sys.SysCreateDesktopShortcut(name, "", target, "", ""));
  EXPECT_FALSE(os.files.FileExists(public_link));
  EXPECT_TRUE(sys.SysDeleteDesktopShortcut(name));
  EXPECT_FALSE(os.files.FileExists(user_link));

  EXPECT_EQ(Logged(),
            (Lines{{"L1", create_fn, "1", "Create Desktop Shortcut(Public) - Success, " + public_link},
                   {"L1", delete_fn, "1", "Delete Desktop Shortcut(Public) - Success, " + public_link},
                   {"L5", delete_fn, "1", "Delete Desktop Shortcut(User) - Not Exists, " + user_link},
                   {"L5", create_fn, "1", "Create Desktop Shortcut(User) - Already Exists, " + user_link},
                   {"L5", delete_fn, "1", "Delete Desktop Shortcut(Public) - Not Exists, " + public_link},
                   {"L1", delete_fn, "1", "Delete Desktop Shortcut(User) - Success, " + user_link}}));
}

TEST_F(SystemUtilitiesWine, ShellStartPassesEachArgumentWhole) {
  const std::string out = BesideProgram("shell-start-args-" + std::to_string(::GetCurrentProcessId()) + ".txt");
  os.files.RemoveFile(out);
  // The first two entries select the helper's args mode and its output file. The rest cover a lone
  // space, embedded quotes, a trailing backslash, shell operators and non-ASCII text, each of
  // which must arrive as one whole argument.
  const std::vector<std::string> args = {"args", out, " ", "1", R"(a "quoted" word)", R"(C:\dir\)",
                                         R"(x" & echo injected ")", platform::Utf8ToAnsi("바르도")};
  // A result above 32 counts as success, following the ShellExecute convention.
  EXPECT_GT(os.shell.Open({BesideProgram("test_window.exe"), args, "", 0}), 32);
  std::optional<std::string> received;
  // The condition assigns received, so the loop stops at the first successful read. Because the
  // helper renames a finished .part file into place, the read never sees half a file.
  for (int i = 0; i < 200 && !(received = os.files.ReadFile(out)); ++i) ::Sleep(50);
  std::string expected;
  // Arguments from index 2 on are what the helper echoes. It writes UTF-8, so the ANSI arguments
  // are converted before comparing.
  for (size_t i = 2; i < args.size(); ++i) expected += platform::AnsiToUtf8(args[i]) + "\n";
  EXPECT_EQ(received.value_or("<nothing>"), expected);
  os.files.RemoveFile(out);
}

}  // namespace
}  // namespace morvalen
