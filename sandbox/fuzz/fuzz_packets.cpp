// libFuzzer entry for the packets decoder; see Targets.h.
#include "sandbox/fuzz/Targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)sandbox::fuzz::Packets(data, size);
    return 0;
}
