// Dynamic SQL: statements a client prepares under an id of its choosing, with
// ? placeholders for the parameters it sends with each execution. The ids
// belong to the session and go with it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "sandbox/sql/Splitter.h"

namespace sandbox::engine {

struct PreparedStatement {
    std::string text;                        // as prepared, without "create proc ID as"
    std::vector<sql::Statement> statements;  // of text, the placeholders numbered ?1, ?2, ...
    size_t placeholders = 0;
};

constexpr size_t kMaxPreparedStatements = 512;  // per session
constexpr size_t kMaxPlaceholders = 1024;       // as many parameters as a request may carry

// The statement of a prepare or execute immediate. FreeTDS wraps it as
// "create proc ID as TEXT" (always for execute immediate, for prepare when the
// server takes dynamic procedures): that wrapper, naming this id, comes off.
std::string_view DynamicStatementText(std::string_view text, const std::string& id);

// Splits the text and numbers its ? placeholders (none inside a create
// procedure, whose body keeps its own text). Throws SqlError for text that
// cannot run.
PreparedStatement ParseDynamic(std::string_view text);

}  // namespace sandbox::engine
