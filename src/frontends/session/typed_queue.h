#pragma once
// What a person typed, in the order typed: the keys for the program and the
// pictures of the screen asked for between them (F12). A picture shows what
// the keys typed before it did, so it waits until the program has taken
// every one of them and waits for the next, as a play script's shot does;
// the keys after it wait behind it. A recording of the session then replays
// each picture at the moment it was taken.

#include <deque>
#include <functional>
#include <vector>

#include "frontends/session/session_hooks.h"
#include "platform/keyboard.h"

namespace movilex {

class Machine;

class TypedQueue {
 public:
  void key(KeyStroke key) { typed_.push_back({false, key}); }
  void keys(const std::vector<KeyStroke>& keys);
  void picture() { typed_.push_back({true, {}}); }
  bool empty() const { return typed_.empty(); }

  // Types the keys into the machine's keyboard, telling the hooks of each,
  // as far as the first picture. `take_picture` is called for a picture
  // once the keyboard is empty, and the keys after it follow; without one
  // (the program is busy rather than waiting for a key) pictures wait.
  void hand_on(Machine& m, const SessionHooks& hooks,
               const std::function<void()>& take_picture = {});

 private:
  struct Typed {
    bool picture = false;
    KeyStroke key;
  };
  std::deque<Typed> typed_;
};

}  // namespace movilex
