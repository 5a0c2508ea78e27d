/*
 * Drives the program as a state machine: run() calls the method of the current state, and that
 * method returns the state to enter next, until END. The methods share one Workspace, whose two
 * point arrays, counts and status flags carry data between levels. start() empties both arrays; a
 * file, typed points or a user polynomial then supply the data that Menu #2 and the evaluation
 * level work on. The evaluation level is entered from new_data(), interpolate() or fit(), and the
 * flags they set decide which command bar it shows and which keys it accepts.
 */
#include "shell/main_loop.h"

#include <algorithm>
#include <memory>

#include "data/data_entry.h"
#include "data/data_file_reader.h"
#include "data/data_file_writer.h"
#include "data/display_edit.h"
#include "data/input_fields.h"
#include "numeric/cubic_interpolation.h"
#include "numeric/fit_report.h"
#include "numeric/least_squares.h"
#include "numeric/polynomial.h"
#include "platform/ascii_case.h"
#include "platform/machine.h"
#include "plot/plotter.h"
#include "runtime/arithmetic_error.h"
#include "runtime/format.h"
#include "shell/console.h"
#include "shell/directory_listing.h"
#include "shell/evaluation_screens.h"
#include "shell/screens.h"
#include "shell/workspace.h"

namespace movilex {

namespace {

enum class State { START, NEW_DATA, MENU2, EVALUATION, END };

constexpr int16_t LARGEST_FIT_POINTS = 128;
constexpr int16_t LARGEST_SPLINE_POINTS = 200;
// interpolate() divides this by the number of gaps and rounds down, so the table never passes 512
// points. With 200 points there are 199 gaps, 511 / 199 gives 2 intervals, and the table has 399
// points; with 2 points all 511 intervals are allowed.
constexpr int16_t LARGEST_SPLINE_INTERVALS = 511;

class MainLoop {
 public:
  int run() {
    get_video_mode();
    State state = State::START;
    while (state != State::END) {
      switch (state) {
        case State::START: state = start(); break;
        case State::NEW_DATA: state = new_data(); break;
        case State::MENU2: state = menu2(); break;
        case State::EVALUATION: state = evaluation(); break;
        case State::END: break;
      }
    }
    return 0;
  }

 private:
  // Must stay declared before workspace_: members are initialised in declaration order, and the
  // reference is bound by dereferencing this pointer.
  std::unique_ptr<Workspace> workspace_storage_ = std::make_unique<Workspace>();
  Workspace& workspace_ = *workspace_storage_;
  // A refusal that Menu #2 explains on its row 23 when it is drawn again.
  const char* menu2_notice_ = nullptr;

  PointArray& array1() { return workspace_.array1; }
  PointArray& array2() { return workspace_.array2; }

  // Coefficients, residuals and the spline interval count are left as they were, so the flags must
  // be consulted before those are used.
  void clear_arrays_and_flags() {
    array1().x.fill(0.0);
    array1().y.fill(0.0);
    array2().x.fill(0.0);
    array2().y.fill(0.0);
    workspace_.array1_loaded = workspace_.array1_user_fn = 0;
    workspace_.array2_loaded = workspace_.array2_from_file = workspace_.array2_poly_fit =
        workspace_.array2_cubic_fit = 0;
    array1().count = array2().count = 0;
  }

  // Clears on every entry, so quitting to Menu #1 drops the data, and so does coming back after a
  // directory listing or a refused key.
  State start() {
    clear_arrays_and_flags();
    switch (show_menu1()) {
      case KEY_F1: return State::NEW_DATA;
      case KEY_F2:
        // The flag is set before the read succeeds. That does no harm, because a count of zero
        // leads back to START, which clears it again.
        workspace_.array1_loaded = 1;
        workspace_.array1_user_fn = 0;
        array1().count = read_data_file(array1().x.data(), array1().y.data());
        return array1().count != 0 ? State::MENU2 : State::START;
      case KEY_F3: {
        set_cursor(23, 0);
        error_tone();
        const int16_t drive = input_integer(
            "          Enter  1 = drive A:  /  2 = drive B:  /  3 = drive C: ", 0, 1, 3);
        list_directory(drive);
        return State::START;
      }
      case KEY_F10: clear_screen(); return State::END;
      default: error_tone(); return State::START;
    }
  }

  // Typed points lead to Menu #2, while a user polynomial goes straight to evaluation.
  // array1_user_fn then marks Array #1 as the function's table, which makes the evaluation level
  // show the curve-fit bar and file Array #1 instead of Array #2.
  State new_data() {
    switch (show_new_data_menu()) {
      case KEY_F1:
        workspace_.array1_loaded = 1;
        workspace_.array1_user_fn = 0;
        array1().count = enter_data(array1().x.data(), array1().y.data());
        return State::MENU2;
      case KEY_F2:
        enter_user_polynomial(workspace_);
        workspace_.array1_loaded = 1;
        workspace_.array1_user_fn = 1;
        workspace_.array2_loaded = 0;
        return State::EVALUATION;
      case KEY_F10: clear_screen(); return State::START;
      default: error_tone(); return State::NEW_DATA;
    }
  }

