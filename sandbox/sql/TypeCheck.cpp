/*
 * Refuses type names that SQLite would accept silently. A statement's tokens are scanned for
 * column definitions (inside the parentheses of a create table, or after alter table ... add) and
 * for convert or cast targets. Each type name found is looked up through TypeFromDeclared.
 * ColumnDefinitions finds the token range, CheckDefinitions splits it at top-level commas and
 * reads the word after each column name, and TypeNameAt joins the two-word names. An unknown name
 * raises SqlError 2715 for a column and 243 for a conversion.
 */
#include "sandbox/sql/TypeCheck.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "sandbox/sql/SqlError.h"
#include "sandbox/sql/Types.h"

namespace sandbox::sql {

namespace {

// The type name starting at t[i] ("double precision" and "char varying" are
// two words); empty when t[i] is not a word.
std::string TypeNameAt(const std::vector<Token>& t, size_t i, size_t to) {
    // Only the type words are read: a length such as (10) after the name is not part of it, so
    // TypeFromDeclared sees the bare name and applies its unsized default.
    if (i >= to || t[i].kind != TokKind::Word) return {};
    std::string name = t[i].text;
    // The i + 1 < to bound keeps the second word inside the item, so a type that ends at the
    // item's comma is never joined to the next item.
    if (i + 1 < to && ((IsWord(t[i], "double") && IsWord(t[i + 1], "precision")) ||
                       ((IsWord(t[i], "char") || IsWord(t[i], "character")) && IsWord(t[i + 1], "varying"))))
        name += " " + t[i + 1].text;
    return name;
}

bool Known(const std::string& name) { return TypeFromDeclared(name).has_value(); }

bool OneOf(const Token& t, std::initializer_list<std::string_view> words) {
    for (auto w : words)
        if (IsWord(t, w)) return true;
    return false;
}

// Column definitions among the comma-separated items of [from, to).
void CheckDefinitions(const std::vector<Token>& t, size_t from, size_t to) {
    size_t start = from;
    // Commas inside parentheses, as in numeric(10,2), belong to one item, so only commas at depth
    // 0 end an item.
    int depth = 0;
    // The loop runs one step past the end (i == to) so that the last item, which has no trailing
    // comma, is checked too; t[i] is only read while i < to.
    for (size_t i = from; i <= to; ++i) {
        if (i < to && IsPunct(t[i], '(')) ++depth;
        if (i < to && IsPunct(t[i], ')')) --depth;
        if (i < to && !(depth == 0 && IsPunct(t[i], ','))) continue;
        // "name type ...", unless the item is a table constraint.
        if (i - start >= 2 && !OneOf(t[start], {"constraint", "primary", "unique", "foreign", "check", "key", "index"})) {
            // start is the column name and start + 1 its type: for the item "id int not null",
            // TypeNameAt returns "int".
            const std::string name = TypeNameAt(t, start + 1, i);
            if (!name.empty() && !Known(name)) throw SqlError(2715, 16, 1, "Can't find type '" + name + "'.");
        }
        // The next item begins just after the comma.
        start = i + 1;
    }
}

}  // namespace

void CheckConversionType(const std::vector<Token>& t, size_t from, size_t to) {
    // from must point at the first token of the target type; when that token is not a word the
    // name is empty and nothing is raised.
    const std::string name = TypeNameAt(t, from, to);
    if (!name.empty() && !Known(name)) throw SqlError(243, 16, 1, "Type " + name + " is not a defined system type.");
}

std::optional<std::pair<size_t, size_t>> ColumnDefinitions(const std::vector<Token>& t) {
    // Both recognised forms have "table" as the second token; anything shorter than three tokens
    // has no definitions.
    if (t.size() < 3 || !IsWord(t[1], "table")) return std::nullopt;
    if (IsWord(t[0], "create")) {
        size_t open = 2;
        // Scans from the table name to the first opening parenthesis; an "as" met before it means
        // the table is built from a query and has no column list.
        while (open < t.size() && !IsPunct(t[open], '(')) {
            if (IsWord(t[open], "as")) return std::nullopt;  // create table ... as select
            ++open;
        }
        if (open == t.size()) return std::nullopt;
        // Depth counting finds the parenthesis that closes the first one, so inner ones such as
        // varchar(20) do not end the range early.
        int depth = 0;
        size_t close = open;
        for (; close < t.size(); ++close) {
            if (IsPunct(t[close], '(')) ++depth;
            if (IsPunct(t[close], ')') && --depth == 0) break;
        }
        // The range excludes both enclosing parentheses.
        return std::pair{open + 1, close};
    }
    if (IsWord(t[0], "alter")) {
        // Starts after "alter table name"; the first "add" begins the definitions, which run to
        // the end of the statement, and an optional "column" keyword after it is skipped.
        for (size_t i = 3; i < t.size(); ++i) {
            if (!IsWord(t[i], "add")) continue;
            size_t from = i + 1;
            if (from < t.size() && IsWord(t[from], "column")) ++from;
            return std::pair{from, t.size()};
        }
    }
    return std::nullopt;
}

void CheckColumnTypes(const std::vector<Token>& t) {
    // Statements that ColumnDefinitions does not recognise pass unchecked.
    if (const auto range = ColumnDefinitions(t)) CheckDefinitions(t, range->first, range->second);
}

}  // namespace sandbox::sql
