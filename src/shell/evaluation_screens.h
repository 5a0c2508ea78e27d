#pragma once
// The screens that the main loop prints itself: the user's polynomial with
// its table, and Expand, Interpolate and Review at the evaluation level.

#include "shell/workspace.h"

namespace movilex {

// New Data F2: asks the order and the coefficients and tabulates the
// polynomial into Array #1 (sets its count).
void enter_user_polynomial(Workspace& w);

// After a fit: tabulates the fitted polynomial at a new spacing into Array #2.
void expand_fit(Workspace& w);

// After a spline: the Y at one X, read off the table in Array #2.
void interpolate_point(Workspace& w);

// After a fit: the table of X, Y, fitted Y and residual for Array #1.
void review_fit(Workspace& w);

}  // namespace movilex
