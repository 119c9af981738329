#pragma once
// update_run_process started from a test or a benchmark: one whole run in a
// process of its own against a server on this machine, its output (the
// figures update_run_process prints) collected.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace morvalen::testing {

struct ClientProcessRun {
  bool started = false;
  bool timed_out = false;
  int status = -1;     // as waitpid gives it
  std::string output;  // what it printed

  bool Succeeded() const { return started && !timed_out && WIFEXITED(status) && WEXITSTATUS(status) == 0; }
  // "name=value" words of the output.
  std::map<std::string, std::string> Figures() const {
    std::map<std::string, std::string> figures;
    std::istringstream words(output);
    std::string word;
    while (words >> word) {
      const std::size_t equals = word.find('=');
      if (equals != std::string::npos) figures[word.substr(0, equals)] = word.substr(equals + 1);
    }
    return figures;
  }
};

// Runs `program` (update_run_process) against the port, asked for the
// digests of `paths`, while `meanwhile` works on this thread; killed when it
// takes longer than `limit`.
inline ClientProcessRun RunClientProcess(const std::string& program, int port, const std::vector<std::string>& paths,
                                         std::chrono::seconds limit, const std::function<void()>& meanwhile = {}) {
  ClientProcessRun run;
  int out[2];
  if (::pipe(out) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<std::string> words{program, std::to_string(port)};
  words.insert(words.end(), paths.begin(), paths.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = -1;
  run.started = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (!run.started) {
    ::close(out[0]);
    return run;
  }

  std::thread reader([&] {
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, static_cast<std::size_t>(n));
  });
  if (meanwhile) meanwhile();
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (::waitpid(child, &run.status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &run.status, 0);
      run.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  reader.join();
  ::close(out[0]);
  return run;
}

}  // namespace morvalen::testing
