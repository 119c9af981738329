#include "client/client_upload.h"

#include <cstdio>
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
  ConnectionLost() : std::runtime_error("Connection Closed Gracefully.") {}
};

void Send(UploadChannel& channel, std::string_view line, std::string_view logged) {
  if (!channel.WriteLine(line)) throw ConnectionLost();
  channel.LogSent(logged);
}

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

// The folder's archive; read_failed when there was none to read.
std::string ClientUpload::FolderBytes(std::string_view folder, bool& read_failed) {
  protocol::ZipFolderPorts zip{ports_.files, ports_.reader, ports_.clock, ports_.log};
  protocol::ArchiveFolderForUpload(zip, folder);
  const std::string archive = protocol::UploadArchivePath(folder);
  std::optional<std::string> bytes = ports_.files.ReadFile(archive);
  ports_.files.RemoveFile(protocol::UploadMarkerPath(folder));
  read_failed = !bytes.has_value();
  return bytes.value_or(std::string());
}

int ClientUpload::IdTCPClientWriteFile(std::string_view GetFileCode, std::string_view UpdateCode,
                                       std::string_view DeviceCode, UploadChannel& channel) {
  const std::string identity = std::string(UpdateCode) + "_" + std::string(DeviceCode);
  try {
    channel.ClearOutput();
    const std::string announcement =
        std::string(1, protocol::kSTX) + "F104" + std::string(GetFileCode) + std::string(1, protocol::kETX);
    Send(channel, announcement, announcement);
    bool complete = true;
    for (const bool folder_part : {false, true}) {
      const std::int64_t number = SelectorHalf(GetFileCode, folder_part ? 2 : 0);
      if (number == 0) continue;
      const std::string_view path = folder_part ? UploadFolderTable(number) : UploadFileTable(number);
      std::string name = SplitPath(path).name;
      if (folder_part) name += ".zip";
      Send(channel, identity, identity);
      Send(channel, common::EncodeString(ports_.log_writer, name), name);
      std::string data;
      if (folder_part) {
        bool read_failed = false;
        data = FolderBytes(path, read_failed);
        if (read_failed) {
          // The part is still sent, empty, so that the server reads the R104 as the next line.
          ports_.log.LogFileWrite(0, "E1", kFunc, "Exception Error - EFOpenError, Cannot open file, " +
                                                      protocol::UploadArchivePath(path), protocol::kLogFail);
          complete = false;
        }
      } else {
        protocol::MemoryStream in{FileBytes(path), 0}, out;
        protocol::IdCompressStream(ports_.log, 0, name, in, out, static_cast<std::int64_t>(in.data.size()));
        data = std::move(out.data);
      }
      Send(channel, std::to_string(data.size()), std::to_string(data.size()));
      if (!channel.WriteRaw(data)) throw ConnectionLost();
      channel.LogSent(folder_part ? "Send Compressed Directory" : "Send Compressed File");
    }
    return complete ? 1 : 0;
  } catch (const std::exception& error) {
    ports_.log.LogFileWrite(0, "E1", kFunc, common::ExceptionText(error), protocol::kLogFail);
    return 0;
  }
}

}  // namespace morvalen::client
