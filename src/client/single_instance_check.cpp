/*
 * Keeps one running copy per executable file name. The path is cut to its last component and
 * claimed through SingleInstance. Only when the claim reports kAlreadyRunning does it show an
 * error box holding the full path and the notice text, then return false.
 */
#include "client/single_instance_check.h"

#include "platform/text_codec.h"

namespace morvalen::client {

std::string ExecutableFileName(std::string_view path) {
  // Either separator counts, so Windows and POSIX paths both work; with no separator the whole
  // input is the name.
  const size_t slash = path.find_last_of("\\/");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string AlreadyRunningText(std::string_view executable_path) {
  return std::string(executable_path) + "\r\n\r\n" + platform::Utf8ToAnsi("프로그램이 이미 실행중입니다.      ");
}

bool CheckSingleInstance(platform::SingleInstance& instance, platform::MessageBoxes& boxes,
                         std::string_view executable_path) {
  if (instance.Claim(ExecutableFileName(executable_path)) != platform::InstanceClaim::kAlreadyRunning) return true;
  boxes.Show({.text = AlreadyRunningText(executable_path),
              .caption = {},
              .icon = platform::MessageBoxIcon::kError,
              .buttons = platform::MessageBoxButtons::kOk,
              .owner = 0});
  return false;
}

}  // namespace morvalen::client
