// libFuzzer entry for the dynamic-SQL decoder; see Targets.h.
#include "sandbox/fuzz/Targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)sandbox::fuzz::Dynamic(data, size);
    return 0;
}
