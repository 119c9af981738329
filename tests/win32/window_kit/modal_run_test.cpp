// The modal run of a window: the owner gets back the state it had
// and the window that was active gets the activation back, so modal windows
// nest as the system's own dialogs do; Tab reaches a group of option buttons
// once and the arrow keys choose within it.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "ui/win32/modal_run.h"
#include "ui/win32/window_class.h"

namespace morvalen::ui::win32 {
namespace {

constexpr UINT kEndRun = WM_APP + 7;
constexpr int kEdit = 10, kOptionA = 21, kOptionB = 22, kOptionC = 23, kButton = 30;

bool g_done = false;
bool g_owner_enabled_in_run = false;  // the owner's state when the run ended
std::vector<int> g_clicked;           // option buttons reported as clicked, in order

// A plain window: its first child takes the focus when it is activated, as the
// card-reader window's hidden box does; clicks are recorded; kEndRun ends the
// modal run.
LRESULT CALLBACK TestProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ACTIVATE:
      if (LOWORD(wparam) != WA_INACTIVE) {
        if (HWND first = ::GetWindow(window, GW_CHILD)) ::SetFocus(first);
      }
      return 0;
    case WM_COMMAND:
      if (HIWORD(wparam) == BN_CLICKED) g_clicked.push_back(LOWORD(wparam));
      return 0;
    case kEndRun:
      g_done = true;
      g_owner_enabled_in_run = ::IsWindowEnabled(::GetWindow(window, GW_OWNER)) != FALSE;
      return 0;
    default:
      return ::DefWindowProcW(window, message, wparam, lparam);
  }
}

constexpr wchar_t kClass[] = L"vardo2.ModalRunTest";

HWND TopLevel(const wchar_t* title, HWND owner = nullptr) {
  RegisterWindowClass(::GetModuleHandleW(nullptr), {.name = kClass, .procedure = TestProcedure});
  DWORD style = owner ? (WS_POPUP | WS_CAPTION | WS_SYSMENU) : WS_OVERLAPPEDWINDOW;
  return ::CreateWindowExW(0, kClass, title, style, 100, 100, 320, 200, owner, nullptr, ::GetModuleHandleW(nullptr),
                           nullptr);
}

// Runs `window` modally over `owner` until the messages queued before have
// been handled.
void RunQueued(HWND window, HWND owner) {
  g_done = false;
  ::PostMessageW(window, kEndRun, 0, 0);
  RunModal(window, owner, g_done);
}

void Pump() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

class ModalRunTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (HWND w : windows_)
      if (::IsWindow(w)) ::DestroyWindow(w);
    Pump();
  }
  HWND Keep(HWND w) {
    windows_.push_back(w);
    return w;
  }
  std::vector<HWND> windows_;
};

// The receipt question closing while the card-reader window is open must
// leave the main window disabled and give the reader back its activation and
// its box the keyboard focus, or the next swipe goes nowhere.
TEST_F(ModalRunTest, TheOwnerGetsBackItsStateAndTheActiveWindowItsActivation) {
  HWND main = Keep(TopLevel(L"main"));
  ASSERT_NE(main, nullptr);
  ::ShowWindow(main, SW_SHOW);
  ::SetForegroundWindow(main);
  Pump();

  // The card reader is open over the main window, as RunModal leaves it.
  HWND reader = Keep(TopLevel(L"reader", main));
  HWND box = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, reader,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEdit)), ::GetModuleHandleW(nullptr),
                               nullptr);
  ::EnableWindow(main, FALSE);
  ::ShowWindow(reader, SW_SHOW);
  ::SetForegroundWindow(reader);
  Pump();
  ASSERT_EQ(::GetActiveWindow(), reader);
  ASSERT_EQ(::GetFocus(), box);

  HWND prompt = Keep(TopLevel(L"prompt", main));
  RunQueued(prompt, main);
  ::DestroyWindow(prompt);
  Pump();
  EXPECT_FALSE(::IsWindowEnabled(main)) << "the main window was enabled under the open card reader";
  EXPECT_EQ(::GetActiveWindow(), reader);
  EXPECT_EQ(::GetFocus(), box) << "the reader's box lost the keyboard focus";

  // Once the reader has closed, the main window is enabled and active again.
  ::EnableWindow(main, TRUE);
  ::DestroyWindow(reader);
  ::SetForegroundWindow(main);
  Pump();
  HWND second = Keep(TopLevel(L"second prompt", main));
  RunQueued(second, main);
  EXPECT_FALSE(g_owner_enabled_in_run) << "the owner is disabled while the modal window runs";
  ::DestroyWindow(second);
  Pump();
  EXPECT_TRUE(::IsWindowEnabled(main));
  EXPECT_EQ(::GetActiveWindow(), main);
}

// One Tab stop for the group, landing on the chosen option; the arrow keys
// move within the group and choose, as the system's dialogs do.
TEST_F(ModalRunTest, TabReachesAnOptionGroupOnceAndTheArrowKeysChooseInIt) {
  HWND window = Keep(TopLevel(L"options"));
  ASSERT_NE(window, nullptr);
  auto child = [&](const wchar_t* kind, DWORD style, int id, int x) {
    return ::CreateWindowExW(0, kind, L"", WS_CHILD | WS_VISIBLE | style, x, 10, 40, 20, window,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
  };
  child(L"BUTTON", WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, kOptionA, 10);
  child(L"BUTTON", BS_AUTORADIOBUTTON, kOptionB, 60);
  child(L"BUTTON", BS_AUTORADIOBUTTON, kOptionC, 110);
  HWND button = child(L"BUTTON", WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, kButton, 160);
  ::CheckRadioButton(window, kOptionA, kOptionC, kOptionB);
  ::ShowWindow(window, SW_SHOW);
  ::SetForegroundWindow(window);
  Pump();
  ::SetFocus(button);
  g_clicked.clear();

  auto press = [&](WPARAM key) {
    HWND focus = ::GetFocus();
    ::PostMessageW(focus, WM_KEYDOWN, key, 1);
    ::PostMessageW(focus, WM_KEYUP, key, 0xC0000001);
    RunQueued(window, nullptr);
    return ::GetDlgCtrlID(::GetFocus());
  };
  auto checked = [&] {
    for (int id : {kOptionA, kOptionB, kOptionC})
      if (::IsDlgButtonChecked(window, id) == BST_CHECKED) return id;
    return 0;
  };
  struct Step {
    const char* name;
    WPARAM key;
    int focus, checked;
  };
  const Step steps[] = {
      {"Tab into the group lands on the chosen option", VK_TAB, kOptionB, kOptionB},
      {"Right chooses the next option", VK_RIGHT, kOptionC, kOptionC},
      {"Down wraps round to the first", VK_DOWN, kOptionA, kOptionA},
      {"Left goes back round to the last", VK_LEFT, kOptionC, kOptionC},
      {"Tab leaves the group", VK_TAB, kButton, kOptionC},
      {"Tab comes back to the chosen option", VK_TAB, kOptionC, kOptionC},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(press(s.key), s.focus) << s.name;
    EXPECT_EQ(checked(), s.checked) << s.name;
  }
  EXPECT_EQ(g_clicked, (std::vector<int>{kOptionC, kOptionA, kOptionC})) << "each choice is reported as a click";
}

}  // namespace
}  // namespace morvalen::ui::win32
