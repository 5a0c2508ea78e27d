/*
 * Runs the movilex binary through the shell in a temporary folder made for each test. play writes
 * the script there and hands over to play_file, and TearDown removes the folder with all it holds.
 */
#include "support/binary_run.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

namespace movilex::testing {

namespace fs = std::filesystem;

int run_command(const std::string& command) {
  // std::system gives back a wait status, not the exit code: on Linux an exit with 2 arrives as
  // 512 and has to be unpacked.
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string line_of(const std::string& text, int n) {
  std::istringstream in(text);
  std::string l;
  for (int i = 0; i <= n && std::getline(in, l); ++i) {
  }
  return l;
}

void BinaryRun::SetUp() {
  // mkdtemp fills in the X's in place, so dir_ is set only afterwards.
  char pattern[] = "/tmp/movilex-run-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  dir_ = pattern;
}

void BinaryRun::TearDown() {
  fs::remove_all(dir_);
}

int BinaryRun::play_file(const std::string& script, const std::string& options) {
  return run_command("cd " + dir_.string() + " && " MOVILEX_BINARY " --play " + script + " " +
                     options + " >stdout.txt 2>stderr.txt");
}

int BinaryRun::play(const std::string& script, const std::string& options) {
  write("script.txt", script);
  return play_file("script.txt", options);
}

void BinaryRun::write(const std::string& name, const std::string& text) {
  std::ofstream(dir_ / name, std::ios::binary) << text;
}

}  // namespace movilex::testing
