#include "platform/win32/crash_handler.h"

#include <windows.h>
#include <dbghelp.h>

#include <atomic>
#include <mutex>

#include "platform/crash_trace.h"
#include "platform/win32/unique_resource.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_file_system.h"

namespace morvalen::platform::win32 {
namespace {

// The dump and the line are written by a thread of their own: the crashed
// thread may have no stack left (a stack overflow), and a lock the crashed
// code held must not keep the process alive. After this long it ends anyway.
constexpr DWORD kTraceTimeoutMs = 30000;

struct HandlerState {
  std::string dump_folder;
  std::string program;
  std::mutex writer_mutex;
  CrashLineWriter writer;
  std::atomic<bool> crashed{false};
};

HandlerState& State() {
  static HandlerState* state = new HandlerState;  // never destroyed: a crash may come during exit
  return *state;
}

struct Crash {
  EXCEPTION_POINTERS* pointers;
  DWORD thread_id;
};

CrashFacts WhereItStruck(const EXCEPTION_RECORD& record) {
  CrashFacts facts;
  facts.code = record.ExceptionCode;
  const auto address = reinterpret_cast<std::uintptr_t>(record.ExceptionAddress);
  facts.offset = address;
  HMODULE module = nullptr;
  if (::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCWSTR>(record.ExceptionAddress), &module)) {
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(module, path, MAX_PATH);
    std::wstring_view name(path, length);
    name.remove_prefix(name.find_last_of(L'\\') + 1);
    facts.module = WideToAnsi(name);
    facts.offset = address - reinterpret_cast<std::uintptr_t>(module);
  }
  return facts;
}

using MiniDumpWriteDumpFunction = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE,
                                                PMINIDUMP_EXCEPTION_INFORMATION, PMINIDUMP_USER_STREAM_INFORMATION,
                                                PMINIDUMP_CALLBACK_INFORMATION);

// The dump file at `path`; false when none could be written (a partial
// file is removed). The library comes from the system folder only.
bool WriteDump(const std::string& path, const Crash& crash) {
  // Loaded for the rest of the process's short life: unloading a library
  // while other threads stand wherever the crash caught them can wait for ever.
  HMODULE library = ::LoadLibraryExW(L"dbghelp.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!library) return false;
  auto write = reinterpret_cast<MiniDumpWriteDumpFunction>(
      reinterpret_cast<void*>(::GetProcAddress(library, "MiniDumpWriteDump")));
  if (!write) return false;
  // The symbol handler set up without reading the modules' symbols: the
  // dump then needs no symbol reading of its own, which some systems cannot
  // do for a process in this state.
  using SymInitializeFunction = BOOL(WINAPI*)(HANDLE, PCWSTR, BOOL);
  if (auto initialize = reinterpret_cast<SymInitializeFunction>(
          reinterpret_cast<void*>(::GetProcAddress(library, "SymInitializeW"))))
    initialize(::GetCurrentProcess(), nullptr, FALSE);
  const std::wstring wide = AnsiToWide(path);
  bool written = false;
  {
    UniqueFileHandle file(::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    MINIDUMP_EXCEPTION_INFORMATION exception{crash.thread_id, crash.pointers, FALSE};
    written = write(::GetCurrentProcess(), ::GetCurrentProcessId(), file.get(),
                    MiniDumpNormal, &exception, nullptr,
                    nullptr) != FALSE;
  }
  if (!written) ::DeleteFileW(wide.c_str());
  return written;
}

DWORD WINAPI LeaveTrace(void* parameter) {
  const Crash& crash = *static_cast<const Crash*>(parameter);
  HandlerState& state = State();
  CrashFacts facts = WhereItStruck(*crash.pointers->ExceptionRecord);
  Win32FileSystem files;
  Win32Clock clock;
  const std::string name = CrashDumpName(state.program, clock.LocalNow(), ::GetCurrentProcessId());
  if (files.CreateDirectories(state.dump_folder) && WriteDump(state.dump_folder + name, crash)) {
    facts.dump = name;
    PruneCrashDumps(files, state.dump_folder, state.program, kKeptCrashDumps);
  }
  std::lock_guard lock(state.writer_mutex);
  if (state.writer) state.writer(CrashMessage(facts));
  return 0;
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* pointers) {
  const DWORD code = pointers->ExceptionRecord->ExceptionCode;
  // A crash while the trace is being written ends the process at once.
  if (State().crashed.exchange(true)) ::TerminateProcess(::GetCurrentProcess(), code);
  Crash crash{pointers, ::GetCurrentThreadId()};
  UniqueKernelHandle thread(::CreateThread(nullptr, 0, LeaveTrace, &crash, 0, nullptr));
  if (thread) ::WaitForSingleObject(thread.get(), kTraceTimeoutMs);
  ::TerminateProcess(::GetCurrentProcess(), code);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void InstallCrashHandler(std::string dump_folder, std::string program) {
  HandlerState& state = State();
  state.dump_folder = std::move(dump_folder);
  state.program = std::move(program);
  ::SetErrorMode(::GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  ::SetUnhandledExceptionFilter(OnUnhandledException);
}

CrashLineScope::CrashLineScope(CrashLineWriter writer) {
  HandlerState& state = State();
  std::lock_guard lock(state.writer_mutex);
  state.writer = std::move(writer);
}

CrashLineScope::~CrashLineScope() {
  HandlerState& state = State();
  std::lock_guard lock(state.writer_mutex);
  state.writer = nullptr;
}

}  // namespace morvalen::platform::win32
