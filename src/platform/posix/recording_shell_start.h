#pragma once
// Shell start of the native build: records each start instead of running it.
#include <vector>

#include "platform/shell_start.h"

namespace morvalen::platform {

class RecordingShellStart final : public ShellStart {
 public:
  struct Start {
    std::string file;
    std::vector<std::string> arguments;
    std::string parameters;  // the command-line text the shell would pass
    std::string directory;
    WindowHandle owner = 0;
  };

  std::int64_t result = 42;  // what every start answers (> 32: started)

  const std::vector<Start>& starts() const { return starts_; }

  std::int64_t Open(const ShellStartRequest& request) override {
    starts_.push_back({request.file, {request.arguments.begin(), request.arguments.end()},
                       QuoteArguments(request.arguments), request.directory, request.owner});
    return result;
  }

 private:
  std::vector<Start> starts_;
};

}  // namespace morvalen::platform
