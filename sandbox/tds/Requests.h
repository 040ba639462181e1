// The request tokens a logged-in client sends in a normal packet, decoded
// without running anything: the session executes what these return.
#pragma once

#include <string>
#include <vector>

#include "sandbox/tds/Buffer.h"
#include "sandbox/tds/Decode.h"

namespace sandbox::tds {

struct LanguageRequest {
    std::string text;
    bool hasParams = false;  // status bit 1: PARAMFMT and PARAMS follow the text
    std::vector<ClientParam> params;
};

struct RpcRequest {
    std::string name;  // as sent, "db..proc" included
    std::vector<ClientParam> params;
};

// A DYNAMIC (or wide DYNAMIC2) token: one dynamic-SQL request.
struct DynamicRequest {
    uint8_t type = 0;  // kDynPrepare, kDynExec, ...
    std::string id;
    std::string text;  // the statement of a prepare or execute immediate, as sent
    std::vector<ClientParam> params;
};

// All read from just after the token byte and throw ProtocolError on anything
// malformed.
LanguageRequest ReadLanguage(Reader& r);
RpcRequest ReadRpc(Reader& r);
DynamicRequest ReadDynamic(Reader& r, bool wide);

}  // namespace sandbox::tds
