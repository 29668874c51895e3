#pragma once
// This test binary started again as a child process to run one test of its own (a writer to be
// killed part-way), with posix_spawn. Not with QProcess: under ThreadSanitizer, a QProcess start
// leaves the parent's thread state broken (the locks it takes afterwards go unseen, so every later
// test reports races, and the next thread it starts ends the run).

#include <QCoreApplication>

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace kavro::test {

// Starts the test `filter` names in a child, with this process's environment less the GTEST_ ones (the
// child runs its one test unsharded) plus `extraEnv` ("NAME=value"), its stdout and stderr on
// `outputFd`. The child's pid, or -1 when it could not be started (`why` says so).
inline pid_t spawnChildTest(const std::string& filter, const std::vector<std::string>& extraEnv, int outputFd,
                            std::string* why) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "GTEST_", 6) != 0) env.emplace_back(*e);
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string exe = QCoreApplication::applicationFilePath().toStdString();
  std::string filterArg = "--gtest_filter=" + filter;
  std::string disabled = "--gtest_also_run_disabled_tests";
  char* argv[] = {exe.data(), filterArg.data(), disabled.data(), nullptr};

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, outputFd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&files, outputFd, STDERR_FILENO);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, exe.c_str(), &files, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&files);
  if (spawned == 0) return pid;
  if (why != nullptr) *why = std::strerror(spawned);
  return -1;
}

// Waits for the child to end; its wait status.
inline int waitForChild(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace kavro::test
