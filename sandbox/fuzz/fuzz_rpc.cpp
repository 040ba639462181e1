// The DBRPC token (after its token byte) with its parameters.
#include <cstddef>
#include <cstdint>

#include "sandbox/tds/Requests.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sandbox::tds::Reader r(data, size);
    try {
        (void)sandbox::tds::ReadRpc(r);
    } catch (const sandbox::tds::ProtocolError&) {
    }
    return 0;
}