  void show_status_line() {
    put_text_at(24, 9, "Array 1 = ", 10, 0x0F);
    // A null status leaves the space after the label unwritten; Array #2 has no such check, so its
    // status must always be a string.
    if (const char* word = array1_status(workspace_)) {
      put_text_at(24, 20, word, int16_t(std::char_traits<char>::length(word)), 0x0E);
    }
    put_text_at(24, 49, " Array 2 = ", 11, 0x0F);
    const char* word = array2_status(workspace_);
    put_text_at(24, 60, word, int16_t(std::char_traits<char>::length(word)), 0x0E);
  }

  // The header clears the screen, so it has to come first; show_menu2() only adds its own texts
  // and leaves the status line and notice standing. The notice is reset once drawn and so appears
  // a single time. After the key, everything from row 23 down is wiped to make room for the
  // prompts.
  State menu2() {
    show_screen_header("Operating Level - Menu #2");
    show_status_line();
    if (menu2_notice_ != nullptr) {
      put_text_at(23, 1, menu2_notice_, int16_t(std::char_traits<char>::length(menu2_notice_)),
                  0x0C);
      menu2_notice_ = nullptr;
    }
    const uint8_t key = show_menu2();
    set_cursor(23, 1);
    clear_to_eos();
    switch (key) {
      case 'a':
        array2().count = read_data_file(array2().x.data(), array2().y.data());
        // This flag makes the display and plot commands ask which array is meant. The two fit
        // flags are cleared because the points now come from a file and not from a calculation.
        workspace_.array2_from_file = 1;
        workspace_.array2_loaded = 1;
        workspace_.array2_cubic_fit = 0;
        workspace_.array2_poly_fit = 0;
        return State::MENU2;
      case 'd': display_or_edit(); return State::MENU2;
      case 'p': plot_from_menu2(); return State::MENU2;
      case 'i': return interpolate();
      case 'f': return fit();
      case 'q': return State::START;
      default: error_tone(); return State::MENU2;
    }
  }

  void display_or_edit() {
    if (!workspace_.array2_from_file) {
      display_edit_array(array1().x.data(), array1().y.data(), array1().count);
      return;
    }
    error_tone();
    set_cursor(23, 1);
    const int16_t answer =
        input_integer("              Display/Edit   Array #1  or   Array #2   ? ", 0, 0, 2);
    // Any answer but 1 selects Array #2.
    PointArray& chosen = answer == 1 ? array1() : array2();
    display_edit_array(chosen.x.data(), chosen.y.data(), chosen.count);
  }

  void plot_from_menu2() {
    if (!workspace_.array2_from_file) {
      // A count of zero leaves a curve out of the plot, so only Array #1 is drawn. A calculated
      // table loses its count here, but evaluation can be reached again only through interpolate()
      // or fit(), which set it anew, or through Menu #1, which clears everything.
      array2().count = 0;
      plot_arrays(array1().x.data(), array1().y.data(), array1().count, array2().x.data(),
                  array2().y.data(), array2().count);
      return;
    }
    error_tone();
    set_cursor(23, 1);
    const int16_t answer =
        input_integer("      Plot what Array    0 = Both   Array #1  or  Array #2   ? ", 0, 0, 2);
    plot_arrays(array1().x.data(), array1().y.data(), answer == 2 ? 0 : array1().count,
                array2().x.data(), array2().y.data(), answer == 1 ? 0 : array2().count);
  }

  State interpolate() {
    const int16_t n1 = array1().count;
    // Refusals come before anything in Array #2 is touched, so its old contents survive them. The
    // lower bound also keeps the divisor n1 - 1 below from being zero.
    if (n1 > LARGEST_SPLINE_POINTS || n1 < 2) {
      error_tone();
      return State::MENU2;
    }
    if (!x_strictly_increases(array1().x.data(), n1)) {
      // Equal or falling X values would give the spline intervals without
      // width.
      error_tone();
      menu2_notice_ = "        Interpolation needs X values that increase from point to point ";
      return State::MENU2;
    }
    for (int16_t i = 0; i <= n1; ++i) array2().x[i] = array2().y[i] = 0.0;
    show_screen_header("Evaluation Routine");
    print("\n\n");
    // The table must fit Array #2: (N1 - 1) x intervals + 1 points.
    const int16_t most =
        int16_t(std::min<int>(LARGEST_SPLINE_INTERVALS, LARGEST_SPLINE_INTERVALS / (n1 - 1)));
    workspace_.spline_intervals =
        input_integer("      Enter the # of intervals between points  ", 0, 1, most);
    // Clearing both of these flags is what selects the interpolation bar and lets the evaluation
    // level accept single-point interpolation.
    workspace_.array1_user_fn = 0;
    workspace_.array2_poly_fit = 0;
    workspace_.array2_loaded = 1;
    workspace_.array2_cubic_fit = 1;
    interpolate_cubic(array1().x.data(), array1().y.data(), n1, workspace_.spline_intervals,
                      array2().x.data(), array2().y.data());
    // Neighbouring gaps share their end point, hence the single extra one: 3 points with 2
    // intervals per gap give 2 x 2 + 1 = 5.
    array2().count = int16_t((n1 - 1) * workspace_.spline_intervals + 1);
    print("\n\tThere are %3d points \n", array2().count);
    return State::EVALUATION;
  }

