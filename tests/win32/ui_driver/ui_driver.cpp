// Drives Windows programs from outside for the Windows-side tests: finds
// windows, reads and checks control texts, clicks, double-clicks, answers
// message boxes and takes screenshots, following a small script.
//
//   ui_driver SCRIPT [--log FILE]
//
// The script is UTF-8, one command per line; "#" starts a comment line.
// Arguments are separated by blanks; an argument with blanks (or an empty one)
// is written in double quotes, where \" is a quote, \\ a backslash and \r, \n
// and \t the control characters; any other backslash stands for itself.
// Times are milliseconds. CONTROL names a control of the current window:
//   #ID              by its control identifier
//   text:TEXT        by its exact window text
//   class:NAME[:N]   the N-th (from 1) control of that window class
//
//   start PROGRAM [ARG...]         starts a program (current process)
//   set-run-value NAME TEXT        writes the logon start value NAME of the user's "Run" key
//   expect-run-value NAME TEXT     the value holds exactly TEXT; "-" for no such value
//   start-run-value NAME           starts the command line of that value, as the logon does (current process)
//   wait-exit TIMEOUT [CODE]       waits for the current process to end (and checks its exit code)
//   window CLASS TITLE TIMEOUT     waits for a visible top-level window; "*" matches any class or title,
//                                  a title starting with "~" matches when it contains the rest
//   hidden-window CLASS TITLE TIMEOUT  waits for such a window, visible or not, makes it
//                                  current and checks that it is hidden
//   list                           prints the current window's controls
//   expect-text CONTROL TEXT       exact text (WM_GETTEXT)
//   expect-contains CONTROL TEXT
//   expect-not-contains CONTROL TEXT
//   wait-text CONTROL TEXT TIMEOUT
//   expect-visible CONTROL yes|no
//   expect-progress CONTROL POSITION MAX   a progress bar's position and upper limit
//   expect-title TEXT              exact caption of the current window
//   expect-size WIDTH HEIGHT       outer size of the current window
//   set-text CONTROL TEXT          WM_SETTEXT, as a paste would change it
//   click CONTROL                  BM_CLICK
//   dblclick CONTROL               a left double-click in the middle of the control (on its
//                                  parent when the parent draws it)
//   box TIMEOUT [TITLE]            waits for a message box (#32770) and makes it current; prints its text
//   expect-box-text TEXT           exact text of the current box
//   expect-box-contains TEXT
//   expect-box-button TEXT         the box shows a button with this text
//   press BUTTON                   presses a button of the current box: #ID or its text (ok, yes, no also work)
//   box-gone TIMEOUT               waits until the current box is gone
//   no-box TIME                    no message box appears within TIME
//   close                          asks the current window to close
//   gone TIMEOUT                   waits until the current window is gone
//   screenshot FILE.bmp            the whole screen as a 24-bit BMP
//   sleep TIME
//   echo TEXT
//
// Exit code: 0 when every command succeeded, 1 at the first failed check
// (with the script line), 2 for a script that cannot be read or understood.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cwchar>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/win32/unique_gdi.h"
#include "platform/win32/unique_resource.h"

namespace {

using morvalen::platform::win32::ScreenDc;
using morvalen::platform::win32::SelectGuard;
using morvalen::platform::win32::UniqueBitmap;
using morvalen::platform::win32::UniqueKernelHandle;
using morvalen::platform::win32::UniqueDc;

// A failed check: the driver stops and reports it.
struct CheckFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// Blanks, tabs, CR and LF shown as escapes, so trailing blanks are visible.
std::string Shown(const std::wstring& text) {
  std::string out = "\"";
  for (char c : Utf8(text)) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '"') out += "\\\"";
    else out += c;
  }
  return out + "\"";
}

FILE* g_log = nullptr;

void Print(const std::string& line) {
  std::fprintf(stdout, "%s\n", line.c_str());
  std::fflush(stdout);
  if (g_log) {
    std::fprintf(g_log, "%s\n", line.c_str());
    std::fflush(g_log);
  }
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> args;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size()) break;
    std::string arg;
    if (line[i] == '"') {
      ++i;
      while (i < line.size() && line[i] != '"') {
        if (line[i] == '\\' && i + 1 < line.size()) {
          const char next = line[i + 1];
          const char escaped = next == 'r' ? '\r' : next == 'n' ? '\n' : next == 't' ? '\t' : next;
          if (next == '"' || next == '\\' || escaped != next) {
            arg += escaped;
            i += 2;
            continue;
          }
        }
        arg += line[i++];
      }
      if (i >= line.size()) throw ScriptError("unterminated quote");
      ++i;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') arg += line[i++];
    }
    args.push_back(arg);
  }
  return args;
}

