/*
 * Decodes the bodies of the language, RPC and dynamic-SQL request tokens from a Reader placed just
 * after the token byte. Each reader checks the declared token length against the bytes left, reads
 * the fixed fields, and passes any trailing parameter formats and values to ReadParams, which
 * leaves the Reader past them.
 */
#include "sandbox/tds/Requests.h"

#include "sandbox/tds/Wire.h"

namespace sandbox::tds {

LanguageRequest ReadLanguage(Reader& r) {
    const uint32_t len = r.U32();
    // len counts the status byte plus the text, so len 5 means one status byte and 4 bytes of
    // text; len 0 is rejected before len - 1 could wrap.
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
    // The token must hold the name-length byte, the name and the 2-byte options: n + 3 bytes.
    if (n + 3u > len) throw ProtocolError("RPC name longer than its token");
    RpcRequest req;
    req.name = r.Bytes(n);
    const uint16_t options = r.U16();
    // Parameters are read when options bit 2 is set, or when any bytes at all remain in the Reader
    // after the options.
    if ((options & 2) || !r.AtEnd()) req.params = ReadParams(r);
    return req;
}

DynamicRequest ReadDynamic(Reader& r, bool wide) {
    const uint32_t len = wide ? r.U32() : r.U16();
    // Three bytes is the least a token can hold: type, status and the id length byte.
    if (len < 3) throw ProtocolError("dynamic token length " + std::to_string(len));
    r.Need(len);
    const size_t start = r.Position();
    DynamicRequest req;
    req.type = r.U8();
    const uint8_t status = r.U8();
    req.id = r.Bytes(r.U8());
    // The statement length is there whenever the token has room for it (FreeTDS sends 0
    // with execute and deallocate).
    if (r.Position() - start < len) {
        const uint32_t textLen = wide ? r.U32() : r.U16();
        const size_t used = r.Position() - start;
        // Checking used > len first keeps len - used from wrapping.
        if (used > len || textLen > len - used) throw ProtocolError("dynamic statement longer than its token");
        req.text = r.Bytes(textLen);
    }
    // The token must be used up exactly: a length of 10 with 8 bytes consumed throws.
    if (r.Position() - start != len)
        throw ProtocolError("dynamic token of length " + std::to_string(len) + " holding " +
                            std::to_string(r.Position() - start) + " bytes");
    if (status & kDynHasArgs) req.params = ReadParams(r);
    return req;
}

}  // namespace sandbox::tds
