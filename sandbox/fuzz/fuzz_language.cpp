// libFuzzer entry for the language decoder; see Targets.h.
#include "sandbox/fuzz/Targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)sandbox::fuzz::Language(data, size);
    return 0;
}