std::wstring TextOf(HWND window) {
  wchar_t buffer[8192];
  DWORD_PTR length = 0;
  if (!::SendMessageTimeoutW(window, WM_GETTEXT, std::size(buffer), reinterpret_cast<LPARAM>(buffer),
                             SMTO_ABORTIFHUNG, 5000, &length))
    return {};
  return std::wstring(buffer, static_cast<size_t>(length));
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256];
  int n = ::GetClassNameW(window, name, static_cast<int>(std::size(name)));
  return std::wstring(name, static_cast<size_t>(n > 0 ? n : 0));
}

std::vector<HWND> Descendants(HWND window) {
  std::vector<HWND> all;
  ::EnumChildWindows(
      window,
      [](HWND child, LPARAM list) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&all));
  return all;
}

bool WaitFor(int timeout, const std::function<bool()>& done) {
  const ULONGLONG end = ::GetTickCount64() + static_cast<ULONGLONG>(timeout);
  for (;;) {
    if (done()) return true;
    if (::GetTickCount64() >= end) return false;
    ::Sleep(50);
  }
}

int Number(const std::string& text) {
  try {
    size_t used = 0;
    int value = std::stoi(text, &used);
    if (used == text.size()) return value;
  } catch (const std::exception&) {
  }
  throw ScriptError("not a number: " + text);
}

bool TitleMatches(const std::wstring& title, const std::wstring& wanted) {
  if (wanted == L"*") return true;
  if (!wanted.empty() && wanted[0] == L'~') return title.find(wanted.substr(1)) != std::wstring::npos;
  return title == wanted;
}

struct TopLevelSearch {
  std::wstring class_name, title;
  bool hidden_too = false;
  HWND found = nullptr;
};

