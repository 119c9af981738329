#pragma once
// The simulator's command line, checked strictly: every value must be a whole
// number in its range, every option known and given once at most.
#include <cstdint>
#include <optional>
#include <string>

namespace morvalen::tools {

inline constexpr const char* kUsage =
    "usage: update-server [--port N] [--scenario FILE] [--record FILE] [--uploads DIR]\n"
    "                     [--deadline-ms N] [--max-connections N] [--max-upload-bytes N]\n"
    "       update-server --generate N\n"
    "  --port N              0..65535 on 127.0.0.1 (default 64211; 0 picks a free port)\n"
    "  --scenario FILE       what to answer (default: nothing to update)\n"
    "  --record FILE         append every line received and every answer\n"
    "  --uploads DIR         keep uploaded files, one folder per upload\n"
    "  --deadline-ms N       1..86400000, lifetime of one connection (default 600000)\n"
    "  --max-connections N   1..4096 at once (default 256); more are answered ServerFull\n"
    "  --max-upload-bytes N  1..4294967296 per upload part (default 268435456)\n"
    "  --generate N          write the N bytes of the scenario content generated:N to\n"
    "                        standard output and end, serving nothing";

struct ServerOptions {
  int port = 64211;
  std::string scenario, record, uploads;
  std::int64_t deadline_ms = 600000;
  int max_connections = 256;
  std::uint64_t max_upload_bytes = 268435456;
  std::optional<std::uint64_t> generate;  // --generate: write content, serve nothing
};

// nullopt with the reason in `error` for anything not in the usage.
std::optional<ServerOptions> ParseCommandLine(int argc, const char* const* argv, std::string& error);

}  // namespace morvalen::tools
