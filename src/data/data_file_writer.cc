#include "data/data_file_writer.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/dos_console.h"
#include "platform/dos_files.h"
#include "platform/machine.h"
#include "runtime/format.h"
#include "shell/console.h"
#include "shell/screens.h"

namespace movilex {

namespace {

constexpr std::size_t NAME_LIMIT = 127;

// Collects the text of a block and hands it to DOS in pieces, as the C
// library's buffered output did; line ends become CR LF on the way. Remembers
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

// The part of a typed name that names its folder: up to the last separator,
// or the drive; empty for the current folder.
std::string folder_part(const std::string& name) {
  const std::size_t separator = name.find_last_of("\\/");
  if (separator != std::string::npos) return name.substr(0, separator + 1);
  if (name.size() >= 2 && name[1] == ':') return name.substr(0, 2);
  return "";
}

// Nothing was written, or what was written is not to be trusted: the name
// on row 14 in the reader's words, over whatever stood there.
void complain(const std::string& name) {
  set_cursor(14, 16);
  clear_to_eol();
  put_text_at(14, 16, "I Cant open ", 13, 0x0C);
  print_text(name);
  error_tone();
}

// A new version of a plain file goes to a file of its own beside it and
// takes the old one's place only once it is complete and on the disk, so
// that a failure leaves the old version as it was.
bool replace_file(Machine& m, const std::string& name, const double* x, const double* y,
                  int16_t count) {
  // The old file must be one the user may change.
  DosHandleResult check = dos_open(m, name, DosAccess::WRITE);
  if (check.error != 0) return false;
  dos_close(m, check.handle);

  std::string temporary;
  DosHandleResult file = dos_create_unique(m, folder_part(name), temporary);
  if (file.error != 0) return false;
  bool ok = write_block(m, file.handle, x, y, count);
  ok = ok && dos_commit(m, file.handle) == 0;
  ok = dos_close(m, file.handle) == 0 && ok;
  ok = ok && dos_rename(m, temporary, name) == 0;
  if (!ok) dos_delete(m, temporary);
  return ok;
}

bool write_to(Machine& m, uint16_t handle, const double* x, const double* y, int16_t count) {
  bool ok = write_block(m, handle, x, y, count);
  // Closing ends a printer's job, which may fail too.
  return dos_close(m, handle) == 0 && ok;
}

}  // namespace

void write_data_file(const double* x, const double* y, int16_t count) {
  Machine& m = machine();
  show_screen_header("File Data Routine");
  put_text_at(8, 16, "You may output to any valid DOS File/Device", 43, 0x0B);
  put_text_at(10, 16, "Enter the File or Device name ..:", 33, 0x0B);

  const std::string name = dos_read_line(m, NAME_LIMIT);
  const auto length = int16_t(name.size());

  // Shows "Writing........" once the file or device is open, then writes.
  auto write_opened = [&](DosHandleResult file) {
    if (file.error != 0) return false;
    put_text_at(14, 16, "Writing........", 15, 0x0C);
    return write_to(m, file.handle, x, y, count);
  };

  DosHandleResult probe = dos_open(m, name, DosAccess::READ);
  bool ok = false;
  if (probe.error != 0) {
    // A name this short that names nothing is no file the user can mean.
    if (length < 2) {
      complain(name);
      return;
    }
    put_text_at(12, 16, "Creating ", 9, 0x0C);
    print_text(name);
    ok = write_opened(dos_create(m, name));
  } else {
    const DosInfoResult info = dos_device_info(m, probe.handle);
    dos_close(m, probe.handle);
    const bool plain_file = (info.info & (DOS_INFO_DEVICE | DOS_INFO_HOST_SPECIAL)) == 0;

    put_text_at(12, 16, "File ", 5, 0x0C);
    put_text_at(12, 21, name.c_str(), length, 0x0E);
    put_text_at(12, int16_t(22 + length), " exists, 'e' to erase or 'a' to add to it: ", 43, 0x0C);
    const uint8_t key = dos_read_char_echo(m);
    if (key == 0) dos_read_char_no_echo(m);  // the scan code of a key without a character

    if ((key == 'e' || key == 'E') && plain_file) {
      put_text_at(14, 16, "Writing........", 15, 0x0C);
      ok = replace_file(m, name, x, y, count);
    } else if (key == 'e' || key == 'E') {
      ok = write_opened(dos_create(m, name));
    } else {
      ok = write_opened(dos_open_append(m, name));
    }
  }
  if (!ok) {
    complain(name);
    return;
  }
  // The tone tells that the file is written.
  error_tone();
}

}  // namespace movilex