// A matching top-level window; only visible ones unless hidden_too.
HWND FindTopLevel(const std::wstring& class_name, const std::wstring& title, bool hidden_too = false) {
  TopLevelSearch search{class_name, title, hidden_too};
  ::EnumWindows(
      [](HWND window, LPARAM data) {
        auto* s = reinterpret_cast<TopLevelSearch*>(data);
        if (!s->hidden_too && !::IsWindowVisible(window)) return TRUE;
        if (s->class_name != L"*" && ClassOf(window) != s->class_name) return TRUE;
        if (!TitleMatches(TextOf(window), s->title)) return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

class Driver {
 public:
  void Run(const std::vector<std::string>& args);

 private:
  HWND Control(const std::string& name) const;
  HWND Current() const {
    if (!window_ || !::IsWindow(window_)) throw CheckFailed("no current window");
    return window_;
  }
  HWND CurrentBox() const {
    if (!box_ || !::IsWindow(box_)) throw CheckFailed("no current message box");
    return box_;
  }
  void Need(const std::vector<std::string>& args, size_t count) const {
    if (args.size() < count) throw ScriptError("too few arguments for " + args[0]);
  }
  void List();
  void Press(const std::string& button);
  void DoubleClick(HWND control);
  void Screenshot(const std::string& file);
  void Start(const std::vector<std::string>& args);
  void StartCommandLine(std::wstring command_line);

  HWND window_ = nullptr, box_ = nullptr;
  UniqueKernelHandle process_;  // the program started last
};

HWND Driver::Control(const std::string& name) const {
  const std::vector<HWND> controls = Descendants(Current());
  if (!name.empty() && name[0] == '#') {
    const int id = Number(name.substr(1));
    for (HWND c : controls)
      if (::GetDlgCtrlID(c) == id) return c;
  } else if (name.rfind("text:", 0) == 0) {
    const std::wstring text = Wide(name.substr(5));
    for (HWND c : controls)
      if (TextOf(c) == text) return c;
  } else if (name.rfind("class:", 0) == 0) {
    std::string rest = name.substr(6);
    int nth = 1;
    if (size_t colon = rest.find(':'); colon != std::string::npos) {
      nth = Number(rest.substr(colon + 1));
      rest = rest.substr(0, colon);
    }
    const std::wstring wanted = Wide(rest);
    for (HWND c : controls)
      if (_wcsicmp(ClassOf(c).c_str(), wanted.c_str()) == 0 && --nth == 0) return c;
  } else {
    throw ScriptError("control name must start with #, text: or class: (" + name + ")");
  }
  throw CheckFailed("control not found: " + name);
}

void Driver::List() {
  for (HWND c : Descendants(Current())) {
    RECT r;
    ::GetWindowRect(c, &r);
    POINT origin{r.left, r.top};
    ::ScreenToClient(::GetParent(c), &origin);
    char place[96];
    std::snprintf(place, sizeof place, "%d,%d %ldx%ld", static_cast<int>(origin.x), static_cast<int>(origin.y),
                  r.right - r.left, r.bottom - r.top);
    Print("  #" + std::to_string(::GetDlgCtrlID(c)) + " " + Utf8(ClassOf(c)) + " " + place +
          (::IsWindowVisible(c) ? " visible " : " hidden ") + Shown(TextOf(c)));
  }
}

void Driver::DoubleClick(HWND control) {
  // The middle of the control, given to the window that takes the mouse
  // there: the control, or for a control drawn by its parent (never shown),
  // the parent.
  RECT r;
  ::GetWindowRect(control, &r);
  HWND target = ::IsWindowVisible(control) ? control : ::GetParent(control);
  POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ::ScreenToClient(target, &middle);
  const LPARAM at = MAKELPARAM(middle.x, middle.y);
  for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}) {
    DWORD_PTR ignored;
    ::SendMessageTimeoutW(target, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, at, SMTO_ABORTIFHUNG, 5000,
                          &ignored);
  }
}

void Driver::Press(const std::string& button) {
  HWND box = CurrentBox();
  HWND target = nullptr;
  if (!button.empty() && button[0] == '#') {
    target = ::GetDlgItem(box, Number(button.substr(1)));
  } else {
    const int standard = button == "ok" ? IDOK : button == "yes" ? IDYES : button == "no" ? IDNO : 0;
    if (standard) target = ::GetDlgItem(box, standard);
    for (HWND c : Descendants(box))
      if (!target && ClassOf(c) == L"Button" && TextOf(c) == Wide(button)) target = c;
  }
  if (!target) throw CheckFailed("button not found in the box: " + button);
  // Posted: the box may end its modal loop and the program go on at once.
  ::PostMessageW(target, BM_CLICK, 0, 0);
}

void Driver::Screenshot(const std::string& file) {
  const int width = ::GetSystemMetrics(SM_CXVIRTUALSCREEN), height = ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
  ScreenDc screen;
  UniqueDc memory(::CreateCompatibleDC(screen.get()));
  UniqueBitmap bitmap(::CreateCompatibleBitmap(screen.get(), width, height));
  if (!memory || !bitmap) throw CheckFailed("cannot capture the screen");
  {
    SelectGuard use_bitmap(memory.get(), bitmap.get());
    ::BitBlt(memory.get(), 0, 0, width, height, screen.get(), ::GetSystemMetrics(SM_XVIRTUALSCREEN),
             ::GetSystemMetrics(SM_YVIRTUALSCREEN), SRCCOPY);
  }
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  const DWORD row = static_cast<DWORD>((width * 3 + 3) & ~3);
  std::vector<char> pixels(static_cast<size_t>(row) * static_cast<size_t>(height));
  ::GetDIBits(memory.get(), bitmap.get(), 0, static_cast<UINT>(height), pixels.data(),
              reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
  BITMAPFILEHEADER file_header{};
  file_header.bfType = 0x4D42;
  file_header.bfOffBits = sizeof file_header + sizeof header;
  file_header.bfSize = file_header.bfOffBits + static_cast<DWORD>(pixels.size());
  std::ofstream out(Wide(file).c_str(), std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file_header), sizeof file_header);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
  if (!out) throw CheckFailed("cannot write " + file);
}

void Driver::Start(const std::vector<std::string>& args) {
  std::wstring command_line;
  for (size_t i = 1; i < args.size(); ++i) {
    // Quoted by the Windows command-line rules.
    std::wstring arg = Wide(args[i]), quoted = L"\"";
    size_t slashes = 0;
    for (wchar_t c : arg) {
      if (c == L'\\') {
        ++slashes;
        continue;
      }
      quoted.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
      slashes = 0;
      quoted += c;
    }
    quoted.append(slashes * 2, L'\\');
    command_line += (i > 1 ? L" " : L"") + quoted + L"\"";
  }
  StartCommandLine(std::move(command_line));
}

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The value NAME of the user's Run key; nullopt when there is none.
std::optional<std::wstring> ReadRunValue(const std::string& name) {
  wchar_t text[2048];
  DWORD size = sizeof text;
  if (::RegGetValueW(HKEY_CURRENT_USER, kRunKey, Wide(name).c_str(), RRF_RT_REG_SZ, nullptr, text, &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  return std::wstring(text);
}

void Driver::StartCommandLine(std::wstring command_line) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started))
    throw CheckFailed("cannot start " + Utf8(command_line) + " (error " + std::to_string(::GetLastError()) + ")");
  UniqueKernelHandle thread(started.hThread);
  process_ = UniqueKernelHandle(started.hProcess);
}

