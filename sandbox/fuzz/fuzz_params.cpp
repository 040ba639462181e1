// PARAMFMT / PARAMFMT2 and the PARAMS values after them, every type code.
#include <cstddef>
#include <cstdint>

#include "sandbox/tds/Decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sandbox::tds::Reader r(data, size);
    try {
        (void)sandbox::tds::ReadParams(r);
    } catch (const sandbox::tds::ProtocolError&) {
    }
    return 0;
}
