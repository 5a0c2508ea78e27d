#include "data/data_file_writer.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "data/input_fields.h"
#include "platform/dos_files.h"
#include "platform/machine.h"
#include "runtime/format.h"
#include "shell/console.h"
#include "shell/screens.h"

namespace movilex {

namespace {

// Collects the text of a block and hands it to DOS in pieces of 4 KB, as a
// buffered text-mode stream does; line ends become CR LF on the way. Remembers
// whether every byte arrived.
class BlockWriter {
 public:
  BlockWriter(Machine& m, uint16_t handle) : m_(m), handle_(handle) {}

  void add(std::string_view text) {
    for (char c : text) {
      if (c == '\n') buffer_ += '\r';
      buffer_ += c;
    }
    if (buffer_.size() >= PIECE) flush();
  }

  // False when a piece did not go out whole: an error, or a full disk.
  bool flush() {
    std::size_t done = 0;
    while (ok_ && done < buffer_.size()) {
      const auto length = uint16_t(std::min<std::size_t>(buffer_.size() - done, PIECE));
      DosTransfer t =
          dos_write(m_, handle_, reinterpret_cast<const uint8_t*>(buffer_.data() + done), length);
      if (t.error != 0 || t.count != length) ok_ = false;
      done += length;
    }
    buffer_.clear();
    return ok_;
  }

 private:
  static constexpr std::size_t PIECE = 4096;
  Machine& m_;
  uint16_t handle_;
  std::string buffer_;
  bool ok_ = true;
};

bool write_block(Machine& m, uint16_t handle, const double* x, const double* y, int16_t count) {
  BlockWriter out(m, handle);
  out.add(format("%d \n", count));
  for (int16_t i = 0; i < count; ++i) out.add(format("%lf %e\n", x[i], y[i]));
  return out.flush();
}

// Nothing was written, or what was written is not kept: the name on row 14
// in the reader's words, over whatever stood there, until a key is pressed,
// so that no one takes the screen that follows for a saved file.
void complain(const std::string& name) {
  set_cursor(14, 16);
  clear_to_eol();
  put_text_at(14, 16, "I Cant open ", 13, 0x0C);
  print_text(name);
  error_tone();
  // A row below the name's, which ends on row 15 unless it holds tabs.
  const auto row = int16_t(std::clamp(get_cursor_row() + 1, 16, 24));
  set_cursor(row, 0);
  clear_to_eol();
  put_text_at(row, 16, "Press any key to continue ", 26, 0x0C);
  // The failure must be seen and answered: a scan code left by the e/a key
  // does not answer it, and none of this key's goes on to the caller's next
  // read, where it could act on the data that were not saved.
  read_whole_key();
}

// Writes the block through a handle just opened. DOS keeps the file as it
// was unless every byte went out and the close put them on the disk.
bool write_to(Machine& m, DosHandleResult file, const double* x, const double* y, int16_t count) {
  if (file.error != 0) return false;
  put_text_at(14, 16, "Writing........", 15, 0x0C);
  if (!write_block(m, file.handle, x, y, count)) {
    dos_abandon(m, file.handle);
    return false;
  }
  return dos_close(m, file.handle) == 0;
}

}  // namespace

void write_data_file(const double* x, const double* y, int16_t count) {
  Machine& m = machine();
  show_screen_header("File Data Routine");
  put_text_at(8, 16, "You may output to any valid DOS File/Device", 43, 0x0B);
  put_text_at(10, 16, "Enter the File or Device name ..:", 33, 0x0B);

  const std::string name = input_file_name();
  const auto length = int16_t(name.size());

  DosHandleResult probe = dos_open(m, name, DosAccess::READ);
  // Only a name that nothing answers to is new: a file that may not be read,
  // or a device of the host, still exists and is not replaced unasked.
  const bool missing =
      probe.error == DOS_ERROR_FILE_NOT_FOUND || probe.error == DOS_ERROR_PATH_NOT_FOUND;
  // A name that stands for several files in different cases is none of them.
  if (probe.error == DOS_ERROR_AMBIGUOUS_NAME) {
    complain(name);
    return;
  }
  bool ok = false;
  if (missing) {
    // A name this short that names nothing is no file the user can mean.
    if (length < 2) {
      complain(name);
      return;
    }
    put_text_at(12, 16, "Creating ", 9, 0x0C);
    print_text(name);
    ok = write_to(m, dos_create(m, name), x, y, count);
  } else {
    if (probe.error == 0) dos_close(m, probe.handle);
    put_text_at(12, 16, "File ", 5, 0x0C);
    put_text_at(12, 21, name.c_str(), length, 0x0E);
    put_text_at(12, int16_t(22 + length), " exists, 'e' to erase or 'a' to add to it: ", 43, 0x0C);
    // A key without a character adds; its scan code is the caller's next key.
    const uint8_t key = read_single_key(KeyEcho::ON);
    const bool erase = key == 'e' || key == 'E';
    ok = write_to(m, erase ? dos_create(m, name) : dos_open_append(m, name), x, y, count);
  }
  if (!ok) {
    complain(name);
    return;
  }
  // The tone tells that the file is written.
  error_tone();
}

}  // namespace movilex
