/*
 * Keeps registry keys in a map whose keys are a hive prefix plus the upper-cased path; value names
 * are upper-cased as well. OpenKey hands out a MemoryKey that refers to the key's value map and
 * copies its read-only flag at that moment. CreateKey and SetReadOnly add the key when it is
 * missing; Find gives direct access to a key's values, or nullptr when there is no such key.
 */
#include "platform/posix/memory_registry.h"

#include <cctype>

namespace morvalen::platform {
namespace {

// Each byte goes through unsigned char because std::toupper needs a value representable as
// unsigned char.
std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

class MemoryKey final : public RegistryKey {
 public:
  // Holds a reference into the registry's map entry, and copies the flag, so a SetReadOnly after
  // opening does not affect this key.
  MemoryKey(MemoryRegistry::Values& values, bool read_only) : values_(values), read_only_(read_only) {}
  std::optional<std::string> ReadString(std::string_view name) const override {
    auto it = values_.find(Upper(name));
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }
  bool WriteString(std::string_view name, std::string_view data) override {
    if (read_only_) return false;
    // Creates the value or overwrites it.
    values_[Upper(name)] = std::string(data);
    return true;
  }
  // True only when a value existed and was removed.
  bool DeleteValue(std::string_view name) override { return !read_only_ && values_.erase(Upper(name)) == 1; }

 private:
  MemoryRegistry::Values& values_;
  bool read_only_;
};

}  // namespace

// A trailing backslash names the same key as none; key names ignore case.
std::string MemoryRegistry::Normalise(RegistryHive hive, std::string_view path) {
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  // (kCurrentUser, "Software\\X\\") becomes "HKCU\\SOFTWARE\\X". Any hive other than kLocalMachine
  // takes the HKCU prefix.
  return (hive == RegistryHive::kLocalMachine ? "HKLM\\" : "HKCU\\") + Upper(path);
}

// operator[] default-constructs only a missing entry, so creating an existing key keeps its
// values.
void MemoryRegistry::CreateKey(RegistryHive hive, std::string_view path) { keys_[Normalise(hive, path)]; }

const MemoryRegistry::Values* MemoryRegistry::Find(RegistryHive hive, std::string_view path) const {
  auto it = keys_.find(Normalise(hive, path));
  return it == keys_.end() ? nullptr : &it->second.values;
}

MemoryRegistry::Values* MemoryRegistry::Find(RegistryHive hive, std::string_view path) {
  auto it = keys_.find(Normalise(hive, path));
  return it == keys_.end() ? nullptr : &it->second.values;
}

void MemoryRegistry::SetReadOnly(RegistryHive hive, std::string_view path) {
  // A missing key is created here as well.
  keys_[Normalise(hive, path)].read_only = true;
}

std::unique_ptr<RegistryKey> MemoryRegistry::OpenKey(RegistryHive hive, std::string_view path) {
  auto it = keys_.find(Normalise(hive, path));
  if (it == keys_.end()) return nullptr;
  return std::make_unique<MemoryKey>(it->second.values, it->second.read_only);
}

}  // namespace morvalen::platform
