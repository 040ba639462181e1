// libFuzzer entry for the login decoder; see Targets.h.
#include "sandbox/fuzz/Targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)sandbox::fuzz::Login(data, size);
    return 0;
}
