/*
 * Reads the whole file in binary mode, so bytes and line endings stay as stored.
 */
#include "text_file.h"

#include <fstream>
#include <sstream>

namespace morvalen::tools {

std::optional<std::string> ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace morvalen::tools
