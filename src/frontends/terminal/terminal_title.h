#pragma once
// The terminal's title, where the session names its F12 pictures: the title
// the terminal had is kept on xterm's title stack (XTWINOPS 22 and 23) and
// put back when the program leaves. The Linux console has no title, and
// would show the text of one, so it is given none.

#include <string>
#include <string_view>

namespace movilex {

class TerminalTitle {
 public:
  explicit TerminalTitle(bool has_title = true) : has_title_(has_title) {}

  // The bytes that set the title; control characters and what is not ASCII
  // in it become '?'.
  std::string set(std::string_view title);
  // The bytes that put back the title the terminal had; empty when it was
  // never changed.
  std::string give_back();

 private:
  bool has_title_;
  bool pushed_ = false;
};

}  // namespace movilex
