// Builds a sample upload folder below a host directory (mapped as C:\) and
// archives it as the upload does, so that standard ZIP readers can check the
// archive against the folder: zip_sample_folder <host dir>.
// Prints the log lines; exit 0 when the archive was written.
#include <cstdio>
#include <random>
#include <string>

#include "platform/posix/posix_clock.h"
#include "platform/posix/posix_file_reader.h"
#include "platform/posix/posix_file_system.h"
#include "platform/text_codec.h"
#include "protocol/upload_folder_archive.h"

namespace {

using namespace morvalen;

// Prints each line as its type in brackets followed by the message, converted from ANSI to UTF-8;
// the handle, function and result are dropped.
class PrintedLog final : public protocol::LogPort {
 public:
  void LogFileWrite(std::int64_t, std::string_view type, std::string_view, std::string_view msg,
                    protocol::LogResult) override {
    std::printf("[%.*s] %s\n", static_cast<int>(type.size()), type.data(), platform::AnsiToUtf8(msg).c_str());
  }
  void LogWriteDisplay(std::int64_t handle, std::string_view type, std::string_view func, protocol::LogResult result,
                       std::string_view msg, bool) override {
    // Display lines go through the same printing.
    LogFileWrite(handle, type, func, msg, result);
  }
};

// The fixed seed 11 gives the same bytes on every run. Readable text lines carrying their byte
// offset alternate with 64 random bytes, so the data is partly compressible, and the final resize
// cuts it to exactly `size`.
std::string Mixed(std::size_t size) {
  std::mt19937 random(11);
  std::string out;
  while (out.size() < size) {
    out += "2026-12-16 14:03:05 [ L5 ] 결제 요청 " + std::to_string(out.size()) + "\r\n";
    for (int i = 0; i < 64; ++i) out.push_back(static_cast<char>(random()));
  }
  out.resize(size);
  return out;
}

// The UTF-8 name is converted to the ANSI path form before use. Parent folders come from the text
// before the last backslash, and their creation result is not checked; only the write decides the
// result.
bool Put(platform::FileSystem& files, const std::string& folder, const char* utf8_name, const std::string& bytes) {
  std::string path = folder + "\\" + platform::Utf8ToAnsi(utf8_name);
  files.CreateDirectories(path.substr(0, path.rfind('\\')));
  return files.WriteFile(path, bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zip_sample_folder <host dir>\n");
    return 2;
  }
  platform::PosixFileSystem files(argv[1]);
  platform::PosixFileReader reader(files);
  platform::PosixClock clock;
  PrintedLog log;
  const std::string folder = "C:\\Upload\\Log";

  // Covers root files, a non-ASCII name, an empty file, nested folders with non-ASCII names and
  // two empty folders. The `&&` chain stops at the first failed step.
  bool ok = Put(files, folder, "Tollex_20261216.log", Mixed(10 * 1024)) &&
            Put(files, folder, "결제_오류.log", Mixed(3000)) && Put(files, folder, "empty.log", "") &&
            Put(files, folder, "old\\big.bin", Mixed(300 * 1024)) &&
            Put(files, folder, "old\\지난달\\요약.txt", "요약\r\n") &&
            files.CreateDirectories(folder + "\\" + platform::Utf8ToAnsi("빈 폴더")) &&
            files.CreateDirectories(folder + "\\empty");
  // Puts 2000 small files in one folder; the loop ends at the first failed write.
  for (int i = 0; ok && i < 2000; ++i) {
    ok = Put(files, folder, ("many\\f" + std::to_string(i) + ".log").c_str(), std::to_string(i));
  }
  if (!ok) {
    std::fprintf(stderr, "could not write the sample folder\n");
    return 1;
  }
  // Exit code 0 only when the archive was written, 1 on any failure, and 2 on bad usage.
  return protocol::ArchiveFolderForUpload({files, reader, clock, log}, folder) ? 0 : 1;
}
