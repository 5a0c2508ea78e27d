#include "frontends/play/key_recorder.h"

#include <cstdio>

#include "frontends/play/escaped_text.h"
#include "platform/codepage437.h"

namespace movilex {

namespace {

// Long runs of keys are broken into lines of at most this many characters,
// and long text into quoted pieces of at most TEXT_LIMIT.
constexpr int LINE_LIMIT = 76;
constexpr std::size_t TEXT_LIMIT = 60;

// Characters, not bytes: UTF-8 continuation bytes do not count.
int width_of(const std::string& text) {
  int n = 0;
  for (const char c : text) n += (uint8_t(c) & 0xC0) != 0x80;
  return n;
}

// A keystroke that the script types as text: a printable character with
// the scan code of the key that types it. Code page 437 beyond ASCII goes
// in as its Unicode form, which the parser takes back to the same byte.
bool is_text(KeyStroke key) {
  return key.character >= 32 && key == key_for_character(key.character);
}

std::string in_quotes(const std::string& characters) {
  std::string out = "\"";
  for (const char c : characters) {
    const auto b = uint8_t(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b >= 0x7F) {
      out += utf8(cp437_to_unicode(b));
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

void KeyScriptWriter::header(const DateTime& start) {
  char when[64];
  std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d", start.year, start.month,
                start.day, start.hour, start.minute, start.second);
  out_ << "# Keys of a session at the keys, begun " << when << ".\n"
       << "# Replay: movilex --play FILE --clock \"" << when << "\"\n"
       << std::flush;
}

void KeyScriptWriter::token(const std::string& text) {
  const int width = width_of(text);
  if (line_length_ > 0 && line_length_ + 1 + width > LINE_LIMIT) end_line();
  if (line_length_ > 0) {
    out_ << ' ';
    ++line_length_;
  }
  out_ << text;
  line_length_ += width;
}

void KeyScriptWriter::end_line() {
  if (line_length_ == 0) return;
  out_ << '\n';
  line_length_ = 0;
}

void KeyScriptWriter::flush_text() {
  // Blanks at either end by name: " gc" reads as the Space that left one
  // screen and the letters typed on the next.
  std::size_t first = 0, end = text_.size();
  while (first < end && text_[first] == ' ') ++first;
  while (end > first && text_[end - 1] == ' ') --end;
  for (std::size_t i = 0; i < first; ++i) token("Space");
  if (end > first) token(in_quotes(text_.substr(first, end - first)));
  for (std::size_t i = end; i < text_.size(); ++i) token("Space");
  text_.clear();
}

void KeyScriptWriter::key(KeyStroke key) {
  if (is_text(key)) {
    text_ += char(key.character);
    if (text_.size() == TEXT_LIMIT) flush_text();
    return;
  }
  flush_text();
  if (const std::optional<std::string> name = name_for_key(key)) {
    token(*name);
    // A line for each answer: what was typed up to Enter.
    if (key == key_for_character(13)) end_line();
  } else if (key.character != 0) {
    // A keystroke no name reaches (a character from a key of its own, such
    // as the keypad's): its character is what the program reads.
    token(in_quotes(std::string(1, char(key.character))));
  } else {
    end_line();
    char note[64];
    std::snprintf(note, sizeof note, "# a key without a name here: scan code %02X", key.scan);
    out_ << note << '\n';
  }
  out_ << std::flush;
}

void KeyScriptWriter::shot(const std::string& name) {
  flush_text();
  end_line();
  out_ << "shot " << name << '\n' << std::flush;
}

void KeyScriptWriter::finish() {
  flush_text();
  end_line();
  out_ << std::flush;
}

bool KeyRecorder::open(const std::filesystem::path& path, const DateTime& start,
                       std::string* error) {
  close();
  path_ = path;
  failure_.clear();
  file_.open(path, std::ios::binary | std::ios::trunc);
  if (file_) {
    writer_ = std::make_unique<KeyScriptWriter>(file_);
    writer_->header(start);
  }
  if (!file_) {
    *error = "cannot write the record file " + escaped_text(path.string(), 4096);
    writer_.reset();
    file_.close();
    return false;
  }
  return true;
}

void KeyRecorder::note_failure() {
  if (!file_ && failure_.empty()) {
    failure_ =
        "the record file " + escaped_text(path_.string(), 4096) + " could not be written in full";
  }
}

void KeyRecorder::key(KeyStroke key) {
  if (!writer_) return;
  writer_->key(key);
  note_failure();
}

void KeyRecorder::shot(const std::string& name) {
  if (!writer_) return;
  writer_->shot(name);
  note_failure();
}

void KeyRecorder::close() {
  if (!writer_) return;
  writer_.reset();  // writes out what is pending
  note_failure();
  file_.close();
  note_failure();
}

}  // namespace movilex
