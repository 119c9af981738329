#include "platform/posix/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <optional>

#include "platform/posix/posix_file_lock.h"
#include "platform/text_codec.h"
#include "platform/wildcard.h"

namespace morvalen::platform {
namespace fs = std::filesystem;

namespace {

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// Splits a Windows path into its drive letter (0 when none) and components.
void SplitWindowsPath(std::string_view path, char& drive, std::vector<std::string>& parts) {
  drive = 0;
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    drive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    path.remove_prefix(2);
  }
  std::string part;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(std::move(part));
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
}

FileTime FromFileTimeType(fs::file_time_type t) {
  return std::chrono::time_point_cast<std::chrono::system_clock::duration>(
      fs::file_time_type::clock::to_sys(t));
}

}  // namespace

PosixFileSystem::PosixFileSystem(fs::path root) : root_(std::move(root)) {}

// The host path a Windows path maps to by its letters as written, without
// touching the disk; nullopt when it has "." or ".." components.
std::optional<fs::path> PosixFileSystem::DirectPath(std::string_view windows_path, fs::path& base,
                                                    std::vector<std::string>& parts) const {
  std::string full = FullPath(windows_path);
  char drive = 0;
  SplitWindowsPath(full, drive, parts);
  base = root_;
  if (drive != 'C') base /= std::string("_") + drive;
  fs::path direct = base;
  bool plain = true;
  for (const std::string& ansi : parts) {
    if (ansi == "." || ansi == "..") plain = false;
    direct /= AnsiToUtf8(ansi);
  }
  if (!plain) return std::nullopt;
  return direct;
}

fs::path PosixFileSystem::HostPath(std::string_view windows_path) const {
  struct stat info {};
  return Resolve(windows_path, info);
}

// One stat in the common case: the name exists as written. `info` is filled
// when the resolved path exists.
fs::path PosixFileSystem::Resolve(std::string_view windows_path, struct stat& info) const {
  fs::path base;
  std::vector<std::string> parts;
  auto direct = DirectPath(windows_path, base, parts);
  if (direct && ::stat(direct->c_str(), &info) == 0) return *direct;
  fs::path resolved = ResolveWithoutCase(base, parts);
  if (::stat(resolved.c_str(), &info) != 0) info = {};
  return resolved;
}

// Walks the components, taking an entry that differs only in ASCII letter case
// where no exact one exists; ".." never climbs above the root.
fs::path PosixFileSystem::ResolveWithoutCase(const fs::path& base, const std::vector<std::string>& parts) const {
  fs::path host = base;
  for (const std::string& ansi : parts) {
    if (ansi == ".") continue;
    if (ansi == "..") {
      if (host != root_ && host != base) host = host.parent_path();
      continue;
    }
    std::string name = AnsiToUtf8(ansi);
    fs::path exact = host / name;
    std::error_code ec;
    if (!fs::exists(exact, ec)) {
      // Names are compared as the directory gives them, without building a
      // path per entry: a new file's name is looked for in every call.
      if (DIR* dir = ::opendir(host.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
          if (SameNameIgnoringCase(entry->d_name, name)) {
            exact = host / entry->d_name;
            break;
          }
        }
        ::closedir(dir);
      }
    }
    host = exact;
  }
  return host;
}

bool PosixFileSystem::FileExists(std::string_view path) const {
  std::error_code ec;
  return fs::is_regular_file(HostPath(path), ec);
}

bool PosixFileSystem::DirectoryExists(std::string_view path) const {
  std::error_code ec;
  return fs::is_directory(HostPath(path), ec);
}

