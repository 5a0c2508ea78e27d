#pragma once
// A test's PATH for as long as it runs: a system that has, or lacks, a
// print spooler where the program looks for one.

#include <cstdlib>
#include <string>

namespace movilex::testing {

class SearchPath {
 public:
  explicit SearchPath(const std::string& dirs) {
    if (const char* old = std::getenv("PATH")) old_ = old;
    setenv("PATH", dirs.c_str(), 1);
  }
  ~SearchPath() { setenv("PATH", old_.c_str(), 1); }
  SearchPath(const SearchPath&) = delete;
  SearchPath& operator=(const SearchPath&) = delete;

 private:
  std::string old_;
};

}  // namespace movilex::testing
