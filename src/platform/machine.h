#pragma once
// The virtual PC: one record holding the adapter, keyboard, clock, speaker
// and DOS, and the program's own static data. It is created once and reached
// through machine() (or passed by reference); nothing else is global.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/dos_console.h"
#include "platform/dos_files.h"
#include "platform/dos_memory.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "platform/video.h"

namespace movilex {

class Machine {
 public:
  Machine(Host& host, Clock clock);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Host& host;
  Clock clock;
  VideoState video;
  Keyboard keyboard;
  SpeakerState speaker;
  DosConsoleState console;
  DosFilesState files;
  DosMemoryState memory;

  // The program's static data: one record of each type, made with its
  // initial values on first use and kept for the life of the machine.
  template <class T>
  T& program_data() {
    // Reached on every console call, so each type has a number of its own,
    // the same in every machine, that indexes its record directly.
    const size_t index = program_data_index<T>();
    if (index < by_index_.size() && by_index_[index] != nullptr) {
      return static_cast<Holder<T>*>(by_index_[index])->value;
    }
    auto holder = std::make_unique<Holder<T>>();
    T& value = holder->value;
    keep(index, std::move(holder));
    return value;
  }

 private:
  struct Slot {
    virtual ~Slot() = default;
  };
  template <class T>
  struct Holder : Slot {
    T value{};
  };
  static size_t next_program_data_index();
  template <class T>
  static size_t program_data_index() {
    static const size_t index = next_program_data_index();
    return index;
  }
  void keep(size_t index, std::unique_ptr<Slot> slot);
  // The records in the order they were made, and the same records by their
  // type's number.
  std::vector<std::unique_ptr<Slot>> statics_;
  std::vector<Slot*> by_index_;
};

namespace machine_detail {
extern Machine* current;
[[noreturn]] void no_machine();
}  // namespace machine_detail

// The machine the program runs on. Set for the length of a run by
// MachineScope; asked for outside one, it ends the process with a message.
inline Machine& machine() {
  // Checked in every build: without it the program's first service call
  // would be a null dereference far from the cause.
  if (machine_detail::current == nullptr) [[unlikely]]
    machine_detail::no_machine();
  return *machine_detail::current;
}

class MachineScope {
 public:
  explicit MachineScope(Machine& m);
  ~MachineScope();
  MachineScope(const MachineScope&) = delete;
  MachineScope& operator=(const MachineScope&) = delete;

 private:
  Machine* previous_;
};

// Keyboard BIOS (interrupt 16h, function 00h): the next keystroke, waiting
// for the host to deliver one when the buffer is empty.
KeyStroke keyboard_wait_key(Machine& m);

// Pushes a keystroke as the keyboard interrupt does; Ctrl+C (character 3)
// breaks off the program with status 130, as Ctrl-Break did.
void keyboard_type(Machine& m, KeyStroke key);

// The BIOS tick counter, and one step of a busy wait on it.
uint32_t clock_ticks(Machine& m);
void clock_wait_step(Machine& m);

// I/O ports: the timer (40h-43h) and the speaker gate (61h).
void port_out(Machine& m, uint16_t port, uint8_t value);
uint8_t port_in(Machine& m, uint16_t port);

// Ends the program with `status`: the host is told and the process left.
[[noreturn]] void machine_terminate(Machine& m, int status);

}  // namespace movilex
