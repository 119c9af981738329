// A small UI driver for vardo2's windows under Wine: finds a window by class,
// reads and sets control texts, clicks, types characters, picks list lines,
// reads and answers message boxes, and prints window rectangles for
// screenshots. Texts are UTF-8 on the command line and in the output.
//
//   vardo2_driver wait CLASS [ms]          exit 0 once a visible window of CLASS exists
//   vardo2_driver gone CLASS [ms]          exit 0 once no such window exists
//   vardo2_driver text CLASS ID            print the control's text
//   vardo2_driver set CLASS ID TEXT        set the control's text
//   vardo2_driver click CLASS ID           post a click to the button
//   vardo2_driver keys CLASS ID TEXT       post each character (\r for Enter) to the control
//   vardo2_driver pick CLASS ID INDEX      select a list line as the operator would
//   vardo2_driver lines CLASS ID           print list box or combo box lines, one a line
//   vardo2_driver enabled CLASS ID         print 1 or 0
//   vardo2_driver message [ms]             wait for a message box; print its title and text
//   vardo2_driver answer                   press the message box's OK button
//   vardo2_driver rect CLASS               print WxH+X+Y of the window's client area
//   vardo2_driver close CLASS | minimize CLASS | traydbl CLASS | visible CLASS
//   vardo2_driver count CLASS              print how many top-level windows have CLASS
//   vardo2_driver focus CLASS ID           put the keyboard focus on the control
//   vardo2_driver tab CLASS                press Tab where the focus is; print the identifier
//                                          of the control that has the focus afterwards
//   vardo2_driver key CLASS KEY            the same with KEY: tab, left, right, up or down
//   vardo2_driver class CLASS ID           print the control's window class
//   vardo2_driver checked CLASS ID         print 1 when the option button is chosen, else 0
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

std::wstring Wide(const char* utf8) {
  int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, out.data(), n);
  out.resize(static_cast<size_t>(n > 0 ? n - 1 : 0));
  return out;
}

std::string Utf8(const std::wstring& wide) {
  int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

void Print(const std::wstring& text) {
  std::string utf8 = Utf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fputc('\n', stdout);
}

HWND Find(const wchar_t* window_class) { return ::FindWindowW(window_class, nullptr); }

HWND WaitFor(const wchar_t* window_class, DWORD ms, bool visible) {
  DWORD start = ::GetTickCount();
  do {
    HWND w = Find(window_class);
    if (w && (!visible || ::IsWindowVisible(w))) return w;
    ::Sleep(50);
  } while (::GetTickCount() - start < ms);
  return nullptr;
}

HWND Control(const wchar_t* window_class, int id) {
  HWND w = WaitFor(window_class, 5000, false);
  return w ? ::GetDlgItem(w, id) : nullptr;
}

std::wstring Text(HWND w) {
  wchar_t buffer[4096] = {0};
  ::SendMessageW(w, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer));
  return buffer;
}

// A message box of another program: a dialog of class #32770.
HWND FindMessageBox(DWORD ms) { return WaitFor(L"#32770", ms, true); }

// The control that has the keyboard focus in the thread of `window`.
HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return ::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
}

