#include "client/client_upload.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "client/path_parts.h"
#include "common/exception_text.h"
#include "common/text_rules.h"
#include "common/value_encoding.h"
#include "protocol/memory_stream.h"
#include "protocol/stream_compression.h"
#include "protocol/telegram_layout.h"
#include "protocol/upload_folder_archive.h"

namespace morvalen::client {
namespace {

constexpr std::string_view kFunc = "dSocket.IdTCPClientWriteFile";

std::string TimeText(const platform::LocalDateTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.millisecond);
  return text;
}

std::int64_t SelectorHalf(std::string_view selector, std::size_t at) {
  if (selector.size() < at + 2) return 0;
  return common::ParseInteger(selector.substr(at, 2)).value_or(0);
}

// Thrown when the connection refuses a write: the upload ends there.
struct ConnectionLost : std::runtime_error {
  explicit ConnectionLost(const UploadChannel& channel) : std::runtime_error(channel.FailureText()) {}
};

void Send(UploadChannel& channel, std::string_view line, std::string_view logged) {
  if (!channel.WriteLine(line)) throw ConnectionLost(channel);
  channel.LogSent(logged);
}

// A part's size line, before its bytes.
void SendSize(UploadChannel& channel, std::uint64_t size) { Send(channel, std::to_string(size), std::to_string(size)); }

// The pieces in which a part's bytes leave: memory stays at one piece
// whatever the size of the file or the archive.
constexpr std::size_t kUploadPiece = std::size_t{64} << 10;

class NoLog final : public protocol::LogPort {
 public:
  void LogFileWrite(std::int64_t, std::string_view, std::string_view, std::string_view,
                    protocol::LogResult) override {}
  void LogWriteDisplay(std::int64_t, std::string_view, std::string_view, protocol::LogResult, std::string_view,
                       bool) override {}
};

// Counts the bytes of a gzip stream that goes nowhere: its size, which the
// size line states before the bytes follow.
class CountingOutput final : public platform::OutputFile {
 public:
  bool Write(std::string_view bytes) override {
    count += bytes.size();
    return true;
  }
  std::uint64_t count = 0;
};

// Exactly `size` bytes to the connection, whatever comes: more is cut off,
// less is made up with zero bytes by Pad, so that the server finds the next
// line where the size line said. Short or long means the data changed.
class SizedOutput final : public platform::OutputFile {
 public:
  SizedOutput(UploadChannel& channel, std::uint64_t size) : channel_(channel), size_(size) {}
  bool Write(std::string_view bytes) override {
    const std::uint64_t room = size_ - sent_;
    if (bytes.size() > room) {
      changed_ = true;
      bytes = bytes.substr(0, static_cast<std::size_t>(room));
    }
    if (!bytes.empty() && !channel_.WriteRaw(bytes)) {
      lost_ = true;
      return false;
    }
    sent_ += bytes.size();
    return true;
  }
  // Makes up what is missing; true when nothing was.
  bool Pad() {
    if (sent_ == size_) return !changed_;
    const std::string zeros(static_cast<std::size_t>(std::min<std::uint64_t>(size_ - sent_, kUploadPiece)), '\0');
    while (sent_ < size_) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size_ - sent_, zeros.size()));
      if (!channel_.WriteRaw(std::string_view(zeros).substr(0, n))) throw ConnectionLost(channel_);
      sent_ += n;
    }
    return false;
  }
  bool lost() const { return lost_; }

 private:
  UploadChannel& channel_;
  std::uint64_t size_;
  std::uint64_t sent_ = 0;
  bool changed_ = false;
  bool lost_ = false;
};

}  // namespace

std::string_view UploadFileTable(std::int64_t number) {
  switch (number) {
    case 1: return "C:\\Morvalen\\Update\\UpdateConfig.ini";
    case 2: return "C:\\Morvalen\\Tessarin.ini";
    case 3: return "C:\\Morvalen\\ToolBar\\MorvalenZadiziConfig.ini";
    default: return {};
  }
}

std::string_view UploadFolderTable(std::int64_t number) {
  switch (number) {
    case 1: return "C:\\Morvalen\\Update\\Log";
    case 2: return "C:\\Morvalen\\Log";
    case 3: return "C:\\Morvalen\\ToolBar\\Log";
    case 4: return "C:\\Morvalen\\ToolBar\\EMR_Data";
    default: return {};
  }
}

std::string UploadReplacementText(std::string_view path, const platform::LocalDateTime& now) {
  return " 파일 전송 오류, 임의 파일 생성\r\n\r\n 클라이언트에 해당 파일이 존재하지 않습니다.\r\n\r\n " +
         std::string(path) + "\r\n\r\n " + TimeText(now) + "\r\n";
}

// The file, or the replacement text written beside it, read back and deleted.
std::string ClientUpload::FileBytes(std::string_view path) {
  if (!path.empty()) {
    if (std::optional<std::string> bytes = ports_.files.ReadFile(path)) return *bytes;
  }
  const std::string text = UploadReplacementText(path, ports_.clock.LocalNow());
  if (path.empty()) return text;  // an unlisted entry: nothing to write beside
  const std::string temp = std::string(path) + "_TempFile";
  if (!ports_.files.WriteFile(temp, text)) {
    ports_.log.LogFileWrite(0, "E1", kFunc,
                            "Exception Error - EFCreateError, Cannot create file, Create File Error - " +
                                std::string(path) + "_Temp",
                            protocol::kLogFail);
    return text;
  }
  std::string bytes = ports_.files.ReadFile(temp).value_or(text);
  if (ports_.proc_file_delete) ports_.proc_file_delete(temp);
  return bytes;
}

