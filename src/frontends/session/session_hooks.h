#pragma once
// What a front-end at a person's keys tells whoever started it: each key the
// program is given, in order, each F12 picture (by its name without
// ".png"), and the end of the session, also when it ends through exit.
// That is what a recording of the session needs. Unset hooks are not called.

#include <functional>
#include <string>

#include "platform/keyboard.h"

namespace movilex {

struct SessionHooks {
  std::function<void(KeyStroke)> key_typed;
  std::function<void(const std::string&)> screenshot_taken;
  std::function<void()> session_ended;
};

}  // namespace movilex
