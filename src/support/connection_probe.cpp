/*
 * Builds a probe target from each server's settings file, runs one timed TCP connect against it
 * and formats the outcome as text. Each target function first checks the file with
 * SettingsReadable, then reads host, port and time-out, and returns nullopt with a UTF-8 problem
 * when any of them is unusable. Probe and ProbeLines both take the resulting ProbeTarget. ANSI
 * fields are converted to UTF-8 only where they enter text.
 */
#include "support/connection_probe.h"

#include "approval/terminal_settings.h"
#include "common/ini_access.h"
#include "common/log_writer.h"
#include "common/managed_programs.h"
#include "common/server_settings.h"
#include "platform/text_codec.h"
#include "protocol/client_info.h"

namespace morvalen::support {
namespace {

// Missing, a folder, or unreadable: what keeps the settings from being read.
bool SettingsReadable(const platform::FileSystem& files, const std::string& path, std::string& problem) {
  // The path stays ANSI for file access; only the copy shown in messages is UTF-8.
  const std::string shown = platform::AnsiToUtf8(path);
  if (!files.FileExists(path)) {
    // When FileExists is false, DirectoryExists tells a folder of that name apart from a missing
    // file.
    problem = files.DirectoryExists(path) ? shown + " is a folder, not a settings file" : shown + " is missing";
    return false;
  }
  // A file that exists but still fails to read is reported separately.
  if (!files.ReadFile(path)) {
    problem = shown + " cannot be read";
    return false;
  }
  return true;
}

}  // namespace

std::optional<ProbeTarget> UpdateServerTarget(platform::FileSystem& files, const platform::Clock& clock,
                                              std::string& problem) {
  const std::string path = std::string(common::kUpdateFolder) + std::string(common::kConfigFileName);
  if (!SettingsReadable(files, path, problem)) return std::nullopt;
  // Level 0: reading the settings writes no log line.
  common::LogWriter log(files, clock);
  log.LogWriteFlag = 0;
  common::IniAccess ini(files, log);
  const common::ServerSettings settings = common::ReadServerSettings(ini, path);
  if (settings.Addr.empty()) {
    problem = "no server address (SI) in " + platform::AnsiToUtf8(path);
    return std::nullopt;
  }
  // The wait the update programs use: a stored 0 or less sets no limit of
  // theirs, and the system's own connect time-out applies.
  ProbeTarget target{"update server", path, settings.Addr, settings.Port,
                     platform::ConnectWait(settings.ConnectTimeOut), {}};
  // The note is added only when the stored value yields kWaitForever, and it shows that value so
  // the reader sees why.
  if (target.timeout == platform::kWaitForever)
    target.note = "the stored time-out (" + std::to_string(settings.ConnectTimeOut) +
                  " ms) sets no limit; the system's own connect time-out applies, as in Tollex and Tollink";
  return target;
}

std::optional<ProbeTarget> ApprovalServerTarget(const platform::FileSystem& files, std::string& problem) {
  const std::string path(approval::kSettingsFile);
  if (!SettingsReadable(files, path, problem)) return std::nullopt;
  const std::string host = approval::GetIniValue(files, approval::kServerSection, approval::kServerIpKey, path);
  const std::string port_text = approval::GetIniValue(files, approval::kServerSection, approval::kServerPortKey, path);
  const std::optional<int> port = approval::ParseServerPort(port_text);
  // Both host and port must be usable; when both are not, the message names only the missing
  // address.
  if (host.empty() || !port) {
    problem = (host.empty() ? "no server address (vardo_Ip)" : "no usable port (vardo_Port \"" +
                                                                   platform::AnsiToUtf8(port_text) + "\")") +
              std::string(" in ") + platform::AnsiToUtf8(path);
    return std::nullopt;
  }
  // The terminal's settings carry no time-out, so the probe uses common::kDefaultConnectTimeOut
  // and says so in the note.
  return ProbeTarget{"approval server", path, host, *port,
                     std::chrono::milliseconds(common::kDefaultConnectTimeOut),
                     "the terminal sets no connect time-out; probing with " +
                         std::to_string(common::kDefaultConnectTimeOut) + " ms"};
}

ProbeResult Probe(platform::SocketFactory& sockets, const ProbeTarget& target) {
  ProbeResult result;
  // Only the connect is timed, and with the steady clock, so changes to the system clock cannot
  // skew it.
  std::unique_ptr<platform::TcpSocket> socket = sockets.CreateSocket();
  const auto start = std::chrono::steady_clock::now();
  result.connected = socket->Connect(target.host, target.port, target.timeout);
  result.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  // PeerAddress is read whether or not the connect worked, so a failed attempt still shows the
  // address tried.
  result.address = socket->PeerAddress();
  if (!result.connected) {
    const platform::SocketError error = socket->LastConnectError();
    result.fail_name = error.class_name;
    result.fail_msg = protocol::OneLineMessage(error.message);
  }
  // The socket is closed straight after the connect, with nothing sent.
  socket->Close();
  return result;
}

std::vector<std::string> ProbeLines(const ProbeTarget& target, const ProbeResult& result) {
  std::vector<std::string> lines;
  // Host and settings path are ANSI and converted here; kWaitForever is printed in words rather
  // than as a count.
  lines.push_back(target.server + ": " + platform::AnsiToUtf8(target.host) + ":" + std::to_string(target.port) +
                  " (" + platform::AnsiToUtf8(target.settings) + "), time-out " +
                  (target.timeout == platform::kWaitForever ? std::string("the system's own")
                                                             : std::to_string(target.timeout.count()) + " ms"));
  if (!target.note.empty()) lines.push_back("note: " + target.note);
  lines.push_back("address: " + (result.address.empty() ? std::string("not resolved") : result.address));
  const std::string took = std::to_string(result.took.count()) + " ms";
  if (result.connected) {
    lines.push_back("connected in " + took);
  } else {
    // A failure adds a second line with the error's class name and its one-line message.
    lines.push_back("not connected after " + took);
    lines.push_back("error: " + result.fail_name + ", " + result.fail_msg);
  }
  return lines;
}

}  // namespace morvalen::support
