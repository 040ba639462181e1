// The fuzz harnesses' decoders on the inputs kept beside them: requests as
// FreeTDS sends them decode, and malformed ones (among them every reproducer a
// fuzzer found) end in the decoder's own error, under the ordinary build and
// the sanitizers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "sandbox/fuzz/Targets.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs every file of <dir>/<target> and expects `decoded` of each; returns the
// number of files.
size_t Replay(const fs::path& dir, const sandbox::fuzz::Target& t, bool decoded) {
    size_t n = 0;
    if (!fs::is_directory(dir / t.name)) return 0;
    for (const auto& e : fs::directory_iterator(dir / t.name)) {
        const std::vector<uint8_t> bytes = ReadAll(e.path());
        EXPECT_EQ(t.run(bytes.data(), bytes.size()), decoded) << e.path();
        ++n;
    }
    return n;
}

TEST(SandboxFuzzReplay, ClientRequestsDecode) {
    for (const auto& t : sandbox::fuzz::Targets())
        EXPECT_GT(Replay(fs::path(KESTREL_FUZZ_DIR) / "corpus", t, true), 0u) << "no seeds for " << t.name;
}

TEST(SandboxFuzzReplay, MalformedInputsEndInTheDecodersError) {
    for (const auto& t : sandbox::fuzz::Targets())
        EXPECT_GT(Replay(fs::path(KESTREL_FUZZ_DIR) / "refused", t, false), 0u) << "no refused inputs for " << t.name;
}

}  // namespace
