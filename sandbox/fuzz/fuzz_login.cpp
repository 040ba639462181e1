// The login record and the capability token behind it.
#include <cstddef>
#include <cstdint>

#include "sandbox/tds/Login.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const sandbox::tds::Buffer payload(data, data + size);
    try {
        (void)sandbox::tds::ParseLogin(payload);
    } catch (const sandbox::tds::ProtocolError&) {
    }
    return 0;
}
