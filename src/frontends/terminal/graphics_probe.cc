/*
 * Finds out how a terminal can show images. probe_terminal() sends one batch of questions through
 * ask_terminal() and gives the raw bytes that come back to parse_probe_reply(), whose helpers each
 * search them for their own answer, so the answers may come in any order.
 * choose_graphics_protocol() then weighs a forced protocol, a multiplexer, the probe's result and
 * the terminal database, in that order; probe_needed() tells beforehand whether the probe can
 * matter.
 */
#include "frontends/terminal/graphics_probe.h"

#include <chafa.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <utility>

// POSIX leaves it to the program to declare this.
extern char** environ;

namespace movilex {

namespace {

// Must match the id in graphics_probe_query(), or kitty's answer is not recognised.
constexpr std::string_view KITTY_QUERY_ID = "i=31";

// The parameters of the device attributes reply ESC [ ? P1 ; P2 ... c, if
// the bytes hold one.
std::optional<std::string_view> device_attributes(std::string_view bytes) {
  for (std::size_t start = bytes.find("\x1b[?"); start != std::string_view::npos;
       start = bytes.find("\x1b[?", start + 1)) {
    std::size_t k = start + 3;
    while (k < bytes.size() && ((bytes[k] >= '0' && bytes[k] <= '9') || bytes[k] == ';')) ++k;
    // Other answers begin with the same ESC [ ? but end differently: in ESC [ ? 80 ; 2 $ y the
    // scan stops at '$' and the search goes on. A reply that is cut off before its 'c' does not
    // count either, so ask_terminal() reads on.
    if (k < bytes.size() && bytes[k] == 'c') return bytes.substr(start + 3, k - start - 3);
  }
  return std::nullopt;
}

// Compares whole parameters: "4" is found in "62;4;22" but not in "62;14".
bool has_parameter(std::string_view parameters, std::string_view wanted) {
  while (!parameters.empty()) {
    const std::size_t semicolon = parameters.find(';');
    if (parameters.substr(0, semicolon) == wanted) return true;
    if (semicolon == std::string_view::npos) break;
    parameters.remove_prefix(semicolon + 1);
  }
  return false;
}

// ESC _ G i=31 ; OK ESC \ (keys before the ';' in any order).
bool kitty_answered_ok(std::string_view bytes) {
  for (std::size_t start = bytes.find("\x1b_G"); start != std::string_view::npos;
       start = bytes.find("\x1b_G", start + 1)) {
    const std::size_t end = bytes.find("\x1b\\", start);
    // The answer has begun but its end is not there, so no later one can be whole either.
    if (end == std::string_view::npos) return false;
    const std::string_view body = bytes.substr(start + 3, end - start - 3);
    const std::size_t semicolon = body.find(';');
    if (semicolon == std::string_view::npos) continue;
    const std::string_view keys = body.substr(0, semicolon);
    if (keys.find(KITTY_QUERY_ID) == std::string_view::npos) continue;
    return body.substr(semicolon + 1).starts_with("OK");
  }
  return false;
}

// Digits at bytes[k...], as a number; k moves past them.
std::optional<int> number_at(std::string_view bytes, std::size_t& k) {
  const std::size_t start = k;
  int value = 0;
  // Six digits at most keep the value below 1000000, so it cannot overflow. A seventh is left at
  // k, where the callers expect a separator or a final character, and the answer is passed over.
  while (k < bytes.size() && bytes[k] >= '0' && bytes[k] <= '9' && k - start < 6) {
    value = value * 10 + (bytes[k] - '0');
    ++k;
  }
  if (k == start) return std::nullopt;
  return value;
}

// ESC [ ? mode ; Ps $ y: 1 set, 2 reset, 3 permanently set, 4 permanently
// reset, 0 not recognised (nothing).
std::optional<bool> private_mode(std::string_view bytes, int mode) {
  const std::string head = "\x1b[?" + std::to_string(mode) + ";";
  for (std::size_t start = bytes.find(head); start != std::string_view::npos;
       start = bytes.find(head, start + 1)) {
    std::size_t k = start + head.size();
    const auto state = number_at(bytes, k);
    if (!state || bytes.substr(k, 2) != "$y") continue;
    if (*state == 1 || *state == 3) return true;
    if (*state == 2 || *state == 4) return false;
    return std::nullopt;
  }
  return std::nullopt;
}

// The two numbers of the first answer of the form HEAD n ; n FINAL.
std::optional<std::pair<int, int>> answer_numbers(std::string_view bytes, std::string_view head,
                                                  char final) {
  for (std::size_t start = bytes.find(head); start != std::string_view::npos;
       start = bytes.find(head, start + 1)) {
    std::size_t k = start + head.size();
    const auto first = number_at(bytes, k);
    if (!first || k >= bytes.size() || bytes[k] != ';') continue;
    ++k;
    const auto second = number_at(bytes, k);
    if (!second || k >= bytes.size() || bytes[k] != final) continue;
    return std::pair{*first, *second};
  }
  return std::nullopt;
}

// ESC [ ? 2 ; 0 ; width ; height S: the largest sixel image, in pixels.
void graphics_limit(std::string_view bytes, int* width, int* height) {
  // The 0 in the head is part of the match, so an answer with another status leaves the limits as
  // they were.
  if (const auto size = answer_numbers(bytes, "\x1b[?2;0;", 'S')) {
    *width = size->first;
    *height = size->second;
  }
}

// ESC [ 6 ; height ; width t
void cell_size(std::string_view bytes, int* width, int* height) {
  // The height comes first here, unlike in graphics_limit(): ESC [ 6 ; 16 ; 8 t is a cell 8 wide
  // and 16 high.
  if (const auto size = answer_numbers(bytes, "\x1b[6;", 't')) {
    *width = size->second;
    *height = size->first;
  }
}

}  // namespace

std::string_view graphics_probe_query() {
  // The device attributes request (ESC [ c) must stay last: ask_terminal() stops reading at its
  // reply, and answers to questions placed after it could be left in the input as if typed.
  return "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[?80$p\x1b[16t\x1b[?2;1;0S\x1b[c";
}

ProbeReply parse_probe_reply(std::string_view bytes) {
  ProbeReply r;
  if (auto parameters = device_attributes(bytes)) {
    r.answered = true;
    if (has_parameter(*parameters, "4")) r.graphics = GraphicsProtocol::SIXEL;
  }
  // Looked at after sixel, so that kitty wins where a terminal has both.
  if (kitty_answered_ok(bytes)) r.graphics = GraphicsProtocol::KITTY;
  r.sixel_display_mode = private_mode(bytes, 80);
  cell_size(bytes, &r.cell_width, &r.cell_height);
  graphics_limit(bytes, &r.limit_width, &r.limit_height);
  return r;
}

// Sends the query and collects bytes until the device attributes reply is in or the time is up.
// Gives nothing without that reply, even if other answers came.
std::optional<std::string> ask_terminal(int in_fd, int out_fd, std::string_view query,
                                        int timeout_ms) {
  if (!isatty(in_fd) || !isatty(out_fd)) return std::nullopt;
  termios saved{};
  if (tcgetattr(in_fd, &saved) != 0) return std::nullopt;
  termios raw = saved;
  // The replies end in no newline, so line mode would hold them back, and echo would print them on
  // the screen.
  raw.c_lflag &= ~tcflag_t(ICANON | ECHO);
  // With both at 0, read() returns at once with what there is; the waiting is left to poll(),
  // which keeps to the deadline.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(in_fd, TCSANOW, &raw) != 0) return std::nullopt;

  std::size_t sent = 0;
  while (sent < query.size()) {
    const ssize_t n = write(out_fd, query.data() + sent, query.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    sent += std::size_t(n);
  }

  std::string reply;
  bool answered = false;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  // A query that was not sent whole is not waited for, but the terminal's settings are still put
  // back below.
  while (sent == query.size()) {
    // Worked out afresh each round, so that signals and replies in pieces do not stretch the
    // timeout.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{in_fd, POLLIN, 0};
    const int ready = poll(&p, 1, int(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[256];
    const ssize_t n = read(in_fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    reply.append(buffer, std::size_t(n));
    // Searches all that has come so far, since a reply may be split between two reads.
    answered = device_attributes(reply).has_value();
    if (answered) break;
  }
  // Every way out of the loops above leads here, so the terminal does not stay in the raw mode.
  tcsetattr(in_fd, TCSANOW, &saved);
  if (!answered) return std::nullopt;
  return reply;
}

std::optional<ProbeReply> probe_terminal(int in_fd, int out_fd, int timeout_ms) {
  const std::optional<std::string> reply =
      ask_terminal(in_fd, out_fd, graphics_probe_query(), timeout_ms);
  if (!reply) return std::nullopt;
  return parse_probe_reply(*reply);
}

bool inside_multiplexer(std::string_view term, bool tmux_set) {
  return tmux_set || term.starts_with("screen") || term.starts_with("tmux");
}

// A forced value other than these three counts as none. Once there is a probe result, the database
// is not consulted, whatever the result says.
GraphicsProtocol choose_graphics_protocol(const GraphicsEnvironment& env) {
  if (env.forced == "sixel") return GraphicsProtocol::SIXEL;
  if (env.forced == "kitty") return GraphicsProtocol::KITTY;
  if (env.forced == "symbols") return GraphicsProtocol::SYMBOLS;
  if (inside_multiplexer(env.term, env.tmux_set)) return GraphicsProtocol::SYMBOLS;
  return env.probe ? env.probe->graphics : env.database;
}

// False just where choose_graphics_protocol() decides before it looks at the probe; the two must
// change together.
bool probe_needed(const GraphicsEnvironment& env) {
  const bool forced = env.forced == "sixel" || env.forced == "kitty" || env.forced == "symbols";
  return !forced && !inside_multiplexer(env.term, env.tmux_set);
}

GraphicsProtocol database_graphics() {
  ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), environ);
  if (!info) return GraphicsProtocol::SYMBOLS;
  GraphicsProtocol found = GraphicsProtocol::SYMBOLS;
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS)) found = GraphicsProtocol::SIXEL;
  // Tested second, so that kitty replaces sixel where the database lists both, as in
  // parse_probe_reply().
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1)) {
    found = GraphicsProtocol::KITTY;
  }
  // The detected info is the caller's to release; the default database is shared and is not.
  chafa_term_info_unref(info);
  return found;
}

}  // namespace movilex
