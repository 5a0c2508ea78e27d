#include "frontends/play/key_script.h"

#include <cctype>

namespace movilex {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  ScriptParse parse() {
    ScriptParse out;
    while (skip_blanks_and_comments(), pos_ < s_.size()) {
      const int line = line_;
      if (s_[pos_] == '"') {
        if (!quoted(out)) {
          out.error = "unterminated quoted text";
          out.error_line = line;
          return out;
        }
        continue;
      }
      std::string token = word();
      if (equals_ignoring_case(token, "shot")) {
        skip_blanks_and_comments();
        std::string name = pos_ < s_.size() ? word() : std::string();
        if (name.empty() || name.find('/') != std::string::npos) {
          out.error = "shot needs a name (without a folder)";
          out.error_line = line;
          return out;
        }
        out.steps.push_back({ScriptStep::Kind::SHOT, {}, name});
        continue;
      }
      if (token.size() == 1) {
        out.steps.push_back(
            {ScriptStep::Kind::KEY, key_for_character(uint8_t(token[0])), token});
        continue;
      }
      if (auto key = key_for_name(token)) {
        out.steps.push_back({ScriptStep::Kind::KEY, *key, token});
        continue;
      }
      out.error = "unknown key name '" + token + "'";
      out.error_line = line;
      return out;
    }
    return out;
  }

 private:
  std::string_view s_;
  std::size_t pos_ = 0;
  int line_ = 1;

  void skip_blanks_and_comments() {
    while (pos_ < s_.size()) {
      if (s_[pos_] == '\n') ++line_;
      if (is_blank(s_[pos_])) {
        ++pos_;
      } else if (s_[pos_] == '#') {
        while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
      } else {
        break;
      }
    }
  }

  std::string word() {
    std::size_t start = pos_;
    while (pos_ < s_.size() && !is_blank(s_[pos_])) ++pos_;
    return std::string(s_.substr(start, pos_ - start));
  }

  bool quoted(ScriptParse& out) {
    ++pos_;  // the opening quote
    while (pos_ < s_.size()) {
      char c = s_[pos_++];
      if (c == '"') return true;
      if (c == '\\' && pos_ < s_.size() && (s_[pos_] == '"' || s_[pos_] == '\\')) c = s_[pos_++];
      if (c == '\n') ++line_;
      out.steps.push_back(
          {ScriptStep::Kind::KEY, key_for_character(uint8_t(c)), std::string(1, c)});
    }
    return false;
  }
};

}  // namespace

ScriptParse parse_key_script(std::string_view script) { return Parser(script).parse(); }

}  // namespace movilex
