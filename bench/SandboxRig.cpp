/*
 * Sets up and tears down the state the sandbox benchmarks share. Rig holds one static TSandboxRig;
 * RunSandboxBenchmarks picks FreeTDS, starts the sandbox, creates and fills its tables through the
 * bare client, opens the component connection, runs the selected benchmarks through the ratio
 * reporter, prints the ratios and any extra output, then releases everything.
 */
#include "bench/SandboxRig.h"

#include <cstdio>

#include "bench/LibraryChoice.h"
#include "binding/Ctpublic.h"
#include "packages/Package.h"
#include "vcl/SysUtils.h"

namespace sandboxbench {

namespace {

// The bare client connects with an empty password and runs the setup batches before the binding is
// initialised; a missing client library makes the setup fail.
bool Start(const std::vector<std::string>& setupBatches) {
    TSandboxRig& rig = Rig();
    sandbox::testing::TSandboxOptions options;
    options.Sample = false;
    rig.Sandbox = std::make_unique<sandbox::testing::TSandboxProcess>(options);
    rig.Bare = std::make_unique<TBareClient>();
    if (!rig.Bare->Connect(rig.Sandbox->Address(), "")) return false;
    for (const std::string& batch : setupBatches)
        if (!rig.Bare->Execute(batch)) return false;
    kestrel::Initialize();
    if (!Ctpublic::ctDLLLoaded) return false;
    rig.Connection = std::make_unique<SybConnect::TSybConnect>(nullptr);
    rig.Connection->SetServerName(rig.Sandbox->Address());
    rig.Connection->SetUserName("sa");
    rig.Connection->SetDatabaseName("BENCH");
    rig.Connection->Connect();
    return true;
}

} // namespace

TSandboxRig& Rig() {
    static TSandboxRig rig;
    return rig;
}

int RunSandboxBenchmarks(int argc, char** argv, const std::vector<std::string>& setupBatches,
                         const std::vector<kestrelbench::TRatio>& ratios,
                         const std::function<void(const kestrelbench::TRatioReporter&)>& extra) {
    // Runs before benchmark::Initialize so the library choice is made before any flags are parsed
    // or the binding loads.
    kestrelbench::SelectFreeTds(argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    int status = 0;
    try {
        if (!Start(setupBatches)) {
            std::fprintf(stderr, "setting up the sandbox failed\n");
            status = 2;
        } else {
            kestrelbench::TRatioReporter reporter;
            kestrelbench::RunAll(reporter);
            reporter.PrintRatios(ratios);
            if (extra) extra(reporter);
        }
    } catch (const vcl::Exception& e) {
        std::fprintf(stderr, "%s\n", e.Message().c_str());
        status = 2;
    }
    // Teardown runs after failures too: both connections close before Finalize, and the sandbox
    // process stops last.
    TSandboxRig& rig = Rig();
    rig.Connection.reset();
    rig.Bare.reset();
    kestrel::Finalize();
    rig.Sandbox.reset();
    benchmark::Shutdown();
    return status;
}

} // namespace sandboxbench
