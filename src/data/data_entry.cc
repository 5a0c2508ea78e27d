/*
 * Asks for a number of pairs, reads each X and Y straight into the caller's arrays and echoes the
 * pair at the right of the screen. Values and frame share fixed screen cells, so the order of
 * drawing matters: text first, frame last. After the last pair the user may have the arrays filed;
 * the count is returned whatever the answer or the outcome of the filing.
 */
#include "data/data_entry.h"

#include "data/data_file_writer.h"
#include "data/input_fields.h"
#include "runtime/format.h"
#include "shell/screens.h"
#include "shell/workspace.h"

namespace movilex {

namespace {

// Each explanation line is written with its terminating zero, which shows as
// one more blank cell.
constexpr char EXPLANATION_1[] = "         You will be asked for the total number of points";
constexpr char EXPLANATION_2[] = "         for data , and then you will enter data in X Y pairs. ";
static_assert(sizeof EXPLANATION_1 == 58 && sizeof EXPLANATION_2 == 64);

constexpr char UNDERSCORES[] = "__________";

constexpr int16_t BOX_LEFT = 53, BOX_TOP = 14, BOX_RIGHT = 71, BOX_BOTTOM = 18;

}  // namespace

int16_t enter_data(double* x, double* y) {
  show_screen_header("Enter Data Routine");
  put_text_at(7, 1, EXPLANATION_1, sizeof EXPLANATION_1, 0x07);
  put_text_at(8, 1, EXPLANATION_2, sizeof EXPLANATION_2, 0x07);

  set_cursor(10, 1);
  // The range starts at 1, so the loop below runs at least once, and ends at ARRAY_CAPACITY, so
  // both arrays must have that many places.
  const int16_t count =
      input_integer("         Enter the total number of points  ", 0, 1, ARRAY_CAPACITY);

  for (int16_t i = 0; i < count; ++i) {
    const int k = i + 1;
    set_cursor(12, 12);
    print("Data pair %d \n", k);

    set_cursor(15, 12);
    x[i] = input_real("Enter the X value ....: ", 0, -PAIR_VALUE_LIMIT, PAIR_VALUE_LIMIT);
    // Covers the typed value once it is accepted: the 24-character prompt starts at column 12, so
    // the field starts at 36.
    put_text_at(15, 36, UNDERSCORES, 10, 0x0E);
    set_cursor(17, 12);
    y[i] = input_real("Enter the Y value ....: ", 0, -PAIR_VALUE_LIMIT, PAIR_VALUE_LIMIT);
    put_text_at(17, 36, UNDERSCORES, 10, 0x0E);

    set_cursor(15, 57);
    print("Pair %d \n", k);
    // Clearing to the end of the row takes the box's right edge too; the
    // whole box is drawn again below.
    set_cursor(16, 55);
    clear_to_eol();
    set_cursor(16, 55);
    print("X =  %7.5e ", x[i]);
    set_cursor(17, 55);
    clear_to_eol();
    set_cursor(17, 55);
    print("Y =  %7.5e ", y[i]);
    // Drawn after the text, because a long value's trailing blank lands on the right edge too: for
    // Y = -0.0125 the text fills columns 55 to 71.
    draw_double_box(BOX_LEFT, BOX_TOP, BOX_RIGHT, BOX_BOTTOM, 0x09);
  }

  set_cursor(22, 1);
  if (ask_yes_no("                   Do you wish to file this data  Y or N  ")) {
    write_data_file(x, y, count);
  }
  return count;
}

void draw_double_box(int16_t left, int16_t top, int16_t right, int16_t bottom,
                     Attribute attribute) {
  // Code page 437's double-line frame.
  constexpr char TOP_LEFT[] = "\xC9", TOP_RIGHT[] = "\xBB", BOTTOM_LEFT[] = "\xC8",
                 BOTTOM_RIGHT[] = "\xBC", HORIZONTAL[] = "\xCD", VERTICAL[] = "\xBA";
  put_text_at(top, left, TOP_LEFT, 1, attribute);
  for (int16_t col = left + 1; col < right; ++col) put_text_at(top, col, HORIZONTAL, 1, attribute);
  // No position is given: the corner follows the cell written last, at right - 1, so nothing else
  // may be drawn in between.
  put_text(TOP_RIGHT, attribute);
  for (int16_t row = top + 1; row < bottom; ++row) put_text_at(row, left, VERTICAL, 1, attribute);
  for (int16_t row = top + 1; row < bottom; ++row) put_text_at(row, right, VERTICAL, 1, attribute);
  put_text_at(bottom, left, BOTTOM_LEFT, 1, attribute);
  for (int16_t col = left + 1; col < right; ++col)
    put_text_at(bottom, col, HORIZONTAL, 1, attribute);
  put_text(BOTTOM_RIGHT, attribute);
}

}  // namespace movilex
