// A play run lasts from a fraction of a second to some seconds. Node's
// optimizing compiler, set to work on the hot functions while the run goes
// on, costs such a run more than it saves (bench/web_budgets.mjs measures
// it); the baseline compiler's code runs all of it.
require('v8').setFlagsFromString('--liftoff-only');