void Driver::Run(const std::vector<std::string>& args) {
  const std::string& command = args[0];
  if (command == "start") {
    Need(args, 2);
    Start(args);
  } else if (command == "set-run-value") {
    Need(args, 3);
    const std::wstring text = Wide(args[2]);
    if (::RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, Wide(args[1]).c_str(), REG_SZ, text.c_str(),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) != ERROR_SUCCESS)
      throw CheckFailed("cannot write the Run value " + args[1]);
  } else if (command == "expect-run-value") {
    Need(args, 3);
    const std::optional<std::wstring> value = ReadRunValue(args[1]);
    Print("  run value " + (value ? Shown(*value) : std::string("(none)")));
    if (args[2] == "-" ? value.has_value() : value != Wide(args[2]))
      throw CheckFailed("the Run value " + args[1] + " is not as expected");
  } else if (command == "start-run-value") {
    Need(args, 2);
    const std::optional<std::wstring> value = ReadRunValue(args[1]);
    if (!value) throw CheckFailed("no Run value " + args[1]);
    Print("  starting " + Shown(*value));
    StartCommandLine(*value);
  } else if (command == "wait-exit") {
    Need(args, 2);
    if (!process_) throw ScriptError("wait-exit without start");
    if (::WaitForSingleObject(process_.get(), static_cast<DWORD>(Number(args[1]))) != WAIT_OBJECT_0)
      throw CheckFailed("the program did not end in time");
    DWORD code = 0;
    ::GetExitCodeProcess(process_.get(), &code);
    Print("  exit code " + std::to_string(code));
    if (args.size() > 2 && static_cast<int>(code) != Number(args[2]))
      throw CheckFailed("exit code " + std::to_string(code) + ", expected " + args[2]);
  } else if (command == "window") {
    Need(args, 4);
    const std::wstring class_name = Wide(args[1]), title = Wide(args[2]);
    if (!WaitFor(Number(args[3]), [&] { return (window_ = FindTopLevel(class_name, title)) != nullptr; }))
      throw CheckFailed("no window " + args[1] + " " + args[2]);
    Print("  window " + Shown(TextOf(window_)));
  } else if (command == "hidden-window") {
    Need(args, 4);
    const std::wstring class_name = Wide(args[1]), title = Wide(args[2]);
    if (!WaitFor(Number(args[3]), [&] { return (window_ = FindTopLevel(class_name, title, true)) != nullptr; }))
      throw CheckFailed("no window " + args[1] + " " + args[2]);
    if (::IsWindowVisible(window_)) throw CheckFailed("the window is visible");
    Print("  hidden window " + Shown(TextOf(window_)));
  } else if (command == "list") {
    List();
  } else if (command == "expect-text" || command == "expect-contains" || command == "expect-not-contains") {
    Need(args, 3);
    const std::wstring text = TextOf(Control(args[1])), wanted = Wide(args[2]);
    const bool contains = text.find(wanted) != std::wstring::npos;
    const bool ok = command == "expect-text" ? text == wanted : contains == (command == "expect-contains");
    if (!ok) throw CheckFailed(args[1] + " has " + Shown(text) + ", expected " + Shown(wanted));
  } else if (command == "wait-text") {
    Need(args, 4);
    const std::wstring wanted = Wide(args[2]);
    HWND control = Control(args[1]);
    if (!WaitFor(Number(args[3]), [&] { return TextOf(control) == wanted; }))
      throw CheckFailed(args[1] + " has " + Shown(TextOf(control)) + ", expected " + Shown(wanted));
  } else if (command == "expect-visible") {
    Need(args, 3);
    const bool visible = ::IsWindowVisible(Control(args[1])) != FALSE;
    if (visible != (args[2] == "yes")) throw CheckFailed(args[1] + (visible ? " is visible" : " is hidden"));
  } else if (command == "expect-progress") {
    Need(args, 4);
    HWND bar = Control(args[1]);
    DWORD_PTR position = 0, high = 0;
    ::SendMessageTimeoutW(bar, PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 5000, &position);
    ::SendMessageTimeoutW(bar, PBM_GETRANGE, FALSE, 0, SMTO_ABORTIFHUNG, 5000, &high);
    if (static_cast<int>(position) != Number(args[2]) || static_cast<int>(high) != Number(args[3]))
      throw CheckFailed(args[1] + " at " + std::to_string(static_cast<int>(position)) + " of " +
                        std::to_string(static_cast<int>(high)));
  } else if (command == "expect-title") {
    Need(args, 2);
    const std::wstring title = TextOf(Current());
    if (title != Wide(args[1])) throw CheckFailed("title " + Shown(title) + ", expected " + Shown(Wide(args[1])));
  } else if (command == "expect-size") {
    Need(args, 3);
    RECT r;
    ::GetWindowRect(Current(), &r);
    if (r.right - r.left != Number(args[1]) || r.bottom - r.top != Number(args[2]))
      throw CheckFailed("size " + std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top));
  } else if (command == "set-text") {
    Need(args, 3);
    const std::wstring text = Wide(args[2]);
    DWORD_PTR ignored;
    ::SendMessageTimeoutW(Control(args[1]), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG,
                          5000, &ignored);
  } else if (command == "click") {
    Need(args, 2);
    ::PostMessageW(Control(args[1]), BM_CLICK, 0, 0);
  } else if (command == "dblclick") {
    Need(args, 2);
    DoubleClick(Control(args[1]));
  } else if (command == "box") {
    Need(args, 2);
    const std::wstring title = args.size() > 2 ? Wide(args[2]) : L"*";
    if (!WaitFor(Number(args[1]), [&] { return (box_ = FindTopLevel(L"#32770", title)) != nullptr; }))
      throw CheckFailed("no message box");
    HWND text = ::GetDlgItem(box_, 0xFFFF);
    Print("  box " + Shown(TextOf(box_)) + ": " + Shown(text ? TextOf(text) : L""));
  } else if (command == "no-box") {
    Need(args, 2);
    if (WaitFor(Number(args[1]), [&] { return FindTopLevel(L"#32770", L"*") != nullptr; }))
      throw CheckFailed("a message box appeared");
  } else if (command == "expect-box-text" || command == "expect-box-contains") {
    Need(args, 2);
    HWND text = ::GetDlgItem(CurrentBox(), 0xFFFF);
    const std::wstring shown = text ? TextOf(text) : L"", wanted = Wide(args[1]);
    const bool ok = command == "expect-box-text" ? shown == wanted : shown.find(wanted) != std::wstring::npos;
    if (!ok) throw CheckFailed("box text " + Shown(shown) + ", expected " + Shown(wanted));
  } else if (command == "expect-box-button") {
    Need(args, 2);
    bool found = false;
    for (HWND c : Descendants(CurrentBox()))
      found = found || (ClassOf(c) == L"Button" && ::IsWindowVisible(c) && TextOf(c) == Wide(args[1]));
    if (!found) throw CheckFailed("the box has no button " + args[1]);
  } else if (command == "press") {
    Need(args, 2);
    Press(args[1]);
  } else if (command == "box-gone" || command == "gone") {
    Need(args, 2);
    HWND target = command == "gone" ? window_ : box_;
    if (!WaitFor(Number(args[1]), [&] { return !target || !::IsWindow(target); }))
      throw CheckFailed(command == "gone" ? "the window is still there" : "the box is still there");
  } else if (command == "close") {
    ::PostMessageW(Current(), WM_CLOSE, 0, 0);
  } else if (command == "screenshot") {
    Need(args, 2);
    Screenshot(args[1]);
  } else if (command == "sleep") {
    Need(args, 2);
    ::Sleep(static_cast<DWORD>(Number(args[1])));
  } else if (command == "echo") {
    std::string text;
    for (size_t i = 1; i < args.size(); ++i) text += (i > 1 ? " " : "") + args[i];
    Print("  " + text);
  } else {
    throw ScriptError("unknown command " + command);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: ui_driver SCRIPT [--log FILE]\n");
    return 2;
  }
  if (argc >= 4 && std::wstring(argv[2]) == L"--log") g_log = ::_wfopen(argv[3], L"wb");
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    Print("cannot read the script " + Utf8(argv[1]));
    return 2;
  }
  Driver driver;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    try {
      std::vector<std::string> args = Split(line);
      if (args.empty() || args[0][0] == '#') continue;
      Print(std::to_string(number) + ": " + line);
      driver.Run(args);
    } catch (const CheckFailed& failure) {
      Print("FAILED at line " + std::to_string(number) + ": " + failure.what());
      return 1;
    } catch (const std::exception& error) {
      Print("SCRIPT ERROR at line " + std::to_string(number) + ": " + error.what());
      return 2;
    }
  }
  Print("PASSED");
  return 0;
}