// The folder archived beside itself: the archive's size, nullopt when there
// is none to read.
std::optional<std::uint64_t> ClientUpload::ArchiveFolder(std::string_view folder) {
  protocol::ZipFolderPorts zip{ports_.files, ports_.reader, ports_.clock, ports_.log};
  protocol::ArchiveFolderForUpload(zip, folder);
  ports_.files.RemoveFile(protocol::UploadMarkerPath(folder));
  return ports_.files.FileSize(protocol::UploadArchivePath(folder));
}

// The file's gzip form, measured first and then sent as it is made: the
// size line, then its bytes in pieces. False (logged) when the file could
// not be read, or changed between the two passes.
bool ClientUpload::SendCompressedFile(UploadChannel& channel, std::unique_ptr<platform::InputFile> opened,
                                      std::string_view path, std::string_view name) {
  const auto fail = [&](std::string_view why) {
    ports_.log.LogFileWrite(0, "E1", kFunc,
                            "Exception Error - EReadError, " + std::string(why) + ", " + std::string(path),
                            protocol::kLogFail);
    return false;
  };
  std::optional<std::uint64_t> size;
  {
    CountingOutput counted;
    size = protocol::IdCompressFile(ports_.log, 0, name, *opened, counted);
    opened.reset();
  }
  SendSize(channel, size.value_or(0));
  if (!size) return fail("Cannot read file");  // sent empty: the server reads the R104 as the next line
  SizedOutput out(channel, *size);
  NoLog quiet;  // the first pass logged the compression
  std::unique_ptr<platform::InputFile> in = ports_.reader.OpenRead(path);
  const std::optional<std::uint64_t> sent = in ? protocol::IdCompressFile(quiet, 0, name, *in, out) : std::nullopt;
  if (out.lost()) throw ConnectionLost(channel);
  if (!out.Pad() || sent != size) return fail("File Changed While It Was Sent");
  return true;
}

// `size` bytes of the file in pieces; a file that reads short is made up
// with zero bytes (logged, false).
bool ClientUpload::SendFileBytes(UploadChannel& channel, std::string_view path, std::uint64_t size) {
  SizedOutput out(channel, size);
  std::unique_ptr<platform::InputFile> in = ports_.reader.OpenRead(path);
  std::string piece(kUploadPiece, '\0');
  for (std::uint64_t left = size; in && left > 0;) {
    const std::optional<std::size_t> got =
        in->Read(piece.data(), static_cast<std::size_t>(std::min<std::uint64_t>(left, piece.size())));
    if (!got || *got == 0) break;
    if (!out.Write(std::string_view(piece.data(), *got))) throw ConnectionLost(channel);
    left -= *got;
  }
  if (out.Pad()) return true;
  ports_.log.LogFileWrite(0, "E1", kFunc, "Exception Error - EReadError, Read Error, " + std::string(path),
                          protocol::kLogFail);
  return false;
}

int ClientUpload::IdTCPClientWriteFile(std::string_view GetFileCode, std::string_view UpdateCode,
                                       std::string_view DeviceCode, UploadChannel& channel) {
  const std::string identity = std::string(UpdateCode) + "_" + std::string(DeviceCode);
  try {
    channel.ClearOutput();
    const std::string announcement =
        std::string(1, protocol::kSTX) + "F104" + std::string(GetFileCode) + std::string(1, protocol::kETX);
    if (!channel.WriteLine(announcement)) throw ConnectionLost(channel);
    channel.LogSentFrame(announcement);
    bool complete = true;
    for (const bool folder_part : {false, true}) {
      const std::int64_t number = SelectorHalf(GetFileCode, folder_part ? 2 : 0);
      if (number == 0) continue;
      const std::string_view path = folder_part ? UploadFolderTable(number) : UploadFileTable(number);
      std::string name = SplitPath(path).name;
      if (folder_part) name += ".zip";
      Send(channel, identity, identity);
      Send(channel, common::EncodeString(ports_.log_writer, name), name);
      // Each part goes from disk to the connection in pieces.
      if (folder_part) {
        const std::optional<std::uint64_t> size = ArchiveFolder(path);
        const std::string archive = protocol::UploadArchivePath(path);
        SendSize(channel, size.value_or(0));
        if (!size) {
          // The part is still sent, empty, so that the server reads the R104 as the next line.
          ports_.log.LogFileWrite(0, "E1", kFunc, "Exception Error - EFOpenError, Cannot open file, " + archive,
                                  protocol::kLogFail);
          complete = false;
        } else if (!SendFileBytes(channel, archive, *size)) {
          complete = false;
        }
      } else if (std::unique_ptr<platform::InputFile> file = path.empty() ? nullptr : ports_.reader.OpenRead(path)) {
        if (!SendCompressedFile(channel, std::move(file), path, name)) complete = false;
      } else {
        // The replacement text is a few lines: compressed in memory.
        protocol::MemoryStream in{FileBytes(path), 0}, out;
        protocol::IdCompressStream(ports_.log, 0, name, in, out, static_cast<std::int64_t>(in.data.size()));
        SendSize(channel, out.data.size());
        if (!channel.WriteRaw(out.data)) throw ConnectionLost(channel);
      }
      channel.LogSent(folder_part ? "Send Compressed Directory" : "Send Compressed File");
    }
    return complete ? 1 : 0;
  } catch (const std::exception& error) {
    ports_.log.LogFileWrite(0, "E1", kFunc, common::ExceptionText(error), protocol::kLogFail);
    return 0;
  }
}

}  // namespace morvalen::client
