// approval-server: the simulated approval server of the card terminal.
//
//   approval-server --scenario FILE --key-file FILE [--port N] [--record FILE] [--create-key]
//
// Listens on 127.0.0.1 only (port 0, the default, picks a free port), prints
// "approval-server listening on 127.0.0.1:<port>" once it accepts, and answers
// until it is stopped. The key file is the cipher library's Krypel.ini; with
// --create-key a missing one is created with a fresh random key (copy it
// beside Krypel.dll so the terminal uses the same key).
#include <openssl/rand.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "approval/krypel/krypel_format.h"
#include "common/ini_file.h"
#include "server_host.h"
#include "server_options.h"
#include "text_file.h"

namespace {

using namespace morvalen;

// Writes a key file with a fresh random key unless the file exists.
bool CreateKeyFile(const std::string& path) {
  if (std::ifstream(path)) return true;
  unsigned char key[krypel::kKeySize];
  if (RAND_bytes(key, sizeof key) != 1) return false;
  std::ofstream out(path, std::ios::binary);
  out << "[Krypel]\r\nKey=";
  for (unsigned char b : key) out << "0123456789abcdef"[b >> 4] << "0123456789abcdef"[b & 15];
  out << "\r\n";
  std::cerr << "approval-server: created " << path << " with a new key\n";
  return static_cast<bool>(out);
}

int Fail(const std::string& message) {
  std::cerr << "approval-server: " << message << '\n';
  return 2;
}

int Main(const std::vector<std::string>& args) {
  std::string usage_error;
  std::optional<tools::ServerOptions> parsed = tools::ParseServerOptions(args, usage_error);
  if (!parsed) return Fail(usage_error + "\n" + tools::kServerUsage);
  const tools::ServerOptions& options = *parsed;
  std::optional<std::string> scenario_text = tools::ReadText(options.scenario);
  if (!scenario_text) return Fail("cannot read " + options.scenario);
  std::string error;
  std::optional<tools::Scenario> scenario = tools::ParseScenario(*scenario_text, error);
  if (!scenario) return Fail(options.scenario + ": " + error);
  if (options.create_key && !CreateKeyFile(options.key_file)) return Fail("cannot create " + options.key_file);
  std::optional<std::string> key_text = tools::ReadText(options.key_file);
  std::optional<krypel::Key> key;
  if (key_text)
    key = krypel::ParseKey(common::IniDocument(*key_text).Get(krypel::kKeySection, krypel::kKeyName).value_or(""));
  if (!key) return Fail("no key of 64 hexadecimal digits under [Krypel] Key in " + options.key_file);

  std::ofstream record;
  if (!options.record.empty()) record.open(options.record, std::ios::binary | std::ios::app);
  tools::ApprovalServer server(std::move(*scenario));
  tools::ApprovalServerHost host(server, *key, options.record.empty() ? nullptr : &record);
  if (!host.Listen(options.port)) return Fail("cannot listen on 127.0.0.1:" + std::to_string(options.port));
  std::printf("approval-server listening on 127.0.0.1:%d\n", host.port());
  std::fflush(stdout);
  host.Serve();
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Main(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    return Fail(std::string("stopped: ") + e.what());
  }
}
