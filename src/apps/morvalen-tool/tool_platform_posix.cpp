#include "apps/morvalen-tool/tool_platform.h"
#include "platform/posix/posix_platform.h"

namespace morvalen::tool {
namespace {

class PosixToolPlatform final : public ToolPlatform {
 public:
  explicit PosixToolPlatform(std::filesystem::path root) : platform_(std::move(root)) {}
  platform::Platform Get() override { return platform_.Get(); }

 private:
  platform::PosixPlatform platform_;
};

}  // namespace

std::unique_ptr<ToolPlatform> MakeToolPlatform(const std::optional<std::string>& root) {
  return std::make_unique<PosixToolPlatform>(root.value_or("."));
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) { return {argv, argv + argc}; }

void UseBinaryStandardInput() {}

}  // namespace morvalen::tool
