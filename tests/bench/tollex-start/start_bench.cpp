// Cold start to the first painted window: starts each program, waits until
// it shows a visible top-level window and has gone idle after painting it
// (WaitForInputIdle), and ends it. The two programs alternate, ROUNDS times
// each, taking turns at going first; the medians are compared against the
// goal Tollex <= 1.3 x minimal.
//   start_bench TOLLEX.exe MINIMAL.exe [ROUNDS]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Search {
  DWORD process;
  bool found;
};

BOOL CALLBACK FindVisible(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner == search->process && ::IsWindowVisible(window)) {
    search->found = true;
    return FALSE;
  }
  return TRUE;
}

// Milliseconds to the first painted window, or a negative value on failure.
double StartOnce(const std::wstring& program) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  std::wstring command = L"\"" + program + L"\"";
  const auto begin = std::chrono::steady_clock::now();
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
    return -1;
  double elapsed = -2;
  for (int i = 0; i < 2000; ++i) {
    Search search{info.dwProcessId, false};
    ::EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&search));
    if (search.found) {
      ::WaitForInputIdle(info.hProcess, 10000);
      elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
      break;
    }
    ::Sleep(1);
  }
  ::TerminateProcess(info.hProcess, 0);
  ::WaitForSingleObject(info.hProcess, 10000);
  ::CloseHandle(info.hThread);
  ::CloseHandle(info.hProcess);
  ::Sleep(200);  // the single-instance mapping goes with the process
  return elapsed;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::wstring Wide(const char* text) {
  std::wstring out(static_cast<std::size_t>(::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0)), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), static_cast<int>(out.size()));
  out.resize(out.size() - 1);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: start_bench TOLLEX.exe MINIMAL.exe [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 15;
  const std::wstring tollex = Wide(argv[1]), minimal = Wide(argv[2]);
  StartOnce(minimal);  // warms the prefix's own start-up, for both
  std::vector<double> tollex_ms, minimal_ms;
  for (int i = 0; i < rounds; ++i) {
    // The two take turns at going first, so that neither gains from
    // what the other's start left warm.
    double m = 0, t = 0;
    if (i % 2 == 0) {
      m = StartOnce(minimal);
      t = StartOnce(tollex);
    } else {
      t = StartOnce(tollex);
      m = StartOnce(minimal);
    }
    if (m < 0 || t < 0) {
      std::printf("round %d: a program did not show its window (minimal %.0f, Tollex %.0f)\n", i + 1, m, t);
      return 1;
    }
    minimal_ms.push_back(m);
    tollex_ms.push_back(t);
    std::printf("round %d: minimal %.1f ms, Tollex %.1f ms\n", i + 1, m, t);
  }
  const double ratio = Median(tollex_ms) / Median(minimal_ms);
  std::printf("median: minimal %.1f ms, Tollex %.1f ms, ratio %.2f (goal <= 1.30): %s\n", Median(minimal_ms),
              Median(tollex_ms), ratio, ratio <= 1.3 ? "met" : "NOT met");
  return ratio <= 1.3 ? 0 : 1;
}
