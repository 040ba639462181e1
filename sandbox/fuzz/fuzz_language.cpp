// The LANGUAGE token (after its token byte), its parameters bound to the
// batch's variables, and the batch's text split and translated as a session
// would before running it.
#include <cstddef>
#include <cstdint>

#include "sandbox/engine/LanguageParams.h"
#include "sandbox/sql/Splitter.h"
#include "sandbox/sql/SqlError.h"
#include "sandbox/sql/Translate.h"
#include "sandbox/tds/Requests.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace sandbox;
    tds::Reader r(data, size);
    tds::LanguageRequest req;
    try {
        req = tds::ReadLanguage(r);
    } catch (const tds::ProtocolError&) {
        return 0;
    }
    try {
        if (req.hasParams) (void)engine::BindLanguageParams(req.text, std::move(req.params));
        sql::TranslateContext ctx;
        ctx.global = [](const std::string&) { return std::string("NULL"); };
        for (const sql::Statement& s : sql::SplitBatch(req.text)) (void)sql::Translate(s.tokens, ctx);
    } catch (const SqlError&) {
    }
    return 0;
}
