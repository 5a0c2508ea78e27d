// --play runs of keys typed into the first prompt of the data entry (a digit
// and Backspace, over and over): 100,000 keys with and without their trace,
// whose own cost per key is the difference; the parse of a script of a
// million keys; and a million keys from the script's text to the run's end,
// which must take under 50 ms.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "frontends/play/key_script.h"
#include "frontends/play/play_host.h"
#include "platform/machine.h"
#include "runtime/startup.h"
#include "shell/main_loop.h"

namespace movilex {
namespace {

// F1 twice, then a digit and Backspace: `keys` keys in all.
std::string typing_script(int keys) {
  std::string script = "F1 F1";
  for (int i = 2; i < keys; i += 2) script += " 1 Backspace";
  return script;
}

std::string temporary_folder() {
  std::string folder = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
  folder += "/movilex-trace-bench-XXXXXX";
  return mkdtemp(folder.data()) != nullptr ? folder : std::string();
}

// The run of the steps to the end of the script, traced into `trace` when
// it is not empty. False when the trace could not be written.
bool play(const ScriptSteps& steps, const std::string& folder, const std::string& trace) {
  PlayHost host(steps, folder);
  std::string error;
  if (!trace.empty() && !host.open_trace(trace, &error)) return false;
  Machine m(host, Clock::virtual_from(DateTime{}));
  MachineScope scope(m);
  try {
    host.finish(m, start_program(program_main));
  } catch (const PlayHost::RunEnded&) {
  }
  host.close_trace();
  return !host.output_failed();
}

void BM_PlayRunOf100kKeys(benchmark::State& state) {
  constexpr int KEYS = 100000;
  const bool traced = state.range(0) != 0;
  const ScriptParse parsed = parse_key_script(typing_script(KEYS));
  const std::string folder = temporary_folder();
  if (!parsed.error.empty() || folder.empty()) {
    state.SkipWithError("no script or no folder");
    return;
  }
  for (auto _ : state) {
    if (!play(parsed.steps, folder, traced ? folder + "/trace.txt" : "")) {
      state.SkipWithError("the trace was not written");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * KEYS);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PlayRunOf100kKeys)->ArgName("traced")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

constexpr int MILLION = 1000000;

void BM_ParseOfAMillionKeys(benchmark::State& state) {
  const std::string script = typing_script(MILLION);
  for (auto _ : state) {
    const ScriptParse parsed = parse_key_script(script);
    if (parsed.steps.size() != std::size_t(MILLION)) state.SkipWithError("not a million keys");
  }
  state.SetItemsProcessed(state.iterations() * MILLION);
}
BENCHMARK(BM_ParseOfAMillionKeys)->Unit(benchmark::kMillisecond);

// As a --play run has it, from the script's text.
void BM_PlayRunOfAMillionKeysFromItsText(benchmark::State& state) {
  const std::string script = typing_script(MILLION);
  const std::string folder = temporary_folder();
  if (folder.empty()) {
    state.SkipWithError("no folder");
    return;
  }
  for (auto _ : state) play(parse_key_script(script).steps, folder, "");
  state.SetItemsProcessed(state.iterations() * MILLION);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PlayRunOfAMillionKeysFromItsText)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace movilex
