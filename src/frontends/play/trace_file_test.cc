#include "frontends/play/trace_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace movilex {
namespace {

namespace fs = std::filesystem;

class TraceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/movilex-trace-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string contents() const {
    std::ifstream in(path(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path path() const { return dir_ / "trace.txt"; }

  fs::path dir_;
};

// Short lines by the thousand and lines longer than the memory kept for
// them, all in their order.
TEST_F(TraceFileTest, LinesComeOutInOrderWhateverTheirLength) {
  std::string wanted, error;
  {
    TraceFile t;
    ASSERT_TRUE(t.open(path(), &error)) << error;
    for (int i = 0; i < 30000; ++i) {
      const std::string line =
          i % 10000 == 5 ? std::string(100000, char('a' + i % 26)) : "key " + std::to_string(i);
      ASSERT_TRUE(t.add(line, &error)) << error;
      wanted += line + '\n';
    }
    ASSERT_TRUE(t.close(&error)) << error;
  }
  EXPECT_TRUE(contents() == wanted);
}

// A signal that ends the process, or a crash, still leaves every line
// traced so far, and the process ends by that signal as it would have.
TEST_F(TraceFileTest, ASignalThatEndsTheRunLeavesTheTrace) {
  for (int sig : {SIGTERM, SIGINT, SIGABRT}) {
    SCOPED_TRACE(::testing::Message() << "signal " << sig);
    fs::remove(path());
    EXPECT_EXIT(
        {
          TraceFile t;
          std::string error;
          if (!t.open(path(), &error)) std::_Exit(3);
          t.add("key F1", &error);
          t.add("mode 6", &error);
          raise(sig);
          std::_Exit(4);
        },
        ::testing::KilledBySignal(sig), "");
    EXPECT_EQ(contents(), "key F1\nmode 6\n");
  }
}

TEST_F(TraceFileTest, RefusesASecondTraceAndAFileItCannotWrite) {
  std::string error;
  TraceFile first, second, nowhere;
  ASSERT_TRUE(first.open(path(), &error)) << error;
  EXPECT_FALSE(second.open(dir_ / "other.txt", &error));
  ASSERT_TRUE(first.close(&error));

  EXPECT_FALSE(nowhere.open(dir_ / "missing" / "trace.txt", &error));
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
  EXPECT_FALSE(nowhere.add("key F1", &error));
}

// A trace goes to a file, a pipe or the standard output. A pipe that no
// program reads is refused at once rather than waited on, and so is any
// other device; a reader that goes away shows when the lines are written,
// at the latest on closing.
TEST_F(TraceFileTest, TargetsOtherThanFilesAndPipes) {
  const fs::path pipe = dir_ / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    fs::path target;
    const char* error;
  };
  const Case refused[] = {
      {pipe, "no program reads the pipe"},
      {"/dev/zero", "not a file, a pipe or the standard output"},
      {dir_, "Is a directory"},
  };
  for (const Case& c : refused) {
    std::string error;
    TraceFile t;
    EXPECT_FALSE(t.open(c.target, &error)) << c.target;
    EXPECT_EQ(error, c.error) << c.target;
  }

  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::string error;
  TraceFile t;
  ASSERT_TRUE(t.open(pipe, &error)) << error;
  EXPECT_TRUE(t.add("key F1", &error));
  ::close(reader);
  // The program ignores SIGPIPE, so that the write fails instead.
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);
  EXPECT_FALSE(t.close(&error));
  ::sigaction(SIGPIPE, &previous, nullptr);
  EXPECT_EQ(error, "Broken pipe");
}

}  // namespace
}  // namespace movilex
