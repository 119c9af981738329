#include "approval/pending_cancellations.h"

#include <algorithm>

#include "common/file_replace.h"

namespace morvalen::approval {
namespace {

bool IsWireFrame(std::string_view line) {
  return !line.empty() && std::all_of(line.begin(), line.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

}  // namespace

std::vector<std::string> PendingCancellations::Load() const {
  std::vector<std::string> frames;
  std::string text = files_.ReadFile(kPendingCancelFile).value_or("");
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line = std::string_view(text).substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (IsWireFrame(line)) frames.emplace_back(line);
    start = end + 1;
  }
  return frames;
}

bool PendingCancellations::Add(std::string_view wire) {
  std::vector<std::string> frames = Load();
  frames.emplace_back(wire);
  return Store(frames);
}

bool PendingCancellations::Remove(std::string_view wire) {
  std::vector<std::string> frames = Load();
  auto found = std::find(frames.begin(), frames.end(), wire);
  if (found == frames.end()) return true;
  frames.erase(found);
  return Store(frames);
}

bool PendingCancellations::Store(const std::vector<std::string>& frames) {
  if (frames.empty()) return files_.RemoveFile(kPendingCancelFile) || !files_.FileExists(kPendingCancelFile);
  std::string text;
  for (const std::string& frame : frames) text += frame + "\r\n";
  return common::ReplaceFileContent(files_, kPendingCancelFile, text);
}

}  // namespace morvalen::approval
