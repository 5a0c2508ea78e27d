#include "data/display_edit.h"

#include "data/data_entry.h"
#include "data/data_file_writer.h"
#include "data/input_fields.h"
#include "runtime/format.h"
#include "shell/console.h"
#include "shell/screens.h"

namespace movilex {

void display_edit_array(double* x, double* y, int16_t count) {
  show_screen_header("Display Array Routine");
  set_cursor(7, 1);
  print(" \n ");
  // No pause: a long listing scrolls, and the count line below covers its
  // last rows.
  for (int16_t i = 0; i < count; ++i) {
    print("\t    %2d   X = %13.7lf       Y = %13.7lf  \n", i, x[i], y[i]);
  }
  set_cursor(21, 0);
  clear_to_eos();
  print("\t\t\tThere are %d pairs .........  \n", count);

  set_cursor(23, 0);
  const int16_t edit = ask_yes_no("                Do you wish to Edit this data  Y or N  ");
  set_cursor(23, 0);
  clear_to_eos();
  // Without pairs there is no element number that could be accepted.
  if (!edit || count <= 0) return;

  set_cursor(23, 0);
  const int16_t k =
      input_integer("            Enter the index no. of the element to edit ", 0, 0, count - 1);

  show_screen_header("Edit Array Routine");
  set_cursor(12, 17);
  print("Array # %d   ", k);
  // The current values stand in the entry fields as a reminder; what is typed
  // overwrites them from the left.
  set_cursor(14, 41);
  print("%lf", x[k]);
  set_cursor(14, 17);
  x[k] = input_real("Enter the X value ....: ", 0, -PAIR_VALUE_LIMIT, PAIR_VALUE_LIMIT);
  set_cursor(16, 41);
  print("%lf", y[k]);
  set_cursor(16, 17);
  y[k] = input_real("Enter the Y value ....: ", 0, -PAIR_VALUE_LIMIT, PAIR_VALUE_LIMIT);

  set_cursor(19, 0);
  if (ask_yes_no("               Do you wish to file this data  Y or N  ")) {
    write_data_file(x, y, count);
  }
}

}  // namespace movilex
