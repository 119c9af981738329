/*
 * Implements FileSystem on the wide-character Win32 calls: each ANSI path is converted with
 * AnsiToWide at the call, and names from directory listings are converted back. Files are opened
 * with all three share modes, so other processes may keep reading, writing or deleting them.
 * Writes go through WriteAll, which loops in bounded chunks. WriteFileBeside makes a flushed
 * temporary file for a following RenameFile. Failed RemoveFile and RenameFile calls keep the
 * thread's error so that LastFailureKind can classify it, and locks are named after the full path.
 */
#include "platform/win32/win32_file_system.h"

#include <windows.h>

#include <atomic>

#include "platform/win32/file_time.h"
#include "platform/win32/win32_file_lock.h"
#include "platform/win32/unique_resource.h"
#include "platform/win32/wide_text.h"
#include "platform/wildcard.h"

namespace morvalen::platform {
using win32::AnsiToWide;

namespace {

DWORD Attributes(std::string_view path) { return ::GetFileAttributesW(AnsiToWide(path).c_str()); }

// disposition chooses the behaviour: OPEN_EXISTING fails on a missing file, CREATE_ALWAYS creates
// or truncates it, and OPEN_ALWAYS creates it when missing.
win32::UniqueFileHandle Open(std::string_view path, DWORD access, DWORD disposition) {
  return win32::UniqueFileHandle(::CreateFileW(AnsiToWide(path).c_str(), access,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                               nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Writes in chunks of at most 1 GiB so each count fits a DWORD; 2.5 GiB goes out as 1 GiB, 1 GiB
// and 0.5 GiB. A write that reports 0 bytes counts as failure so the loop cannot spin, and empty
// input returns true without a call.
bool WriteAll(HANDLE file, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

class Win32OutputFile final : public OutputFile {
 public:
  explicit Win32OutputFile(win32::UniqueFileHandle file) : file_(std::move(file)) {}
  bool Write(std::string_view bytes) override { return WriteAll(file_.get(), bytes); }

 private:
  win32::UniqueFileHandle file_;
};

}  // namespace

bool Win32FileSystem::FileExists(std::string_view path) const {
  DWORD a = Attributes(path);
  // INVALID_FILE_ATTRIBUTES stands for both a missing and an unreadable path, so each of them
  // gives false.
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32FileSystem::DirectoryExists(std::string_view path) const {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::uint64_t> Win32FileSystem::FileSize(std::string_view path) const {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(AnsiToWide(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  // Folders give nullopt. The size joins the two 32-bit halves: a high part of 1 and a low part of
  // 5 make 4294967301.
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return std::nullopt;
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::optional<FileTime> Win32FileSystem::LastWriteTime(std::string_view path) const {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(AnsiToWide(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  // There is no folder check here, so folders return their time as well.
  return win32::FromFileTime(data.ftLastWriteTime);
}

bool Win32FileSystem::SetLastWriteTime(std::string_view path, FileTime time) {
  auto file = Open(path, FILE_WRITE_ATTRIBUTES, OPEN_EXISTING);
  if (!file) return false;
  FILETIME ft = win32::ToFileTime(time);
  // The null pointers leave the creation and access times unchanged; FILE_WRITE_ATTRIBUTES is the
  // only access SetFileTime needs.
  return ::SetFileTime(file.get(), nullptr, nullptr, &ft) != 0;
}

std::optional<std::string> Win32FileSystem::ReadFile(std::string_view path) const {
  auto file = Open(path, GENERIC_READ, OPEN_EXISTING);
  if (!file) return std::nullopt;
  std::string data;
  char buffer[65536];
  DWORD got = 0;
  for (;;) {
    // A read error must not pass for the end of the file: the caller would
    // take a part for the whole.
    if (!::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) return std::nullopt;
    // On this synchronous handle, a successful read of 0 bytes is the end of the file.
    if (got == 0) return data;
    data.append(buffer, got);
  }
}

std::optional<std::string> Win32FileSystem::ReadFileRange(std::string_view path, std::uint64_t offset,
                                                          std::size_t length) const {
  auto file = Open(path, GENERIC_READ, OPEN_EXISTING);
  // Only disk files are read, since devices and pipes have no size or offsets to read at.
  if (!file || ::GetFileType(file.get()) != FILE_TYPE_DISK) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(file.get(), &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return std::nullopt;
  const std::uint64_t size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  // The length is clipped to the bytes left in the file, and an offset at or past the end gives an
  // empty string rather than nullopt. Example: size 100, offset 90, length 50 gives 10 bytes.
  std::string bytes(offset < size ? static_cast<size_t>(std::min<std::uint64_t>(length, size - offset)) : 0, '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    // Each read names its position in the OVERLAPPED structure, split into low and high 32-bit
    // parts, instead of moving the file pointer.
    OVERLAPPED at{};
    const std::uint64_t position = offset + done;
    at.Offset = static_cast<DWORD>(position);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30)), got = 0;
    if (!::ReadFile(file.get(), bytes.data() + done, chunk, &got, &at) || got == 0) break;
    done += got;
  }
  // A read that fails or returns nothing ends the loop, and the result is cut to the bytes
  // actually read.
  bytes.resize(done);
  return bytes;
}

bool Win32FileSystem::WriteFile(std::string_view path, std::string_view bytes) {
  auto file = Open(path, GENERIC_WRITE, CREATE_ALWAYS);
  // CREATE_ALWAYS empties an existing file, so a failed write leaves the file empty or partial.
  return file && WriteAll(file.get(), bytes);
}

std::unique_ptr<OutputFile> Win32FileSystem::CreateOutput(std::string_view path) {
  auto file = Open(path, GENERIC_WRITE, CREATE_ALWAYS);
  if (!file) return nullptr;
  return std::make_unique<Win32OutputFile>(std::move(file));
}

// The folder of a path that does not exist yet is on the drive of the
// nearest folder above it that does.
std::optional<std::uint64_t> Win32FileSystem::FreeSpace(std::string_view path) const {
  // The full path is taken first so that a relative path has folders to walk up. Example: for
  // C:\data\new\file.log where only C:\data exists, the loop tries C:\data\new and stops at
  // C:\data.
  std::wstring folder = AnsiToWide(FullPath(path));
  for (;;) {
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) break;
    const std::size_t slash = folder.find_last_of(L"\\/");
    // There is no separator left, or the path ends in one, such as the root of a missing drive
    // like "C:\".
    if (slash == std::wstring::npos || slash + 1 >= folder.size()) return std::nullopt;
    folder.resize(slash + 1);
    // "C:\" is the drive's root: no parent above it.
    if (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
  }
  ULARGE_INTEGER available{};
  // The first output is the free space available to the calling user, which can be less than the
  // drive's total free space.
  if (!::GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) return std::nullopt;
  return available.QuadPart;
}

// "<name>.<pid>-<n>.tmp", created only when new (CREATE_NEW), flushed before
// it is handed back so that the rename that follows never publishes bytes
// still in the cache.
std::optional<std::string> Win32FileSystem::WriteFileBeside(std::string_view path, std::string_view bytes) {
  // One counter serves every call in the process. Together with the process id it gives names like
  // a.txt.4120-0.tmp that differ between calls and between processes.
  static std::atomic<unsigned> counter{0};
  const std::string full = FullPath(path);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temp = full + "." + std::to_string(::GetCurrentProcessId()) + "-" +
                             std::to_string(counter++) + ".tmp";
    const std::wstring wide = AnsiToWide(temp);
    // The share mode leaves out write sharing, so no other handle can write to the file while it
    // is being filled.
    win32::UniqueFileHandle file(::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                               nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    // A name already in use moves on to the next counter value. After 100 such collisions the call
    // gives up with nullopt.
    if (!file && ::GetLastError() == ERROR_FILE_EXISTS) continue;
    if (!file) return std::nullopt;
    const bool ok = WriteAll(file.get(), bytes) && ::FlushFileBuffers(file.get());
    // The handle is closed before the name is returned, so that a following rename is not blocked
    // by it.
    file.reset();
    if (!ok) {
      ::DeleteFileW(wide.c_str());
      return std::nullopt;
    }
    return temp;
  }
  return std::nullopt;
}

std::unique_ptr<FileLock> Win32FileSystem::LockFile(std::string_view path, std::chrono::milliseconds timeout) {
  // Using the full path gives the same mutex name to different relative spellings of one file.
  return LockPathMutex(AnsiToWide(FullPath(path)), timeout);
}

bool Win32FileSystem::AppendFile(std::string_view path, std::string_view bytes) {
  // FILE_APPEND_DATA makes each write land at the end as one piece.
  auto file = Open(path, FILE_APPEND_DATA, OPEN_ALWAYS);
  return file && WriteAll(file.get(), bytes);
}

// Only the size before the write is compared, so the file can exceed the limit by one write.
// Example: with a limit of 100, a 100-byte file is appended to, while a 101-byte file gives
// kTooLarge.
FileSystem::AppendResult Win32FileSystem::AppendIfNotLarger(std::string_view path, std::string_view bytes,
                                                            std::uint64_t size_limit) {
  // GetFileSizeEx needs FILE_READ_ATTRIBUTES on the handle.
  auto file = Open(path, FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, OPEN_ALWAYS);
  if (!file) return AppendResult::kFailed;
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(file.get(), &size)) return AppendResult::kFailed;
  if (static_cast<std::uint64_t>(size.QuadPart) > size_limit) return AppendResult::kTooLarge;
  return WriteAll(file.get(), bytes) ? AppendResult::kAppended : AppendResult::kFailed;
}

bool Win32FileSystem::CreateDirectories(std::string_view path) {
  std::wstring wide = AnsiToWide(FullPath(path));
  while (!wide.empty() && (wide.back() == L'\\' || wide.back() == L'/')) wide.pop_back();
  // Starting at index 3 skips a drive root such as "C:\". For C:\a\b the loop creates C:\a and
  // then C:\a\b; failures are ignored, since folders that already exist fail too, and only the
  // final check decides.
  for (size_t i = 3; i <= wide.size(); ++i) {
    if (i == wide.size() || wide[i] == L'\\' || wide[i] == L'/') {
      std::wstring part = wide.substr(0, i);
      ::CreateDirectoryW(part.c_str(), nullptr);
    }
  }
  return DirectoryExists(path);
}

namespace {

// This thread's error of the last failed delete or rename, taken at once so
// that calls in between do not change it.
thread_local DWORD t_last_failure = ERROR_SUCCESS;

// Returns false so that `call || Failed()` records the error only when the call failed and still
// yields false.
bool Failed() {
  t_last_failure = ::GetLastError();
  return false;
}

}  // namespace

bool Win32FileSystem::RemoveFile(std::string_view path) {
  return ::DeleteFileW(AnsiToWide(path).c_str()) != 0 || Failed();
}

bool Win32FileSystem::RenameFile(std::string_view from, std::string_view to) {
  // MOVEFILE_REPLACE_EXISTING overwrites the target, and MOVEFILE_COPY_ALLOWED lets a move across
  // volumes copy and then delete.
  return ::MoveFileExW(AnsiToWide(from).c_str(), AnsiToWide(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != 0 ||
         Failed();
}

bool Win32FileSystem::ClearReadOnly(std::string_view path) {
  const std::wstring wide = AnsiToWide(path);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  // False also when the file is not read-only, so true means the attribute was actually changed;
  // all other attributes are kept.
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY)) return false;
  return ::SetFileAttributesW(wide.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY}) != 0;
}

FileSystem::FailureKind Win32FileSystem::LastFailureKind() const {
  // Only this thread's last failed RemoveFile or RenameFile is classified. Before any failure,
  // ERROR_SUCCESS falls to kOther.
  switch (t_last_failure) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_ACCESS_DENIED:
    case ERROR_USER_MAPPED_FILE:
      return FailureKind::kBusy;
    default:
      return FailureKind::kOther;
  }
}

bool Win32FileSystem::Copy(std::string_view from, std::string_view to) {
  // FALSE overwrites an existing target. Copy does not call Failed, so LastFailureKind does not
  // reflect its failures.
  return ::CopyFileW(AnsiToWide(from).c_str(), AnsiToWide(to).c_str(), FALSE) != 0;
}

std::vector<DirEntry> Win32FileSystem::ListDirectory(std::string_view folder,
                                                     std::string_view mask) const {
  std::vector<DirEntry> entries;
  std::string pattern(folder);
  // C:\logs becomes the pattern C:\logs\*, and an empty folder string becomes the pattern *.
  if (!pattern.empty() && pattern.back() != '\\') pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAW data;
  win32::UniqueFindHandle find(::FindFirstFileW(AnsiToWide(pattern).c_str(), &data));
  // A missing or unreadable folder gives an empty list, the same result as an empty folder.
  if (!find) return entries;
  do {
    std::string name = win32::WideToAnsi(data.cFileName);
    // Every entry is fetched and the mask is applied here to the converted name, instead of being
    // passed to FindFirstFileW.
    if (name == "." || name == ".." || !WildcardMatch(mask, name)) continue;
    DirEntry entry;
    entry.name = std::move(name);
    entry.is_directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    entry.last_write = win32::FromFileTime(data.ftLastWriteTime);
    entries.push_back(std::move(entry));
  } while (::FindNextFileW(find.get(), &data));
  return entries;
}

std::string Win32FileSystem::FullPath(std::string_view path) const {
  std::wstring wide = AnsiToWide(path);
  // The first call with no buffer returns the size needed including the terminator; the second
  // returns the length without it, and the resize drops the terminator. If the first call fails,
  // the input comes back unchanged.
  DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return std::string(path);
  std::wstring full(n, L'\0');
  n = ::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  full.resize(n);
  return win32::WideToAnsi(full);
}

}  // namespace morvalen::platform
