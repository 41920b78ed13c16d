/*
 * Starts the tested program and collects what it prints and how it ends, under a time limit. A
 * command is put together from wrapper, launcher, binary and arguments, then run either with
 * stdout on a pipe and stderr in a scratch file, or on a pseudo-terminal that carries both. With
 * the pipe, ReadSome is the one place that takes in output and enforces the deadline;
 * WaitForOutput and Finish are loops around it. Finish reaps the process, and the destructor does
 * so for a run that was never finished.
 */
#include "tests/support/run_sorvela.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/support/fixtures.h"

extern char** environ;

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// An unset variable and an empty one look the same to the callers, which then use their default.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : value;
}

// The launcher, when set, comes first and receives the program's path as its argument.
std::vector<std::string> Launched(const std::string& program) {
  std::vector<std::string> command;
  const std::string launcher = Environment("SORVELA_TEST_LAUNCHER");
  if (!launcher.empty()) command.push_back(launcher);
  command.push_back(program);
  return command;
}

std::string TestedBinary() {
  const std::string named = Environment("SORVELA_TEST_BINARY");
  return named.empty() ? std::string(SORVELA_BINARY) : named;
}

}  // namespace

// The wrapper goes outermost, so it also covers the launcher: wrapper, launcher, binary, then
// `args`.
std::vector<std::string> SorvelaCommand(const std::vector<std::string>& args, const std::vector<std::string>& wrapper) {
  std::vector<std::string> command = wrapper;
  for (const std::string& part : TestedCommand()) command.push_back(part);
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

std::vector<std::string> TestedCommand() { return Launched(TestedBinary()); }

bool TestsWindowsBuild() { return TestedBinary().ends_with(".exe"); }

// The helper is looked for in the folder of the tested binary and goes through the same launcher.
std::vector<std::string> WindowsHelperCommand(const std::string& name, const std::vector<std::string>& args) {
  const std::filesystem::path folder = std::filesystem::path(TestedBinary()).parent_path();
  std::vector<std::string> command = Launched((folder / (name + ".exe")).string());
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

RunningSorvela::RunningSorvela(const std::vector<std::string>& args, const std::string& directory,
                               const std::vector<std::string>& wrapper, std::chrono::seconds limit)
    : RunningProgram(SorvelaCommand(args, wrapper), directory, limit) {}

RunningProgram::RunningProgram(const std::vector<std::string>& command, const std::string& directory,
                               std::chrono::seconds limit)
    : captureDir_(MakeScratchDirectory()), deadline_(std::chrono::steady_clock::now() + limit) {
  // Stderr goes to a file, so only one pipe needs draining and the program cannot stall on a full
  // stderr pipe.
  errPath_ = captureDir_ + "/stderr";
  int pipeEnds[2];
  // Close-on-exec keeps both original ends out of the program; the dup2 below gives it a copy as
  // stdout without that flag.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
  out_ = pipeEnds[0];
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // File actions run in the order they were added, so the directory changes last, just before the
  // program is executed.
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());

  std::vector<std::string> all = command;
  std::vector<char*> argv;
  // By reference, because argv must point into `all`, which outlives the spawn call; pointers into
  // a loop copy would dangle.
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const int started = posix_spawn(&pid_, all.front().c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end, or read would never report the end of the output.
  close(pipeEnds[1]);
  if (started != 0) throw std::runtime_error("cannot start " + all.front());
}

RunningProgram::~RunningProgram() {
  // Finish sets pid_ to -1, so this stops and reaps only a run that was left unfinished.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
  std::error_code ignored;
  std::filesystem::remove_all(captureDir_, ignored);
}

// Appends one chunk to output_ and returns true; false means the output has ended, was closed, or
// the deadline has passed.
bool RunningProgram::ReadSome() {
  if (out_ < 0) return false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(pid_, SIGKILL);
      killed_ = true;
      return false;
    }
    pollfd ready{out_, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) continue;
    // A timeout goes back to the top, where the deadline check does the killing.
    if (polled == 0) continue;
    char chunk[65536];
    const ssize_t got = read(out_, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      close(out_);
      out_ = -1;
      return false;
    }
    output_.append(chunk, static_cast<std::size_t>(got));
    return true;
  }
}

