/*
 * Named parameters keep their own names, while unnamed ones take names from PositionalTargets,
 * which runs only when the request has an unnamed parameter. PositionalTargets splits the batch
 * and collects every variable found in a declare statement. It then walks all statements except
 * create proc/procedure and keeps each unseen variable that is neither declared nor named.
 */
#include "sandbox/engine/LanguageParams.h"

#include <strings.h>

#include "sandbox/sql/Splitter.h"

namespace sandbox::engine {

namespace {

// Linear search without case, so finding the targets is quadratic in the number of distinct
// variables, which is fine for batch-sized lists.
bool Listed(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& n : names)
        if (strcasecmp(n.c_str(), name.c_str()) == 0) return true;
    return false;
}

}  // namespace

std::vector<std::string> PositionalTargets(std::string_view batch, const std::vector<std::string>& named) {
    std::vector<sql::Statement> stmts;
    try {
        stmts = sql::SplitBatch(batch);
    } catch (const SqlError&) {
        // With no targets, every unnamed parameter is dropped below.
        return {};  // the batch itself reports the broken text
    }
    std::vector<std::string> declared;
    for (const sql::Statement& s : stmts) {
        // Every variable token of a declare statement counts, wherever it stands in that
        // statement.
        if (s.tokens.empty() || !sql::IsWord(s.tokens[0], "declare")) continue;
        for (const sql::Token& t : s.tokens)
            if (t.kind == sql::TokKind::Variable) declared.push_back(t.text);
    }
    std::vector<std::string> out;
    for (const sql::Statement& s : stmts) {
        const auto& t = s.tokens;
        if (t.size() > 1 && sql::IsWord(t[0], "create") &&
            (sql::IsWord(t[1], "proc") || sql::IsWord(t[1], "procedure")))
            continue;  // the procedure's own parameters
        for (const sql::Token& v : t) {
            if (v.kind != sql::TokKind::Variable) continue;
            // Example: batch "select @a, @B, @b, @c" with named ["@c"] gives ["@a", "@B"]; "@b"
            // matches "@B" without case.
            if (Listed(out, v.text) || Listed(declared, v.text) || Listed(named, v.text)) continue;
            out.push_back(v.text);
        }
    }
    return out;
}

Variables BindLanguageParams(std::string_view batch, std::vector<tds::ClientParam> params) {
    std::vector<std::string> named;
    bool anyUnnamed = false;
    for (const tds::ClientParam& p : params) {
        if (p.name.empty()) anyUnnamed = true;
        else named.push_back(p.name);
    }
    const std::vector<std::string> targets = anyUnnamed ? PositionalTargets(batch, named) : std::vector<std::string>{};
    Variables vars;
    size_t next = 0;
    for (tds::ClientParam& p : params) {
        std::string name = p.name;
        if (name.empty()) {
            // Surplus unnamed parameters are skipped rather than rejected.
            if (next >= targets.size()) continue;
            name = targets[next++];
        }
        // A name given twice keeps the later value; the type is left unset.
        vars[name] = Variable{std::move(p.value), std::nullopt};
    }
    return vars;
}

}  // namespace sandbox::engine
