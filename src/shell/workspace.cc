/*
 * Picks each array's status word from the workspace flags; the first test that holds decides.
 */
#include "shell/workspace.h"

namespace movilex {

const char* array1_status(const Workspace& w) {
  if (w.array1_user_fn) return "User Fn ";
  if (w.array1_loaded) return "New Data";
  return nullptr;
}

const char* array2_status(const Workspace& w) {
  // Without data, fit flags that are still set have no effect.
  if (!w.array2_loaded) return " Empty  ";
  if (w.array2_cubic_fit) return "Cubic Fit";
  if (w.array2_poly_fit) return "Poly Fit";
  return "New Data";
}

}  // namespace movilex
