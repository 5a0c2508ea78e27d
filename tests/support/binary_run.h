#pragma once
// The movilex binary started as a user would start it, in a temporary folder
// of its own: the end-to-end tests' one fixture.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace movilex::testing {

// Runs a shell command; gives back its exit status, or -1 when it did not
// exit by itself.
int run_command(const std::string& command);

// The whole contents of a file, empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

// Line n (from 0) of a text, without its LF; past the end, the last line.
std::string line_of(const std::string& text, int n);

class BinaryRun : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs `movilex --play SCRIPT OPTIONS` in the folder, standard output and
  // error into stdout.txt and stderr.txt there.
  int play_file(const std::string& script, const std::string& options = "");
  // The same with the script's text written into script.txt first.
  int play(const std::string& script, const std::string& options = "");

  void write(const std::string& name, const std::string& text);
  std::string read(const std::string& name) const { return read_file(dir_ / name); }
  static std::string line(const std::string& text, int n) { return line_of(text, n); }

  std::filesystem::path dir_;
};

}  // namespace movilex::testing
