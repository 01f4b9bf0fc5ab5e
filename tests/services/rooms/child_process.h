#pragma once
// A program of the build run as a child process for integration tests: its standard
// output and error go to files, it is waited for with a bound, and it is killed when the
// test ends early.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace skirmish::test {

class ChildProcess {
 public:
  // Starts `argv[0]` with the arguments; output goes to `<logs>/<name>.out` and `.err`.
  ChildProcess(std::vector<std::string> argv, const std::filesystem::path& logs, const std::string& name);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  void signal(int sig) const;
  // The exit status (128 + signal when killed), or nothing if it still runs after `seconds`.
  std::optional<int> waitFor(double seconds);
  std::string output() const;
  std::string errors() const;
  // Waits up to `seconds` for `text` to appear in the standard error; true if it did.
  bool waitForError(const std::string& text, double seconds) const;

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::filesystem::path out_;
  std::filesystem::path err_;
};

// A fresh folder for one test's logs, under the system's temporary folder.
std::filesystem::path makeLogFolder(const std::string& test);

}  // namespace skirmish::test
