#pragma once
// The frame of every full screen (program name, banner, date and time, the
// screen's title and a double rule on rows 0 to 4), the three menus and the
// two command bars of the evaluation level.

#include <cstdint>

namespace movilex {

// Clears the screen and draws rows 0 to 4; the cursor is left after the rule
// at row 4, column 77.
void show_screen_header(const char* title);

// Each menu draws itself, waits for one key and gives back the low byte of
// its KeyCode; Menu #2 folds A to Z to lower case.
uint8_t show_menu1();
uint8_t show_new_data_menu();
uint8_t show_menu2();

void show_curve_fit_bar();
void show_interpolation_bar();

}  // namespace movilex
