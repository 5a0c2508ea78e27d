/*
 * Hands typed keys to the machine in order, halting at a picture that cannot be taken yet.
 */
#include "frontends/session/typed_queue.h"

#include "platform/machine.h"

namespace movilex {

void TypedQueue::keys(const std::vector<KeyStroke>& keys) {
  for (const KeyStroke& k : keys) key(k);
}

void TypedQueue::hand_on(Machine& m, const SessionHooks& hooks,
                         const std::function<void()>& take_picture) {
  while (!typed_.empty()) {
    const Typed t = typed_.front();
    if (t.picture) {
      // The picture stays at the front, so the next call tries it again before any later key.
      if (!take_picture || !m.keyboard.empty()) return;
      typed_.pop_front();
      take_picture();
      continue;
    }
    typed_.pop_front();
    if (hooks.key_typed) hooks.key_typed(t.key);
    keyboard_type(m, t.key);
  }
}

}  // namespace movilex