std::optional<std::uint64_t> PosixFileSystem::FileSize(std::string_view path) const {
  struct stat info {};
  Resolve(path, info);
  if (!S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

std::optional<FileTime> PosixFileSystem::LastWriteTime(std::string_view path) const {
  std::error_code ec;
  auto t = fs::last_write_time(HostPath(path), ec);
  if (ec) return std::nullopt;
  return FromFileTimeType(t);
}

bool PosixFileSystem::SetLastWriteTime(std::string_view path, FileTime time) {
  std::error_code ec;
  fs::last_write_time(HostPath(path), fs::file_time_type::clock::from_sys(time), ec);
  return !ec;
}

std::optional<std::string> PosixFileSystem::ReadFile(std::string_view path) const {
  int fd = ::open(HostPath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string data;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) data.reserve(static_cast<size_t>(info.st_size));
  char buffer[1 << 16];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) data.append(buffer, static_cast<size_t>(n));
  ::close(fd);
  if (n < 0) return std::nullopt;
  return data;
}

std::optional<std::string> PosixFileSystem::ReadFileRange(std::string_view path, std::uint64_t offset,
                                                          std::size_t length) const {
  // O_NONBLOCK: opening a pipe with no writer must not hang; it is refused below.
  int fd = ::open(HostPath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::optional<std::string> data;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
    std::string bytes(offset < size ? static_cast<size_t>(std::min<std::uint64_t>(length, size - offset)) : 0, '\0');
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    data = std::move(bytes);
  }
  ::close(fd);
  return data;
}

bool PosixFileSystem::WriteFile(std::string_view path, std::string_view bytes) {
  std::ofstream out(HostPath(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return !out.fail();
}

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

class PosixOutputFile final : public OutputFile {
 public:
  explicit PosixOutputFile(int fd) : fd_(fd) {}
  PosixOutputFile(const PosixOutputFile&) = delete;
  PosixOutputFile& operator=(const PosixOutputFile&) = delete;
  ~PosixOutputFile() override { ::close(fd_); }

  bool Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<OutputFile> PosixFileSystem::CreateOutput(std::string_view path) {
  int fd = ::open(HostPath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixOutputFile>(fd);
}

std::optional<std::uint64_t> PosixFileSystem::FreeSpace(std::string_view path) const {
  fs::path host = HostPath(path);
  std::error_code ec;
  while (!fs::is_directory(host, ec) && host.has_relative_path()) host = host.parent_path();
  struct statvfs info {};
  if (::statvfs(host.c_str(), &info) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

// "<name>.<pid>-<n>.tmp": the process id keeps two processes apart, the
// counter two calls of one process, O_EXCL a leftover of an ended process.
std::optional<std::string> PosixFileSystem::WriteFileBeside(std::string_view path, std::string_view bytes) {
  static std::atomic<unsigned> counter{0};
  const std::string full = FullPath(path);
  const std::string folder = full.substr(0, full.rfind('\\') + 1);
  const fs::path host = HostPath(path);
  const std::string name = Utf8ToAnsi(host.filename().string());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temp = name + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
    const fs::path host_temp = host.parent_path() / AnsiToUtf8(temp);
    int fd = ::open(host_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return std::nullopt;
    // fsync before the rename: after a power cut the settings file is the old
    // one or the new one, never an empty one.
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
      ::unlink(host_temp.c_str());
      return std::nullopt;
    }
    return folder + temp;
  }
  return std::nullopt;
}

std::unique_ptr<FileLock> PosixFileSystem::LockFile(std::string_view path, std::chrono::milliseconds timeout) {
  // Named in lower case: every spelling of the path, existing or not yet,
  // meets at one lock file, as they meet at one file on Windows.
  const fs::path host = HostPath(path);
  std::string name = host.filename().string();
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return LockHostFile(host.parent_path() / (name + ".lock"), timeout);
}

// O_APPEND with a single write keeps concurrent lines from interleaving. An
// existing file spelt as written opens without a lookup of its name.
int PosixFileSystem::OpenForAppend(std::string_view path) const {
  fs::path base;
  std::vector<std::string> parts;
  auto direct = DirectPath(path, base, parts);
  int fd = direct ? ::open(direct->c_str(), O_WRONLY | O_APPEND | O_CLOEXEC) : -1;
  if (fd < 0) fd = ::open(HostPath(path).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  return fd;
}

bool PosixFileSystem::AppendFile(std::string_view path, std::string_view bytes) {
  int fd = OpenForAppend(path);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes);
  return ::close(fd) == 0 && ok;
}

FileSystem::AppendResult PosixFileSystem::AppendIfNotLarger(std::string_view path, std::string_view bytes,
                                                            std::uint64_t size_limit) {
  int fd = OpenForAppend(path);
  if (fd < 0) return AppendResult::kFailed;
  struct stat info {};
  AppendResult result = AppendResult::kFailed;
  if (::fstat(fd, &info) == 0) {
    if (static_cast<std::uint64_t>(info.st_size) > size_limit) {
      result = AppendResult::kTooLarge;
    } else if (WriteAll(fd, bytes)) {
      result = AppendResult::kAppended;
    }
  }
  if (::close(fd) != 0 && result == AppendResult::kAppended) result = AppendResult::kFailed;
  return result;
}

bool PosixFileSystem::CreateDirectories(std::string_view path) {
  std::error_code ec;
  fs::path host = HostPath(path);
  fs::create_directories(host, ec);
  return fs::is_directory(host, ec);
}

namespace {

// The error of this thread's last failed remove or rename, kept apart from
// errno so that calls in between do not change the answer.
thread_local int t_last_failure = 0;

bool Failed(const std::error_code& ec) {
  t_last_failure = ec.value();
  return false;
}

}  // namespace

bool PosixFileSystem::RemoveFile(std::string_view path) {
  std::error_code ec;
  fs::path host = HostPath(path);
  if (!fs::is_regular_file(host, ec)) return Failed(ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory));
  return fs::remove(host, ec) || Failed(ec);
}

bool PosixFileSystem::RenameFile(std::string_view from, std::string_view to) {
  std::error_code ec;
  fs::rename(HostPath(from), HostPath(to), ec);
  return !ec || Failed(ec);
}

FileSystem::FailureKind PosixFileSystem::LastFailureKind() const {
  switch (t_last_failure) {
    case EBUSY:
    case ETXTBSY:
    case EACCES:
    case EPERM:
      return FailureKind::kBusy;
    default:
      return FailureKind::kOther;
  }
}

bool PosixFileSystem::Copy(std::string_view from, std::string_view to) {
  std::error_code ec;
  fs::copy_file(HostPath(from), HostPath(to), fs::copy_options::overwrite_existing, ec);
  return !ec;
}

std::vector<DirEntry> PosixFileSystem::ListDirectory(std::string_view folder,
                                                     std::string_view mask) const {
  std::vector<DirEntry> entries;
  std::error_code ec;
  for (const auto& item : fs::directory_iterator(HostPath(folder), ec)) {
    DirEntry entry;
    entry.name = Utf8ToAnsi(item.path().filename().string());
    if (!WildcardMatch(mask, entry.name)) continue;
    entry.is_directory = item.is_directory(ec);
    entry.size = entry.is_directory ? 0 : item.file_size(ec);
    entry.last_write = FromFileTimeType(item.last_write_time(ec));
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::string PosixFileSystem::FullPath(std::string_view path) const {
  std::string text(path);
  for (char& c : text)
    if (c == '/') c = '\\';
  if (text.size() >= 2 && text[1] == ':') return text;
  // Relative paths resolve against the mapped C:\ root, the native "current folder".
  if (!text.empty() && text[0] == '\\') return "C:" + text;
  return "C:\\" + text;
}

}  // namespace morvalen::platform
