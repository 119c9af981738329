// Krypel.dll as the terminal uses it: loaded by name, two entry points, a
// 2000-byte output buffer. The key comes from Krypel.ini beside the library,
// which the build writes for these tests.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "approval/cipher_calls.h"
#include "approval/cipher_entry.h"
#include "approval/krypel/bcrypt_aead.h"
#include "approval/krypel/krypel_known_answer.h"
#include "approval/krypel_library.h"
#include "platform/win32/module_path.h"
#include "platform/win32/win32_file_version_reader.h"
#include "platform/win32/win32_library_loader.h"

namespace morvalen::approval {
namespace {

// The key and nonce are fixed, which makes the sealed output deterministic. So it must equal the
// stored ciphertext, and opening that ciphertext must give back the plain text.
TEST(KrypelLibraryTest, KnownAnswerOfTheWindowsCipher) {
  krypel::BCryptAead aead;
  EXPECT_EQ(krypel::SealText(aead, krypel::known_answer::TheKey(), krypel::known_answer::TheNonce(),
                             krypel::known_answer::kPlain),
            krypel::known_answer::kCipherText);
  EXPECT_EQ(krypel::OpenText(aead, krypel::known_answer::TheKey(), krypel::known_answer::kCipherText),
            krypel::known_answer::kPlain);
}

TEST(KrypelLibraryTest, LoadedByNameItKeepsTheBufferContract) {
  platform::Win32LibraryLoader loader;
  KrypelLibrary cipher(loader);
  // The frame is "0450" plus 450 blanks, 454 characters in all. The output buffer is pre-filled
  // with blanks so the written text can be found as everything up to the last non-blank.
  const std::string frame = "0450" + std::string(450, ' ');
  std::vector<char> out(kCipherBufferSize, ' ');
  ASSERT_EQ(cipher.KrypelEncrypt(frame.c_str(), static_cast<int>(frame.size()), out.data()), 0);
  std::string text(out.begin(), out.end());
  size_t end = text.find_last_not_of(' ');
  ASSERT_NE(end, std::string::npos);
  EXPECT_NE(text[0], ' ');
  EXPECT_EQ(text[end], krypel::kTerminator);
  // text[end] is the terminator, and the first blank or '#' is at end. So nothing before the
  // terminator is a blank or a '#'.
  EXPECT_EQ(text.find_first_of(" #"), end) << "one terminator, no blanks inside";

  auto first = EncryptFrame(cipher, frame), second = EncryptFrame(cipher, frame);
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second) << "every message draws a fresh nonce";
  EXPECT_EQ(DecryptFrame(cipher, *first), frame);
  std::string damaged = *first;
  // Character 10 always changes: to 'B' if it was 'A', otherwise to 'A'. Decryption must then
  // reject the frame.
  damaged[10] = damaged[10] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(DecryptFrame(cipher, damaged));
  EXPECT_FALSE(DecryptFrame(cipher, "garbage!"));
  // A null input with a nonzero length must return the bad-arguments code rather than be read.
  EXPECT_EQ(cipher.KrypelEncrypt(nullptr, 3, out.data()), krypel::kKrypelBadArguments);
}

// Without its key file the library fails plainly and writes nothing.
TEST(KrypelLibraryTest, WithoutAKeyEveryCallFailsAndTheBufferStaysBlank) {
  wchar_t temp[MAX_PATH];
  ASSERT_GT(::GetTempPathW(MAX_PATH, temp), 0u);
  // The folder name carries the process id, so concurrent runs do not share a folder. The renamed
  // copy has no Krypel.ini beside it, so it has no key.
  std::filesystem::path folder = std::filesystem::path(temp) / ("krypel-nokey-" + std::to_string(::GetCurrentProcessId()));
  std::filesystem::create_directories(folder);
  std::filesystem::path copy = folder / "KrypelNoKey.dll";
  std::filesystem::copy_file(platform::win32::BesideProgram("Krypel.dll"), copy,
                             std::filesystem::copy_options::overwrite_existing);
  platform::Win32LibraryLoader loader;
  auto library = loader.Load(copy.string());
  ASSERT_NE(library, nullptr);
  // The entry points are called directly, bypassing KrypelLibrary, so the raw return codes can be
  // checked.
  auto encrypt = reinterpret_cast<KrypelEntry>(library->Symbol("KrypelEncrypt"));
  auto decrypt = reinterpret_cast<KrypelEntry>(library->Symbol("KrypelDecrypt"));
  std::vector<char> out(kCipherBufferSize, ' ');
  EXPECT_EQ(encrypt("0004ABCD", 8, out.data()), krypel::kKrypelNoKey);
  EXPECT_EQ(decrypt("QUJD", 4, out.data()), krypel::kKrypelNoKey);
  // Neither failing call wrote into the buffer; all kCipherBufferSize bytes are still blanks.
  EXPECT_EQ(std::string(out.begin(), out.end()), std::string(kCipherBufferSize, ' '));
  // The library is released before the folder is removed, because Windows keeps a loaded DLL's
  // file from being deleted. The error_code keeps a failed cleanup from throwing.
  library.reset();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

// The update programs read the versions of the files they manage; the cipher
// library is one of them.
TEST(KrypelLibraryTest, CarriesTheSuitesVersionResource) {
  const std::string dll = platform::win32::BesideProgram("Krypel.dll");
  std::optional<platform::FileVersion> version = platform::Win32FileVersionReader().Read(dll);
  ASSERT_TRUE(version) << dll;
  // The DLL's version resource must read exactly as the build's MORVALEN_VERSION_TEXT.
  EXPECT_EQ(version->ToString(), MORVALEN_VERSION_TEXT);
}

TEST(KrypelLibraryTest, AMissingLibraryFailsEveryCall) {
  // Every Load returns null, so KrypelLibrary has no entry points, and EncryptFrame must give no
  // result.
  class NoLibrary final : public platform::LibraryLoader {
   public:
    std::unique_ptr<platform::LoadedLibrary> Load(std::string_view) override { return nullptr; }
  } loader;
  KrypelLibrary cipher(loader);
  EXPECT_FALSE(EncryptFrame(cipher, "0004ABCD"));
}

}  // namespace
}  // namespace morvalen::approval
