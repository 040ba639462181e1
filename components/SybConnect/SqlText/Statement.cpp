// Re-parsing a statement after its text changed, and rebuilding the text to
// send with the parameter literals in place.
#include "components/SybConnect/internal/SqlText.h"
#include "vcl/SysUtils.h"

namespace SybConnect {

namespace {

// Values move to the new list by name, as the host list's AssignValues moves
// them, but each item keeps the name the text now gives it: after ":id"
// became ":ID" the item is called ID. Data type, value and Bound move; for
// repeated old names the last one wins, on the first new item of that name.
void TakeValuesByName(vcl::TParams& Target, const vcl::TParams& Source) {
    for (int i = 0; i < Source.Count(); ++i) {
        const vcl::TParam* old = Source.Items(i);
        vcl::TParam* item = Target.FindParam(old->Name());
        if (!item) continue;
        item->SetDataType(old->DataType());
        item->SetValue(old->Value());
        item->SetBound(old->Bound());
    }
}

// Whether two pieces written side by side would read as one token: a quote
// next to a quote of its kind ('a''b' is one string, "x""y" too), or "-"
// next to "-" (a comment).
bool Joins(const std::string& Left, const std::string& Right) {
    if (Left.empty() || Right.empty()) return false;
    const char a = Left.back(), b = Right.front();
    return a == b && (a == '\'' || a == '"' || a == '-');
}

void AppendApart(std::string& Out, const std::string& Piece) {
    if (Joins(Out, Piece)) Out += ' ';
    Out += Piece;
}

} // namespace

void TSqlStatement::QueryChanged(vcl::TParams& Params, const std::string& Text) {
    vcl::TParams fresh;  // freed on every path
    TSqlStatement parsed;
    parsed.ParseSQL(fresh, Text);
    TakeValuesByName(fresh, Params);

    // From here on the new occurrences are ours. Whatever happens while the
    // list is refilled, each occurrence ends up referring to the list's item
    // of its index, or to nothing, never to an item of the freed list.
    FMappings = std::move(parsed.FMappings);
    FTailText = std::move(parsed.FTailText);
    FRefusal = std::move(parsed.FRefusal);
    try {
        Params.Clear();
        Params.Assign(fresh);
    } catch (...) {
        Repoint(Params);
        throw;
    }
    Repoint(Params);
}

void TSqlStatement::Repoint(vcl::TParams& Params) {
    for (size_t i = 0; i < FMappings.size(); ++i) {
        const int index = static_cast<int>(i);
        FMappings[i].Param = index < Params.Count() ? Params.Items(index) : nullptr;
    }
}

std::string TSqlStatement::GetSQLText(const vcl::TParams& Params, int DateFormat) const {
    if (!FRefusal.empty()) throw vcl::Exception(FRefusal);
    std::string out;
    for (size_t i = 0; i < FMappings.size(); ++i) {
        // Literals are kept apart from their neighbours on both sides; the
        // application's own text is never touched.
        AppendApart(out, FMappings[i].Text);
        AppendApart(out, ParamStrValue(*Params.Items(static_cast<int>(i)), DateFormat));
    }
    AppendApart(out, FTailText);
    return out;
}

} // namespace SybConnect
