#include "sandbox/tds/Requests.h"

namespace sandbox::tds {

LanguageRequest ReadLanguage(Reader& r) {
    const uint32_t len = r.U32();
    if (len < 1 || len - 1 > r.Remaining()) throw ProtocolError("language token length " + std::to_string(len));
    LanguageRequest req;
    const uint8_t status = r.U8();
    req.text = r.Bytes(len - 1);
    req.hasParams = (status & 1) != 0;
    if (req.hasParams) req.params = ReadParams(r);
    return req;
}

RpcRequest ReadRpc(Reader& r) {
    const uint16_t len = r.U16();
    r.Need(len);
    const uint8_t n = r.U8();
    if (n + 3u > len) throw ProtocolError("RPC name longer than its token");
    RpcRequest req;
    req.name = r.Bytes(n);
    const uint16_t options = r.U16();
    if ((options & 2) || !r.AtEnd()) req.params = ReadParams(r);
    return req;
}

}  // namespace sandbox::tds
