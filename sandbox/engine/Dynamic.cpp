/*
 * Strips the FreeTDS wrapper from a dynamic statement and prepares what remains. The statements
 * are split, and each ? outside a create procedure is renamed to SQLite's numbered form in order
 * of appearance across the whole text.
 */
#include "sandbox/engine/Dynamic.h"

#include <strings.h>

#include "sandbox/engine/Nesting.h"
#include "sandbox/sql/SqlError.h"

namespace sandbox::engine {

using sql::IsPunct;
using sql::IsWord;
using sql::TokKind;

std::string_view DynamicStatementText(std::string_view text, const std::string& id) {
    std::vector<sql::Token> tokens;
    try {
        tokens = sql::Lex(text);
    } catch (const SqlError&) {
        return text;  // an unclosed quote: reported when the text is split
    }
    size_t k = 0;
    // Yields the next token that IsSignificant accepts, skipping the rest.
    auto next = [&]() -> const sql::Token* {
        while (k < tokens.size() && !sql::IsSignificant(tokens[k])) ++k;
        return k < tokens.size() ? &tokens[k++] : nullptr;
    };
    const sql::Token* create = next();
    const sql::Token* proc = next();
    const sql::Token* name = next();
    const sql::Token* as = next();
    // Any mismatch leaves the text whole, including a wrapper that names another id; the id is
    // compared without case. For 'create proc S1 as select 1' and id 's1', the result is ' select
    // 1'.
    if (!create || !IsWord(*create, "create") || !proc || !(IsWord(*proc, "proc") || IsWord(*proc, "procedure")) ||
        !name || name->kind != TokKind::Word || strcasecmp(name->text.c_str(), id.c_str()) != 0 || !as ||
        !IsWord(*as, "as"))
        return text;
    return text.substr(as->offset + as->text.size());
}

PreparedStatement ParseDynamic(std::string_view text) {
    PreparedStatement p;
    p.text = std::string(text);
    p.statements = SplitChecked(p.text);
    for (sql::Statement& s : p.statements) {
        auto& t = s.tokens;
        if (t.size() > 1 && IsWord(t[0], "create") && (IsWord(t[1], "proc") || IsWord(t[1], "procedure"))) continue;
        for (size_t i = 0; i < t.size(); ++i) {
            if (!IsPunct(t[i], '?')) continue;
            // Markers are counted over all statements: '?; ?' becomes ?1 and ?2, and the 1025th
            // marker throws.
            if (++p.placeholders > kMaxPlaceholders)
                throw SqlError(16006, 16, 1,
                               "A dynamic statement may hold at most " + std::to_string(kMaxPlaceholders) +
                                   " parameter markers.");
            // SQLite's numbered parameter; what follows must not run into the number.
            t[i].text = t[i].value = "?" + std::to_string(p.placeholders);
            // For example, when ? is followed by 5, the space keeps '?1 5' from reading as ?15.
            if (i + 1 < t.size() && t[i + 1].kind != TokKind::Punct) t[i + 1].spaceBefore = true;
        }
    }
    return p;
}

}  // namespace sandbox::engine
