// `cmake --install` into a folder of its own: the program, its manual page,
// the guide with its pictures, the examples and the desktop entry.

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int run(const std::string& command) {
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/movilex-install-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    prefix_ = pattern;
    ASSERT_EQ(run(std::string(MOVILEX_CMAKE " --install " MOVILEX_BUILD_DIR " --prefix ") +
                  prefix_.string() + " >" + (prefix_ / "install.log").string() + " 2>&1"),
              0)
        << read(prefix_ / "install.log");
  }
  void TearDown() override { fs::remove_all(prefix_); }

  fs::path prefix_;
};

TEST_F(Install, PutsEveryFileInItsPlace) {
  const fs::path doc = prefix_ / "share/doc/movilex";
  for (const char* file :
       {"bin/movilex", "share/man/man1/movilex.1", "share/applications/movilex.desktop",
        "share/doc/movilex/guide.md", "share/doc/movilex/README.md",
        "share/doc/movilex/examples/sine.dat", "share/doc/movilex/examples/quintic.dat",
        "share/doc/movilex/examples/runge.dat", "share/doc/movilex/examples/fit-and-plot.keys"}) {
    EXPECT_TRUE(fs::is_regular_file(prefix_ / file)) << file;
  }
  EXPECT_EQ(run((prefix_ / "bin/movilex").string() + " --version >/dev/null"), 0);
  // The installed program finds its terminal front-end: without a terminal
  // it is the front-end that refuses to start, not the loading.
  EXPECT_EQ(run((prefix_ / "bin/movilex").string() + " </dev/null >" +
                (prefix_ / "terminal.txt").string() + " 2>&1"),
            1);
  EXPECT_NE(read(prefix_ / "terminal.txt").find("needs a terminal"), std::string::npos)
      << read(prefix_ / "terminal.txt");

  // Every picture the guide shows comes along with it.
  const std::string guide = read(doc / "guide.md");
  const std::regex picture(R"(\]\((images/[A-Za-z0-9_.-]+\.png)\))");
  int pictures = 0;
  for (std::sregex_iterator m(guide.begin(), guide.end(), picture), end; m != end; ++m) {
    EXPECT_TRUE(fs::is_regular_file(doc / (*m)[1].str())) << (*m)[1];
    ++pictures;
  }
  EXPECT_GT(pictures, 0);

  const std::string desktop = read(prefix_ / "share/applications/movilex.desktop");
  EXPECT_NE(desktop.find("\nExec=movilex --window\n"), std::string::npos);
  EXPECT_NE(desktop.find("\nTerminal=false\n"), std::string::npos);
}

// Building the program alone, as an installation does, asks for none of the
// libraries that only the tests use: here libsixel, hidden from pkg-config,
// and GoogleTest and Google Benchmark, hidden from find_package. Without a
// word about the tests, as a newcomer configures, they are left out with one
// line saying so.
TEST(Configure, WithoutTheTestsNeedsNoTestLibrary) {
  char pattern[] = "/tmp/movilex-configure-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  const fs::path modules = dir / "pkgconfig";
  fs::create_directory(modules);
  std::istringstream path([] {
    FILE* p = popen("pkg-config --variable pc_path pkg-config", "r");
    std::string out;
    char buffer[512];
    while (p && std::fgets(buffer, sizeof buffer, p)) out += buffer;
    if (p) pclose(p);
    return out.substr(0, out.find('\n'));
  }());
  for (std::string folder; std::getline(path, folder, ':');) {
    std::error_code e;
    for (const auto& entry : fs::directory_iterator(folder, e)) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() == ".pc" && name != "libsixel.pc" &&
          !fs::exists(modules / name)) {
        fs::create_symlink(entry.path(), modules / name);
      }
    }
  }
  const std::pair<const char*, int> cases[] = {
      {"-DMOVILEX_TESTS=OFF -DMOVILEX_BENCH=OFF", 0},
      {"-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON", 1},
  };
  for (const auto& [options, notes] : cases) {
    const fs::path build = dir / "build";
    fs::remove_all(build);
    const fs::path log = dir / "configure.log";
    EXPECT_EQ(run("PKG_CONFIG_LIBDIR=" + modules.string() +
                  " " MOVILEX_CMAKE " -S " MOVILEX_SOURCE_DIR " -B " + build.string() + " " +
                  options + " >" + log.string() + " 2>&1"),
              0)
        << options << "\n"
        << read(log);
    const std::string said = read(log);
    int found = 0;
    for (std::size_t at = said.find("Not built: "); at != std::string::npos;
         at = said.find("Not built: ", at + 1)) {
      ++found;
    }
    EXPECT_EQ(found, notes) << options << "\n" << said;
    if (notes > 0) {
      EXPECT_NE(said.find("Not built: the tests (no GoogleTest with GoogleMock, libsixel) and the "
                          "benchmarks (no Google Benchmark); scripts/install-packages --test "
                          "installs what they need"),
                std::string::npos)
          << said;
    }
    EXPECT_FALSE(fs::exists(build / "CTestTestfile.cmake")) << options;
  }
  fs::remove_all(dir);
}

}  // namespace
