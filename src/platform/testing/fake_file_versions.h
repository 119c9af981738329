/*
 * Stores versions under lowercased paths and lowercases the looked-up path too, so "C:\App.EXE"
 * and "c:\app.exe" share one entry. A later Set for either replaces the earlier version, and an
 * unset path reads as nullopt.
 */
#pragma once
// File versions a test assigns by path (compared without case).
#include <algorithm>
#include <map>
#include <string>

#include "platform/file_version_reader.h"

namespace morvalen::platform::testing {

class FakeFileVersions final : public FileVersionReader {
 public:
  void Set(std::string path, FileVersion version) { versions_[Lower(std::move(path))] = version; }
  std::optional<FileVersion> Read(std::string_view path) const override {
    auto it = versions_.find(Lower(std::string(path)));
    if (it == versions_.end()) return std::nullopt;
    return it->second;
  }

 private:
  static std::string Lower(std::string s) {
    // Casting to unsigned char first keeps bytes above 0x7F valid input for std::tolower.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
  }
  std::map<std::string, FileVersion> versions_;
};

}  // namespace morvalen::platform::testing
