// A --play run of 100,000 keys typed into the first prompt of the data entry
// (a digit and Backspace, over and over), with and without its trace: the
// trace's own cost per key is the difference.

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

constexpr int KEYS = 100000;

void BM_PlayRunOf100kKeys(benchmark::State& state) {
  const bool traced = state.range(0) != 0;
  std::string script = "F1 F1";
  for (int i = 0; i < KEYS; i += 2) script += " 1 Backspace";
  const ScriptParse parsed = parse_key_script(script);
  std::string folder = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
  folder += "/movilex-trace-bench-XXXXXX";
  if (!parsed.error.empty() || mkdtemp(folder.data()) == nullptr) {
    state.SkipWithError("no script or no folder");
    return;
  }
  for (auto _ : state) {
    PlayHost host(parsed.steps, folder);
    std::string error;
    if (traced && !host.open_trace(std::filesystem::path(folder) / "trace.txt", &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    Machine m(host, Clock::virtual_from(DateTime{}));
    MachineScope scope(m);
    try {
      host.finish(m, start_program(program_main));
    } catch (const PlayHost::RunEnded&) {
    }
    host.close_trace();
    if (host.output_failed()) state.SkipWithError("the trace was not written");
  }
  state.SetItemsProcessed(state.iterations() * KEYS);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PlayRunOf100kKeys)->ArgName("traced")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace movilex