// Searches everything gathered so far, so text printed earlier counts and text split between two
// reads is still found.
bool RunningProgram::WaitForOutput(const std::string& text) {
  while (output_.find(text) == std::string::npos)
    if (!ReadSome()) return false;
  return true;
}

// Valid only until Finish, which reaps the process and gives up its id.
void RunningProgram::Signal(int signal) { kill(pid_, signal); }

// With the only read end closed, the program's next write to stdout meets a broken pipe; ReadSome
// then returns false at once.
void RunningProgram::CloseOutput() {
  if (out_ >= 0) close(out_);
  out_ = -1;
}

RunResult RunningProgram::Finish() {
  while (ReadSome()) {
  }
  int wait = 0;
  waitpid(pid_, &wait, 0);
  pid_ = -1;
  RunResult result;
  // Death by a signal is reported as a shell does: SIGKILL, 9, gives 137.
  result.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : 128 + WTERMSIG(wait);
  result.out = output_;
  result.err = Slurp(errPath_);
  if (killed_) result.err += "[killed: the run went on past its limit]\n";
  return result;
}

RunResult RunSorvela(const std::vector<std::string>& args, const std::string& directory,
                     const std::vector<std::string>& wrapper, std::chrono::seconds limit) {
  // The temporary lives until Finish has returned, so the stderr file is read before the
  // destructor removes its folder.
  return RunningSorvela(args, directory, wrapper, limit).Finish();
}

RunResult RunSorvelaOnTerminal(const std::vector<std::string>& args, const std::string& directory,
                               const std::vector<std::string>& wrapper, std::chrono::seconds limit) {
  std::vector<std::string> all = SorvelaCommand(args, wrapper);
  std::vector<char*> argv;
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const auto deadline = std::chrono::steady_clock::now() + limit;

  int terminal;
  winsize size{};
  size.ws_row = 50;
  size.ws_col = 80;
  // The child gets the terminal as stdin, stdout and stderr, so `out` holds both streams and `err`
  // only the note about the limit.
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, &size);
  if (pid < 0) throw std::runtime_error("cannot open a pseudo-terminal");
  if (pid == 0) {
    if (chdir(directory.c_str()) == 0) execv(argv[0], argv.data());
    // Reached when chdir or execv fails; _exit ends the forked copy without running the test
    // process's exit handlers.
    _exit(127);
  }
  RunResult result;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      result.err = "[killed: the run went on past its limit]\n";
      break;
    }
    pollfd ready{terminal, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[4096];
    const ssize_t got = read(terminal, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // EIO once the program has ended and closed its side
    result.out.append(chunk, static_cast<std::size_t>(got));
  }
  close(terminal);
  int wait = 0;
  waitpid(pid, &wait, 0);
  result.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : 128 + WTERMSIG(wait);
  return result;
}

// No value means the test cannot run unprivileged here; an empty wrapper means the tests already
// run without root.
std::optional<std::vector<std::string>> UnprivilegedWrapper() {
  // wine refuses a prefix that another user owns: such tests are skipped.
  if (TestsWindowsBuild()) return std::nullopt;
  if (geteuid() != 0) return std::vector<std::string>{};
  if (!FileExists("/usr/bin/setpriv")) return std::nullopt;
  return std::vector<std::string>{"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
}

bool MakeFullDevice(const std::string& path) {
  // Character device 1,7 is Linux's /dev/full, where writes fail with ENOSPC. When mknod fails,
  // whatever stands at `path` is left alone.
  if (geteuid() != 0 || mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) return false;
  const int device = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  // Creating the node does not prove it can be used, so one byte is tried; errno is read before
  // close can change it.
  const bool full = device >= 0 && write(device, "x", 1) < 0 && errno == ENOSPC;
  if (device >= 0) close(device);
  if (!full) unlink(path.c_str());
  return full;
}
