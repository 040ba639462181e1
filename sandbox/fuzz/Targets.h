// The decoder entry points the fuzz harnesses drive, shared with the replay
// test so that seeds and past crashes run in the ordinary build too. Each
// feeds one input to one decoder: true when it decoded, false when the decoder
// refused it with its own error. Anything else (another exception, a crash, a
// leak) is a fault of the decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sandbox::fuzz {

bool Login(const uint8_t* data, size_t size);     // login record and capabilities
bool Params(const uint8_t* data, size_t size);    // PARAMFMT(2) + PARAMS
bool Rpc(const uint8_t* data, size_t size);       // DBRPC token after its token byte
bool Language(const uint8_t* data, size_t size);  // LANGUAGE token, binding, SQL text
bool Packets(const uint8_t* data, size_t size);   // a client's byte stream into messages
bool Dynamic(const uint8_t* data, size_t size);   // DYNAMIC or DYNAMIC2 token from its token byte,
                                                  // its parameters, and the statement's markers

struct Target {
    std::string name;  // the harness is fuzz_<name>, its seeds corpus/<name>
    bool (*run)(const uint8_t*, size_t);
};

// Every target; a new decoder adds its entry here.
const std::vector<Target>& Targets();

}  // namespace sandbox::fuzz
