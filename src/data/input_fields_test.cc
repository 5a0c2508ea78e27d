/*
 * Scripted sessions type at the prompts and compare what the screen, cursor and tone count show
 * with what input_fields should leave there. Keys and checks are queued with type and check before
 * run executes the body, and a check placed between two answers sees the field after it has
 * refused the first. A refused answer therefore needs an acceptable one queued behind it, or the
 * field goes on asking. expect_entry keeps that order for the two numeric tables; the other tests
 * queue their own keys.
 */
#include "data/input_fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "platform/machine.h"
#include "shell/console.h"
#include "support/session.h"

namespace movilex {
namespace {

using testing::Session;

constexpr const char* PROMPT = "Number: ";
// ENTRY_COL is where the cursor stands once the prompt is drawn: column 1 plus the eight
// characters of PROMPT. The three must change together.
constexpr int ANCHOR_ROW = 10, ANCHOR_COL = 1, ENTRY_COL = 9;

// The complaints as they stand in screen cells, so without the line break that ends the first
// three in input_fields.cc. Those constants are local to that file, so a change of wording there
// must be repeated here.
constexpr const char* EMPTY = "                You entered no value , try again ";
constexpr const char* BAD = "                Bad Value please try again .....";
constexpr const char* RANGE = "                Value out of range, try again...";
constexpr const char* YES_NO = "              Respond with a Y or N please , try again...";

// Gives the script for one answered line: the text in quotes, with quotes and backslashes escaped,
// then the Enter key. An empty text gives Enter alone, which is how an empty line is typed.
std::string typed_line(const std::string& text) {
  std::string script;
  if (!text.empty()) {
    script = "\"";
    for (char c : text) {
      if (c == '"' || c == '\\') script += '\\';
      script += c;
    }
    script += "\" ";
  }
  return script + "Enter";
}

// Types `typed`; when it is refused, checks the complaint, the blanked entry
// and the tone, then ends the field with `rescue`.
template <class Run>
void expect_entry(Session& s, const std::string& typed, const char* complaint,
                  const std::string& rescue, Run run) {
  s.type(typed_line(typed));
  if (complaint) {
    s.check([&s, typed, complaint] {
      EXPECT_EQ(s.text_at(ANCHOR_ROW + 1, 0, int(std::strlen(complaint))), complaint) << typed;
      // Column 20 is past the 16 leading blanks and on a letter in each of the three numeric
      // complaints.
      EXPECT_EQ(s.attr_at(ANCHOR_ROW + 1, 20), 0x0C);
      // One cell more than was typed, because clear_field blanks width + 1 cells. The length
      // stands for the echo width here, so a text with tabs or control characters does not belong
      // in these tables.
      EXPECT_EQ(s.text_at(ANCHOR_ROW, ENTRY_COL, int(typed.size()) + 1),
                std::string(typed.size() + 1, ' '))
          << typed;
      EXPECT_EQ(s.text_at(ANCHOR_ROW, ANCHOR_COL, 8), PROMPT);
      EXPECT_EQ(s.cursor_row(), ANCHOR_ROW);
      EXPECT_EQ(s.cursor_col(), ENTRY_COL);
      EXPECT_EQ(s.take_error_tones(), 1) << typed;
    });
    s.type(typed_line(rescue));
  }
  EXPECT_TRUE(s.run([&] {
    get_video_mode();
    set_cursor(ANCHOR_ROW, ANCHOR_COL);
    run();
  })) << typed;
  // The Enter of the accepted line takes the cursor to the start of the next row, whether or not a
  // complaint was written there before.
  EXPECT_EQ(s.cursor_row(), ANCHOR_ROW + 1);
  EXPECT_EQ(s.cursor_col(), 0);
}

TEST(InputInteger, AcceptsOrComplains) {
  struct Case {
    std::string typed;
    int16_t low, high;
    std::optional<int16_t> value;  // none: refused with `complaint`
    const char* complaint;
    // Last and defaulted, so that only the case without a low limit has to give it.
    int16_t no_low_limit = 0;
  };
  // The integer conversion keeps the leading digits: 2.9 gives 2 and 1E3 gives 1, while .5, - and
  // E have none and give 0, which passes only where 0 is within the limits. Three blanks are not
  // an empty line: they are stripped, pass the character check as nothing, become 0, and are then
  // out of range for 1 to 512. A blank at the end stays in the line and is a bad value.
  const Case cases[] = {
      {"12", 1, 512, 12, nullptr},
      {"+5", 1, 512, 5, nullptr},
      {"   7", 1, 512, 7, nullptr},
      {"2.9", 1, 512, 2, nullptr},
      {"1E3", 1, 512, 1, nullptr},
      {"1", 1, 512, 1, nullptr},
      {"512", 1, 512, 512, nullptr},
      {"-3", -5, 5, -3, nullptr},
      {"   ", 0, 2, 0, nullptr},  // blanks only: nothing left, which is 0
      {".5", 0, 2, 0, nullptr},
      {"-", 0, 2, 0, nullptr},
      {"E", 0, 2, 0, nullptr},
      {"-.E", 0, 2, 0, nullptr},
      {"", 1, 512, std::nullopt, EMPTY},
      {"   ", 1, 512, std::nullopt, RANGE},
      {"12 ", 1, 512, std::nullopt, BAD},
      {"5-", 1, 512, std::nullopt, BAD},
      {"1.2.3", 1, 512, std::nullopt, BAD},
      {"1E2E3", 1, 512, std::nullopt, BAD},
      {"1,5", 1, 512, std::nullopt, BAD},
      {"abc", 1, 512, std::nullopt, BAD},
      {"1 2", 1, 512, std::nullopt, BAD},
      {"0", 1, 512, std::nullopt, RANGE},
      {"513", 1, 512, std::nullopt, RANGE},
      {"70000", 1, 512, std::nullopt, RANGE},
      {"65537", 0, 2, std::nullopt, RANGE},  // would be 1 in 16 bits
      {"-65535", 0, 2, std::nullopt, RANGE},
      {"99999999999999999999999", 1, 512, std::nullopt, RANGE},
      {"3", 0, 2, std::nullopt, RANGE},
      // Without a low limit only the high one counts.
      {"-400", 1, 3, -400, nullptr, 1},
  };
  for (const Case& c : cases) {
    Session s;
    int16_t got = -99;
    // The low limit serves as the second answer, since limits are inclusive. A refused case must
    // therefore return c.low, and -99, which no case expects, would show a field that never
    // returned.
    const std::string rescue = std::to_string(c.low);
    expect_entry(s, c.typed, c.complaint, rescue,
                 [&] { got = input_integer(PROMPT, c.no_low_limit, c.low, c.high); });
    EXPECT_EQ(got, c.value.value_or(c.low)) << c.typed;
    // A refused case has its tone counted inside expect_entry, while the field is still asking.
    if (c.value) {
      EXPECT_EQ(s.take_error_tones(), 0) << c.typed;
    }
  }
}

TEST(InputReal, AcceptsOrComplains) {
  struct Case {
    std::string typed;
    std::optional<double> value;
    const char* complaint;
  };
  // An exponent letter without digits after it changes nothing, so 2E is 2, and without digits
  // before it the number is 0. Both limits themselves are accepted. 1e999 passes the character
  // check and fails only after conversion, as a value that is not finite, so it is reported as out
  // of range and not as a bad value.
  const Case cases[] = {
      {"1e-3", 0.001, nullptr},
      {"2E", 2.0, nullptr},
      {"E5", 0.0, nullptr},
      {"+5", 5.0, nullptr},
      {"-.5", -0.5, nullptr},
      {"0.1", 0.1, nullptr},
      {"  1.5E+2", 150.0, nullptr},
      {"64000", 64000.0, nullptr},
      {"-64000", -64000.0, nullptr},
      {"6.4e4", 64000.0, nullptr},
      {"", std::nullopt, EMPTY},
      {"64000.5", std::nullopt, RANGE},
      {"-64000.001", std::nullopt, RANGE},
      {"1e999", std::nullopt, RANGE},  // beyond a double
      {"-1E400", std::nullopt, RANGE},
      {"5-", std::nullopt, BAD},
      {"1.2.3", std::nullopt, BAD},
      {"1E2E3", std::nullopt, BAD},
      {"1.5 ", std::nullopt, BAD},
      {"1e-3x", std::nullopt, BAD},
  };
  for (const Case& c : cases) {
    Session s;
    double got = -1.0;
    expect_entry(s, c.typed, c.complaint, "7",
                 [&] { got = input_real(PROMPT, 0, -64000.0, 64000.0); });
    EXPECT_EQ(got, c.value.value_or(7.0)) << c.typed;
  }
}

// A refused entry is blanked one cell beyond its echo. Tabs and control
// characters take more cells in the echo than in the line: all of them are
// blanked, and one cell more.
TEST(InputFields, ARefusedEntryIsBlankedWhereverItsEchoReached) {
  struct Case {
    std::string typed;
    // The cells the echo takes from column 9. A control character shows as two, so four of them
    // and a Y take 4 * 2 + 1 = 9; in 1, tab, 2 the tab fills columns 10 to 15, giving 1 + 6 + 1 =
    // 8.
    int cells;
  };
  const Case cases[] = {
      {"12345678901x", 12},
      {"\x01\x01\x01\x01Y", 9},
      {"1\t2", 8},  // the tab from column 10 to 16
      {"\t", 7},
      {"a\b\x01", 2},  // the a taken back
  };
  for (const Case& c : cases) {
    Session s;
    s.type(typed_line(c.typed));
    s.check([&] {
      EXPECT_EQ(s.text_at(ANCHOR_ROW, ENTRY_COL, c.cells + 1), std::string(c.cells + 1, ' '))
          << c.cells;
      // The first cell beyond the blanked ones must keep its filler, which catches blanking that
      // goes too far.
      EXPECT_EQ(s.text_at(ANCHOR_ROW, ENTRY_COL + c.cells + 1, 1), "#") << c.cells;
    });
    s.type(typed_line("3"));
    int16_t got = 0;
    s.run([&] {
      get_video_mode();
      // Fills the row with # from the entry column on, so that a blanked cell differs from one
      // never touched. Thirty cells reach beyond the longest case, which looks at 14.
      put_text_at(ANCHOR_ROW, ENTRY_COL, std::string(30, '#').c_str(), 30, 0x07);
      set_cursor(ANCHOR_ROW, ANCHOR_COL);
      got = input_integer(PROMPT, 0, 1, 512);
    });
    EXPECT_EQ(got, 3) << c.cells;
  }
}

TEST(InputFields, ALineTakesAtMost79CharactersAndBeepsBeyond) {
  Session s;
  // The last four digits find the line full. Had one been taken, the value would be near 1e79
  // instead of 1e78; the high limit of 1e100 keeps either within range.
  s.type(typed_line(std::string(79, '1') + "2345"));
  double got = 0;
  s.run([&] {
    get_video_mode();
    set_cursor(0, 0);
    got = input_real("", 0, 0.0, 1e100);
  });
  EXPECT_DOUBLE_EQ(got, 1.1111111111111111e78);
}

TEST(InputFields, AComplaintOnTheLastRowScrollsTheScreen) {
  Session s;
  s.type(typed_line("x"));
  s.check([&] {
    EXPECT_EQ(s.text_at(22, 0, 9), "Number: x");  // the first try, scrolled up
    // The complaint goes to row 24 and its line break scrolls the screen, which brings it to row
    // 23. The prompt is drawn again at the unchanged anchor, also row 23, and covers the
    // complaint's first eight blanks: 8 + 40 + 32 cells make the row.
    EXPECT_EQ(s.row_text(23), std::string("Number: ") + (BAD + 8) + std::string(32, ' '));
    EXPECT_EQ(s.row_text(24), std::string(80, ' '));
    EXPECT_EQ(s.cursor_row(), 23);
    EXPECT_EQ(s.cursor_col(), 8);
  });
  s.type(typed_line("2"));
  int16_t got = 0;
  s.run([&] {
    get_video_mode();
    set_cursor(23, 0);
    got = input_integer(PROMPT, 0, 1, 3);
  });
  EXPECT_EQ(got, 2);
}

TEST(InputFields, PromptsWithALineBreakGoOnAtColumnZero) {
  Session s;
  // The blank between the two is needed because typed_line("") ends in Enter with nothing after
  // it.
  s.type(typed_line("") + " " + typed_line("4"));
  int16_t got = 0;
  s.run([&] {
    get_video_mode();
    set_cursor(5, 30);
    got = input_integer("\nHow many: ", 0, 1, 9);
  });
  EXPECT_EQ(got, 4);
  EXPECT_EQ(s.text_at(6, 0, 10), "How many: ");
  EXPECT_EQ(s.text_at(6, 10, 1), "4");
  // The complaint goes one row below the anchor, row 5, and the prompt's own line break leads to
  // that same row. The second prompt and the answer cover its first 11 cells, and the rest of it
  // remains.
  EXPECT_EQ(s.text_at(6, 0, int(std::strlen(EMPTY))), std::string("How many: 4") + (EMPTY + 11));
}

TEST(AskYesNo, TakesYOrNAndSaysSoForAnythingElse) {
  struct Case {
    std::string keys;
    int16_t answer;
    bool complained;
  };
  // Space, Enter and Tab are passed over without a complaint. F1 and Down are each refused twice,
  // for the 0 and for the scan code, before the letter is read.
  const Case cases[] = {
      {"Y", 1, false},
      {"y", 1, false},
      {"N", 0, false},
      {"n", 0, false},
      {"Space Enter Tab y", 1, false},
      {"q n", 0, true},
      {"5 y", 1, true},
      {"F1 y", 1, true},
      {"Down n", 0, true},
  };
  for (const Case& c : cases) {
    Session s;
    s.type(c.keys);
    int16_t got = -1;
    EXPECT_TRUE(s.run([&] {
      get_video_mode();
      set_cursor(10, 0);
      got = ask_yes_no("Well? ");
    })) << c.keys;
    EXPECT_EQ(got, c.answer) << c.keys;
    EXPECT_EQ(s.text_at(11, 0, int(std::strlen(YES_NO))) == YES_NO, c.complained) << c.keys;
    // Unlike the numeric fields, ask_yes_no complains without a tone.
    EXPECT_EQ(s.take_error_tones(), 0);
    // The key is not echoed; the cursor stands after the prompt.
    EXPECT_EQ(s.text_at(10, 6, 2), "  ");
    EXPECT_EQ(s.cursor_row(), 10);
    EXPECT_EQ(s.cursor_col(), 6);
  }
}

// A key without a character is judged as two keys, its 0 and its scan code.
TEST(AskYesNo, AKeyWithoutACharacterIsTwoKeys) {
  const std::pair<const char*, std::optional<int16_t>> cases[] = {
      {"Alt+2", 1},          // scan code 79h, the code of 'y'
      {"Alt+F7", 0},         // 6Eh, 'n'
      {"F1", std::nullopt},  // 3Bh, ';': refused again
  };
  for (const auto& [key, answer] : cases) {
    Session s;
    s.type(key);
    std::optional<int16_t> got;
    // After F1 no key is left and the question is still open, so run gives false and got stays
    // empty.
    const bool returned = s.run([&] {
      get_video_mode();
      set_cursor(10, 0);
      got = ask_yes_no("Well? ");
    });
    EXPECT_EQ(returned, answer.has_value()) << key;
    EXPECT_EQ(got, answer) << key;
    // The complaint shows even where the scan code answers, because the 0 before it was already
    // refused.
    EXPECT_EQ(s.text_at(11, 0, int(std::strlen(YES_NO))), YES_NO) << key;
  }
}

}  // namespace
}  // namespace movilex