  // Unlike the spline, a fit takes X values in any order and with repeats; repeats only lower the
  // highest degree offered. X values 1, 1 and 2 count as two distinct ones and allow degree 1, and
  // a single point allows degree 0.
  State fit() {
    const int16_t n1 = array1().count;
    if (n1 > LARGEST_FIT_POINTS || n1 == 0) {
      error_tone();
      return State::MENU2;
    }
    set_cursor(23, 1);
    error_tone();
    // A degree needs one more distinct X than itself to be determined, and
    // the working matrices hold the normal equations up to FIT_MAX_DEGREE.
    const int16_t highest =
        std::min<int16_t>(FIT_MAX_DEGREE, int16_t(distinct_x_count(array1().x.data(), n1) - 1));
    workspace_.fit_degree = input_integer(
        "             * Enter the Degree of the polynomial           ", 0, 0, highest);
    // The constant term counts too, so degree 2 has 3 coefficients. The whole array is zeroed
    // first, so that no higher term of an earlier fit remains.
    workspace_.coefficient_count = int16_t(workspace_.fit_degree + 1);
    workspace_.coefficients.fill(0.0);
    // The fit writes its memory complaint at the cursor, which the line input
    // left on row 24, where the command bar would cover it at once; row 22
    // keeps it in view. Its report clears the screen first in any case.
    set_cursor(22, 0);
    fit_polynomial(array1().x.data(), array1().y.data(), n1, workspace_.fit_degree,
                   workspace_.coefficients.data());
    workspace_.array1_user_fn = 0;
    workspace_.array2_cubic_fit = 0;
    workspace_.array2_loaded = 1;
    workspace_.array2_poly_fit = 1;
    array2().count = n1;
    // The fitted values and residuals are one step: an overflow in them is
    // reported once, below the fit's report, and leaves the largest double.
    bool overflow = false;
    for (int16_t i = 0; i < n1; ++i) {
      const double x = array1().x[i];
      array2().y[i] = evaluate_polynomial(x, workspace_.coefficient_count,
                                          workspace_.coefficients.data(), overflow);
      array2().x[i] = x;
      // Measured minus fitted, so a point above the curve has a positive residual. A Y of -1.7E308
      // against a fitted 5.67E307 would need about -2.27E308, which no double can hold; it is kept
      // at the negative limit and sets the overflow flag.
      workspace_.residuals[i] =
          held_to_range(watched_difference(array1().y[i], array2().y[i], overflow));
    }
    if (overflow) arithmetic_error(ERRNO_OVERFLOW);
    return State::EVALUATION;
  }

  // Each pass sounds a tone and redraws the bar, so a key that simply breaks out of the switch is
  // heard as one tone and one refused with its own tone as two. Only M and Q leave the loop.
  State evaluation() {
    for (;;) {
      error_tone();
      if (workspace_.array2_poly_fit || workspace_.array1_user_fn) {
        show_curve_fit_bar();
      } else {
        show_interpolation_bar();
      }
      // A key without a character arrives as 0 and is refused, then its scan code is read on the
      // next pass as if it were a letter.
      const char key = char(ascii_lower(read_single_key(KeyEcho::OFF)));
      switch (key) {
        case 'd':
          if (!workspace_.array2_poly_fit || workspace_.array1_user_fn) break;
          // Array #1 is passed with a count of zero, so only the residuals are drawn, over the
          // same X values. The header is drawn again afterwards because the plot has used the
          // screen.
          plot_arrays(array1().x.data(), array1().y.data(), 0, array1().x.data(),
                      workspace_.residuals.data(), array1().count);
          show_screen_header("Evaluation Routine");
          break;
        case 'e':
          if (!workspace_.array2_poly_fit) {
            error_tone();
            break;
          }
          expand_fit(workspace_);
          workspace_.array1_user_fn = 0;
          break;
        case 'f':
          if (workspace_.array1_user_fn) {
            write_data_file(array1().x.data(), array1().y.data(), array1().count);
          } else {
            write_data_file(array2().x.data(), array2().y.data(), array2().count);
          }
          break;
        case 'i':
          if (workspace_.array2_poly_fit || workspace_.array1_user_fn) {
            error_tone();
            break;
          }
          interpolate_point(workspace_);
          break;
        case 'm': return State::MENU2;
        case 'p':
          plot_arrays(array1().x.data(), array1().y.data(), array1().count, array2().x.data(),
                      array2().y.data(), array2().count);
          show_screen_header("Evaluation Routine");
          break;
        case 'q': return State::START;
        case 'r':
          if (!workspace_.array2_poly_fit || workspace_.array1_user_fn) break;
          review_fit(workspace_);
          break;
        default: error_tone(); break;
      }
    }
  }
};

}  // namespace

int program_main() {
  // The workspace belongs to the main routine alone. It is made afresh for
  // each run, so that a test harness running the program twice starts clean.
  MainLoop loop;
  return loop.run();
}

}  // namespace movilex
