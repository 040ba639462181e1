// The backslash commands. Sorting reorders the last result's records in
// memory (SortOn); the filter is the dataset's own (Filtered with
// OnFilterRecord); locate and lookup are the dataset's own.
#include <stdexcept>

#include "components/SybConnect.h"
#include "tools/kestrel-sql/Options.h"
#include "tools/kestrel-sql/Session.h"
#include "tools/kestrel-sql/Text.h"
#include "vcl/DB.h"

namespace KestrelSql {

using SybConnect::TSybQuery;

namespace {

// One "column op value" test, with the value read by the column's kind.
struct TCriterion {
    // Column holds the field's own name once FilterCommand has matched it.
    std::string Column;
    std::string Op = "=";
    // When true, Number holds the value and Text is not used; numeric, Boolean and date columns
    // are read this way.
    bool ByNumber = false;
    double Number = 0;
    std::string Text;

    // A null cell never matches, not even with "<>". The comparison gives -1, 0 or 1 and each
    // operator tests that. Any operator not listed compares as ">=", so callers check the operator
    // first.
    bool Matches(const TCell& Cell, const std::string& Raw) const {
        if (Cell.Null) return false;
        int c;
        if (ByNumber) c = Cell.Number < Number ? -1 : Cell.Number > Number ? 1 : 0;
        else {
            // Char columns come padded: trailing blanks do not count, as on the server.
            std::string a = Raw;
            while (!a.empty() && a.back() == ' ') a.pop_back();
            // The text comparison is byte-wise and case-sensitive. Only the cell's trailing blanks
            // are removed, not those of the criterion.
            c = a.compare(Text) < 0 ? -1 : a.compare(Text) > 0 ? 1 : 0;
        }
        if (Op == "=") return c == 0;
        if (Op == "<>" || Op == "!=") return c != 0;
        if (Op == "<") return c < 0;
        if (Op == "<=") return c <= 0;
        if (Op == ">") return c > 0;
        return c >= 0;
    }
};

bool IsDateField(const vcl::TField& f) {
    return f.DataType() == vcl::ftDateTime || f.DataType() == vcl::ftDate || f.DataType() == vcl::ftTime;
}

// Reads Value for the field's kind; the error names the value and the column.
void ReadCriterionValue(TCriterion& c, vcl::TField& field, const std::string& Value) {
    // Numeric and Boolean columns need an Integer or Float parameter value, and date columns a
    // DateTime. A value that fails to parse becomes Null, so it ends in the error that names the
    // column. Example: "abc" for an integer column gives "'abc' is not a number for the column
    // ...".
    const std::string v = TrimText(Value);
    if (v.empty()) throw std::invalid_argument("a value is missing after " + c.Column + " " + c.Op);
    if (IsNumericField(field) || field.DataType() == vcl::ftBoolean || IsDateField(field)) {
        TParamValue p;
        try {
            p = ParseParamValue(v);
        } catch (const std::invalid_argument&) {
            p.Kind = TParamValue::Null;
        }
        c.ByNumber = true;
        if (IsDateField(field) && p.Kind == TParamValue::DateTime) c.Number = p.Date;
        else if (!IsDateField(field) && p.Kind == TParamValue::Integer) c.Number = static_cast<double>(p.Int);
        else if (!IsDateField(field) && p.Kind == TParamValue::Float) c.Number = p.Real;
        else
            throw std::invalid_argument("'" + v + "' is not " + (IsDateField(field) ? "a date" : "a number") +
                                        " for the column " + field.FieldName());
        return;
    }
    TParamValue p;
    // Text starting with a quote goes through ParseParamValue and its Text part is used; any other
    // text is kept as typed after trimming.
    if (v.front() == '\'') {
        p = ParseParamValue(v);
        c.Text = p.Text;
    } else {
        c.Text = v;
    }
}

// When the column is missing, the error lists every column of the result so the user can see the
// right spelling.
vcl::TField& FieldOf(TSybQuery& q, const std::string& name) {
    vcl::TField* f = q.FindField(name);
    if (!f) {
        std::string cols;
        for (int i = 0; i < q.FieldCount(); ++i) cols += (i ? ", " : "") + q.Fields()->Fields(i)->FieldName();
        throw std::invalid_argument("the last result has no column '" + name + "' (its columns: " + cols + ")");
    }
    return *f;
}

} // namespace

TSybQuery& TSession::LastResult() {
    // Throws when there is no query or when it is closed, so every result command fails with the
    // same message.
    if (!FLastResult || !FLastResult->Active()) throw std::invalid_argument("there is no result in memory yet");
    return *FLastResult;
}

TRowSet TSession::CurrentView() {
    return ReadRows(LastResult());
}

// Returns false only for \q and \quit; for any other command, including a failed one, it returns
// true. Errors go to Error instead of propagating. The blank line after a result command is
// skipped when the command threw.
bool TSession::Command(const std::string& Text) {
    std::string args;
    const std::string name = LowerText(FirstWord(Text, args));
    try {
        if (name == "\\q" || name == "\\quit") return false;
        if (name == "\\help" || name == "\\?") FOut << CommandHelpText();
        else if (name == "\\set") SetCommand(args);
        else if (name == "\\unset") {
            // Names are stored in lower case, so the key is lowered before it is erased; erasing
            // nothing is an error.
            if (!FVariables.erase(LowerText(args))) throw std::invalid_argument("no value named '" + args + "' is set");
        } else if (name == "\\sort") SortCommand(args);
        else if (name == "\\filter") FilterCommand(args);
        else if (name == "\\locate") LocateCommand(args);
        else if (name == "\\lookup") LookupCommand(args);
        else if (name == "\\show") PrintTable(FOut, CurrentView());
        else throw std::invalid_argument("unknown command " + name + " (\\help lists them)");
        // What a result command shows stands apart like a batch's output.
        if (name == "\\sort" || name == "\\filter" || name == "\\locate" || name == "\\lookup" ||
            name == "\\show")
            FOut << '\n';
    } catch (const std::exception& e) {
        Error(e.what());
    }
    FOut.flush();
    return true;
}

// A leading ":" is dropped, so "\set :id 5" and "\set id 5" store the same name. With no name,
// every stored value is listed with the text it came from. Names are stored in lower case.
void TSession::SetCommand(const std::string& Args) {
    std::string value;
    std::string name = FirstWord(Args, value);
    if (!name.empty() && name[0] == ':') name.erase(0, 1);
    if (name.empty()) {
        for (const auto& [key, v] : FVariables) FOut << ":" << key << " = " << v.Source << '\n';
        return;
    }
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            throw std::invalid_argument("'" + name + "' is not a parameter name (letters, digits and _)");
    FVariables[LowerText(name)] = ParseParamValue(value);
}

// Example: "a, b desc nocase" sorts on "A;B", using the fields' own spelling, descending and
// without regard to case. Option words are allowed only after the last column, because a single
// set of options applies to every column.
void TSession::SortCommand(const std::string& Args) {
    TSybQuery& q = LastResult();
    // "a, b desc nocase": columns separated by commas, then the options for
    // all of them (the store sorts every column the same way).
    std::string names;
    SybDataSet::TBTCompareOptions options = 0;
    size_t start = 0;
    for (;;) {
        const size_t comma = Args.find(',', start);
        const std::string item = Args.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        std::string rest;
        const std::string column = FirstWord(item, rest);
        if (column.empty()) throw std::invalid_argument("\\sort needs COLUMN[, COLUMN...] [asc|desc] [nocase]");
        // Only a bare "off" is refused this way; "off" followed by anything else is looked up as a
        // column name.
        if (EqualsNoCase(column, "off") && comma == std::string::npos && rest.empty() && names.empty())
            throw std::invalid_argument("\\sort reorders the result in memory; run the batch again for the server's order");
        names += (names.empty() ? "" : ";") + FieldOf(q, column).FieldName();
        if (comma != std::string::npos) {
            if (!rest.empty())
                throw std::invalid_argument("\\sort takes asc, desc or nocase once, after the last column, not '" +
                                            rest + "' after " + column);
            start = comma + 1;
            continue;
        }
        while (!rest.empty()) {
            std::string more;
            const std::string word = LowerText(FirstWord(rest, more));
            if (word == "desc") options |= SybDataSet::btcoSet(SybDataSet::btcoDescending);
            else if (word == "nocase") options |= SybDataSet::btcoSet(SybDataSet::btcoCaseInsensitive);
            else if (word != "asc")
                throw std::invalid_argument("\\sort takes asc, desc or nocase after the columns, not '" + word + "'");
            rest = more;
        }
        break;
    }
    q.SortOn(names, options);
    PrintTable(FOut, CurrentView());
}

// "\filter off" drops the handler and the filter. Otherwise the column, operator and value are
// read, the criterion is copied into a new OnFilterRecord handler, and the filtered result is
// printed.
void TSession::FilterCommand(const std::string& Args) {
    TSybQuery& q = LastResult();
    std::string rest;
    TCriterion c;
    c.Column = FirstWord(Args, rest);
    if (c.Column.empty()) throw std::invalid_argument("\\filter needs COLUMN OP VALUE (or off)");
    if (EqualsNoCase(c.Column, "off") && rest.empty()) {
        q.SetFiltered(false);
        q.SetOnFilterRecord(nullptr);
        PrintTable(FOut, CurrentView());
        return;
    }
    // The operator may stand apart or touch the column or the value.
    const size_t opAt = c.Column.find_first_of("=<>!");
    // Example: "qty>5" gives the column "qty" with the rest ">5 ", the same as "qty > 5" typed
    // with blanks.
    if (opAt != std::string::npos) {
        rest = c.Column.substr(opAt) + " " + rest;
        c.Column.erase(opAt);
    }
    vcl::TField& field = FieldOf(q, c.Column);
    size_t n = 0;
    while (n < rest.size() && std::string("=<>!").find(rest[n]) != std::string::npos) ++n;
    c.Op = rest.substr(0, n);
    if (c.Op != "=" && c.Op != "<>" && c.Op != "!=" && c.Op != "<" && c.Op != "<=" && c.Op != ">" && c.Op != ">=")
        throw std::invalid_argument("\\filter needs one of = <> != < <= > >= after the column, not '" + rest + "'");
    ReadCriterionValue(c, field, rest.substr(n));
    // The handler looks the column up by the field's own name, whatever case was typed.
    c.Column = field.FieldName();

    // Filtered is off while the handler is replaced and on again afterwards, so the records are
    // filtered by the new criterion.
    q.SetFiltered(false);
    q.SetOnFilterRecord([c](vcl::TDataSet* DataSet, bool& Accept) {
        vcl::TField& f = *DataSet->FieldByName(c.Column);
        // Numeric and null cells pass empty text, because Matches then uses only the cell's number
        // or its null flag.
        Accept = c.Matches(FieldCell(f, -1, 0), c.ByNumber || f.IsNull() ? std::string() : f.AsString());
    });
    q.SetFiltered(true);
    PrintTable(FOut, CurrentView());
}

namespace {

// The value of a command as the key value of the field.
vcl::Variant KeyValue(vcl::TField& Field, const std::string& Value) {
    TCriterion c;
    c.Column = Field.FieldName();
    ReadCriterionValue(c, Field, Value);
    if (!c.ByNumber) return vcl::Variant(c.Text);
    if (IsDateField(Field)) return vcl::Variant::FromDateTime(c.Number);
    if (Field.DataType() == vcl::ftBoolean) return vcl::Variant(c.Number != 0);
    return vcl::Variant(c.Number);
}

// Takes the trailing option words off Args, last first.
vcl::TLocateOptions TakeLocateOptions(std::string& Args) {
    vcl::TLocateOptions options = 0;
    for (;;) {
        std::string text = TrimText(Args);
        const size_t blank = text.find_last_of(" \t");
        if (blank == std::string::npos) break;
        const std::string word = LowerText(text.substr(blank + 1));
        if (word == "nocase") options |= vcl::loCaseInsensitive;
        else if (word == "partial") options |= vcl::loPartialKey;
        else break;
        Args = text.substr(0, blank);
    }
    return options;
}

} // namespace

void TSession::LocateCommand(const std::string& Args) {
    TSybQuery& q = LastResult();
    std::string value;
    const std::string column = FirstWord(Args, value);
    const vcl::TLocateOptions options = TakeLocateOptions(value);
    // The options are removed first, so "\locate name nocase" has an empty value and is refused.
    if (column.empty() || TrimText(value).empty())
        throw std::invalid_argument("\\locate needs a column and a value ([nocase] [partial] after it)");
    vcl::TField& field = FieldOf(q, column);
    if (!q.Locate(field.FieldName(), KeyValue(field, value), options)) {
        FOut << "no row where " << field.FieldName() << " = " << TrimText(value) << '\n';
        return;
    }
    // The row's place in the order shown, through the filter.
    const vcl::TBookmarkStr found = q.GetBookmarkStr();
    TRowSet view = CurrentView();
    size_t at = 0;
    q.DisableControls();
    for (q.First(); !q.Eof() && q.GetBookmarkStr() != found; q.Next()) ++at;
    q.EnableControls();
    q.SetBookmarkStr(found);
    FOut << "found at row " << at + 1 << " of " << view.Rows.size() << ":\n";
    TRowSet one;
    one.Columns = view.Columns;
    // The row is printed only when the counted position is within the view that was read.
    if (at < view.Rows.size()) one.Rows.push_back(view.Rows[at]);
    PrintTable(FOut, one);
}

void TSession::LookupCommand(const std::string& Args) {
    TSybQuery& q = LastResult();
    std::string rest;
    const std::string keyColumn = FirstWord(Args, rest);
    rest = TrimText(rest);
    // The last word is the result column and everything between it and the key column is the
    // value. Example: "id 42 name" looks up id = 42 and prints name.
    const size_t blank = rest.find_last_of(" \t");
    if (keyColumn.empty() || blank == std::string::npos)
        throw std::invalid_argument("\\lookup needs a key column, a value and a result column");
    const std::string value = rest.substr(0, blank);
    vcl::TField& key = FieldOf(q, keyColumn);
    vcl::TField& result = FieldOf(q, rest.substr(blank + 1));
    const vcl::Variant v = q.Lookup(key.FieldName(), KeyValue(key, value), result.FieldName());
    // A null result counts as "no row" only when Found is false; a found row whose value is null
    // prints NULL.
    if (v.IsNull() && !q.Found()) {
        FOut << "no row where " << key.FieldName() << " = " << TrimText(value) << '\n';
        return;
    }
    FOut << result.FieldName() << " = " << (v.IsNull() ? std::string("NULL") : v.AsString()) << '\n';
}

} // namespace KestrelSql