int Usage() {
  std::fputs("usage: vardo2_driver COMMAND ... (see the source)\n", stderr);
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** wargv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(Utf8(wargv[i]));
  if (args.size() < 2) return Usage();
  const std::string& command = args[1];
  std::wstring cls = args.size() > 2 ? Wide(args[2].c_str()) : L"";
  auto arg_int = [&](size_t i, int fallback) { return args.size() > i ? std::atoi(args[i].c_str()) : fallback; };

  if (command == "wait") return WaitFor(cls.c_str(), static_cast<DWORD>(arg_int(3, 10000)), true) ? 0 : 1;
  if (command == "gone") {
    DWORD start = ::GetTickCount();
    while (Find(cls.c_str())) {
      if (::GetTickCount() - start > static_cast<DWORD>(arg_int(3, 10000))) return 1;
      ::Sleep(50);
    }
    return 0;
  }
  if (command == "count") {
    int n = 0;
    for (HWND w = nullptr; (w = ::FindWindowExW(nullptr, w, cls.c_str(), nullptr)) != nullptr;) ++n;
    std::printf("%d\n", n);
    return 0;
  }
  if (command == "message") {
    HWND box = FindMessageBox(static_cast<DWORD>(arg_int(2, 10000)));
    if (!box) return 1;
    Print(Text(box));
    Print(Text(::GetDlgItem(box, 0xFFFF)));
    return 0;
  }
  if (command == "answer") {
    HWND box = FindMessageBox(3000);
    if (!box) return 1;
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(box, IDOK)));
    return 0;
  }
  if (command == "tab" || command == "key") {
    HWND w = Find(cls.c_str());
    HWND focus = w ? FocusOf(w) : nullptr;
    if (!focus) return 1;
    const std::string name = command == "tab" ? "tab" : args.size() > 3 ? args[3] : "";
    const WPARAM key = name == "tab"     ? VK_TAB
                       : name == "left"  ? VK_LEFT
                       : name == "right" ? VK_RIGHT
                       : name == "up"    ? VK_UP
                       : name == "down"  ? VK_DOWN
                                         : 0;
    if (key == 0) return Usage();
    ::PostMessageW(focus, WM_KEYDOWN, key, 1);
    ::PostMessageW(focus, WM_KEYUP, key, 0xC0000001);
    ::Sleep(300);
    std::printf("%d\n", ::GetDlgCtrlID(FocusOf(w)));
    return 0;
  }
  if (command == "rect" || command == "close" || command == "minimize" || command == "traydbl" ||
      command == "visible") {
    HWND w = Find(cls.c_str());
    if (!w) return 1;
    if (command == "rect") {
      // The client area: without a window manager the frame is not drawn.
      RECT r;
      ::GetClientRect(w, &r);
      POINT origin{0, 0};
      ::ClientToScreen(w, &origin);
      std::printf("%ldx%ld+%ld+%ld\n", r.right, r.bottom, origin.x, origin.y);
    } else if (command == "close") {
      ::PostMessageW(w, WM_CLOSE, 0, 0);
    } else if (command == "minimize") {
      ::PostMessageW(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else if (command == "traydbl") {
      // Sent, not posted: the queue treats a posted mouse message as pointer
      // movement and may rewrite its parameters.
      ::SendMessageW(w, WM_MOUSEMOVE, 0, WM_LBUTTONDBLCLK);
    } else {
      std::printf("%d\n", ::IsWindowVisible(w) ? 1 : 0);
    }
    return 0;
  }
  if (args.size() < 4) return Usage();
  HWND c = Control(cls.c_str(), std::atoi(args[3].c_str()));
  if (!c) {
    std::fprintf(stderr, "no control %s in %s\n", args[3].c_str(), args[2].c_str());
    return 1;
  }
  if (command == "text") {
    Print(Text(c));
  } else if (command == "set") {
    std::wstring value = args.size() > 4 ? Wide(args[4].c_str()) : L"";
    ::SendMessageW(c, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str()));
  } else if (command == "click") {
    ::PostMessageW(c, BM_CLICK, 0, 0);
  } else if (command == "focus") {
    // Focus belongs to the window's thread: join its input state for the call.
    const DWORD mine = ::GetCurrentThreadId(), theirs = ::GetWindowThreadProcessId(c, nullptr);
    ::AttachThreadInput(mine, theirs, TRUE);
    ::SetFocus(c);
    ::AttachThreadInput(mine, theirs, FALSE);
  } else if (command == "keys") {
    std::wstring keys = args.size() > 4 ? Wide(args[4].c_str()) : L"";
    for (size_t i = 0; i < keys.size(); ++i) {
      wchar_t key = keys[i];
      if (key == L'\\' && i + 1 < keys.size() && keys[i + 1] == L'r') {
        key = L'\r';
        ++i;
      }
      ::PostMessageW(c, WM_CHAR, key, 1);
    }
  } else if (command == "pick") {
    int index = arg_int(4, 0);
    ::SendMessageW(c, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::PostMessageW(::GetParent(c), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(c), CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(c));
  } else if (command == "lines") {
    wchar_t kind[64] = {0};
    ::GetClassNameW(c, kind, 64);
    bool combo = _wcsicmp(kind, L"ComboBox") == 0;
    LRESULT n = ::SendMessageW(c, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      wchar_t line[1024] = {0};
      ::SendMessageW(c, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
      Print(line);
    }
  } else if (command == "enabled") {
    std::printf("%d\n", ::IsWindowEnabled(c) ? 1 : 0);
  } else if (command == "checked") {
    std::printf("%d\n", ::SendMessageW(c, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0);
  } else if (command == "class") {
    wchar_t kind[256] = {0};
    ::GetClassNameW(c, kind, 256);
    Print(kind);
  } else {
    return Usage();
  }
  return 0;
}
