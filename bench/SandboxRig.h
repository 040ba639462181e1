// What every benchmark against the sandbox sets up: FreeTDS selected instead
// of the scripted Open Client, a sandbox without the sample filled by batches
// through a bare FreeTDS client, and a connection of the components to it.
// The rig owns all three and releases them in order at the end of the run.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/Ratios.h"
#include "bench/SandboxBare.h"
#include "components/SybConnect.h"
#include "sandbox/testing/SandboxProcess.h"

namespace sandboxbench {

struct TSandboxRig {
    std::unique_ptr<sandbox::testing::TSandboxProcess> Sandbox;
    std::unique_ptr<TBareClient> Bare;
    // Logged in to the database BENCH as sa.
    std::unique_ptr<SybConnect::TSybConnect> Connection;
};

// The rig of this benchmark program.
TSandboxRig& Rig();

// Starts the rig, runs the setup batches through the bare client, runs every
// registered benchmark and prints the ratios, then Extra (more figures from
// the reporter). Returns the process's exit status.
int RunSandboxBenchmarks(int argc, char** argv, const std::vector<std::string>& setupBatches,
                         const std::vector<kestrelbench::TRatio>& ratios,
                         const std::function<void(const kestrelbench::TRatioReporter&)>& extra = {});

} // namespace sandboxbench
