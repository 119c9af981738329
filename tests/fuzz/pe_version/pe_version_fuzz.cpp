// Any byte sequence gives a version or nullopt; never a read outside it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/pe_version.h"
#include "platform/testing/pe_image_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The input alone, and the input laid over a valid image so that mutations
  // reach the resource tree without first having to find a PE header.
  morvalen::platform::ParsePeFileVersion(std::string_view(reinterpret_cast<const char*>(data), size));
  std::string image = morvalen::platform::testing::BuildPeImage(0x00010002, 0x00030004);
  const std::size_t at = size > 0 ? data[0] * 4u % image.size() : 0;
  for (std::size_t i = 1; i < size && at + i - 1 < image.size(); ++i) image[at + i - 1] = static_cast<char>(data[i]);
  morvalen::platform::ParsePeFileVersion(image);
  return 0;
}
