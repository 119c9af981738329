// update-server: the simulated update server of Tollex and Tollink.
//
//   update-server [--port N] [--scenario FILE] [--record FILE] [--uploads DIR]
//                 [--deadline-ms N] [--max-connections N] [--max-upload-bytes N]
//
// Listens on 127.0.0.1 only. --port defaults to 64211, the clients' default
// port; --port 0 picks a free one. Once it accepts it prints
// "update-server listening on 127.0.0.1:<port>" and answers until it is
// stopped. Without --scenario it is a server with nothing to update
// (scenario.h describes the file). --record appends one line per event
// (record.h); --uploads keeps what clients upload before their R104, one
// folder per upload. Each connection is served on its own and closed after
// --deadline-ms (default 600000); beyond --max-connections (default 256)
// a new connection is answered "ServerFull" and closed; an upload part
// larger than --max-upload-bytes (default 268435456) closes the connection.
// --generate N writes the content a scenario's generated:N sends, and ends.
// A bad option prints the usage and exits with 2.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>

#include "command_line.h"
#include "generated_content.h"
#include "record.h"
#include "scenario.h"
#include "server_host.h"
#include "text_file.h"

namespace {

using namespace morvalen;

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

int Fail(const std::string& message) {
  std::cerr << "update-server: " << message << '\n';
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  std::optional<tools::ServerOptions> options = tools::ParseCommandLine(argc, argv, error);
  if (!options) {
    std::cerr << "update-server: " << error << '\n' << tools::kUsage << '\n';
    return 2;
  }
  if (options->generate) {
    const bool written = tools::GenerateContent(*options->generate, [](std::string_view bytes) {
      return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
    });
    return written && std::fflush(stdout) == 0 ? 0 : 1;
  }
  tools::Scenario scenario;
  if (!options->scenario.empty()) {
    std::optional<std::string> text = tools::ReadText(options->scenario);
    if (!text) return Fail("cannot read " + options->scenario);
    std::optional<tools::Scenario> parsed = tools::ParseScenario(*text, FolderOf(options->scenario), error);
    if (!parsed) return Fail(options->scenario + ": " + error);
    scenario = std::move(*parsed);
  }
  std::ofstream record_file;
  if (!options->record.empty()) {
    record_file.open(options->record, std::ios::binary | std::ios::app);
    if (!record_file) return Fail("cannot open " + options->record);
  }
  tools::Record record(options->record.empty() ? nullptr : &record_file);
  tools::UpdateServerHost host(std::move(scenario), *options, record);
  if (!host.Listen()) return Fail("cannot listen on 127.0.0.1:" + std::to_string(options->port));
  std::printf("update-server listening on 127.0.0.1:%d\n", host.port());
  std::fflush(stdout);
  host.Run();
  return 1;
}
