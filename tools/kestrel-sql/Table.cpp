#include "tools/kestrel-sql/Table.h"

#include <algorithm>

#include "components/SybConnect.h"
#include "components/SybConnect/ClientField.h"
#include "tools/kestrel-sql/Text.h"
#include "vcl/DB.h"

namespace KestrelSql {

int TRowSet::ColumnIndex(const std::string& Name) const {
    for (size_t i = 0; i < Columns.size(); ++i)
        if (EqualsNoCase(Columns[i].Name, Name)) return static_cast<int>(i);
    return -1;
}

std::string TRowSet::ColumnList() const {
    std::string r;
    for (const auto& c : Columns) r += (r.empty() ? "" : ", ") + c.Name;
    return r;
}

namespace {

struct TLayout {
    std::vector<TColumn> Columns;
    std::vector<vcl::TField*> Fields;
    std::vector<int> ServerType, Scale;
};

TLayout Describe(vcl::TDataSet& DataSet) {
    TLayout l;
    const int count = DataSet.FieldCount();
    l.ServerType.assign(static_cast<size_t>(count), -1);
    l.Scale.assign(static_cast<size_t>(count), 0);
    auto* store = dynamic_cast<SybDataSet::TSybDataSet*>(&DataSet);
    for (int i = 0; i < count; ++i) {
        vcl::TField* f = DataSet.Fields()->Fields(i);
        l.Fields.push_back(f);
        l.Columns.push_back({f->FieldName(), IsNumericField(*f)});
        // The column's own description tells money and numerics from floats.
        const int fetchIndex = f->FieldNo() - 1;
        if (store && fetchIndex >= 0 && fetchIndex < store->FetchFieldCount())
            if (auto* column = dynamic_cast<SybConnect::TSybClientField*>(store->GetFetchField(fetchIndex))) {
                l.ServerType[static_cast<size_t>(i)] = column->GetDataType();
                l.Scale[static_cast<size_t>(i)] = column->GetFormat().scale;
            }
    }
    return l;
}

} // namespace

TRowSet ReadRows(vcl::TDataSet& DataSet) {
    TRowSet rows;
    TLayout l = Describe(DataSet);
    rows.Columns = std::move(l.Columns);
    const size_t count = l.Fields.size();
    int recNo = 0;
    for (DataSet.First(); !DataSet.Eof(); DataSet.Next()) {
        TRow row;
        row.RecNo = ++recNo;
        for (size_t i = 0; i < count; ++i) row.Cells.push_back(FieldCell(*l.Fields[i], l.ServerType[i], l.Scale[i]));
        rows.Rows.push_back(std::move(row));
    }
    DataSet.First();
    return rows;
}

void PrintDataSet(std::ostream& Out, vcl::TDataSet& DataSet) {
    const TLayout l = Describe(DataSet);
    const size_t count = l.Fields.size();
    // Every cell's text, one after the other, and where each ends.
    std::string texts;
    std::vector<size_t> ends;
    std::vector<size_t> width;
    for (const auto& c : l.Columns) width.push_back(c.Name.size());
    size_t rows = 0;
    for (DataSet.First(); !DataSet.Eof(); DataSet.Next(), ++rows)
        for (size_t i = 0; i < count; ++i) {
            const size_t start = texts.size();
            AppendFieldText(texts, *l.Fields[i], l.ServerType[i], l.Scale[i]);
            width[i] = std::max(width[i], texts.size() - start);
            ends.push_back(texts.size());
        }
    DataSet.First();

    // Lines gather in one block written out whenever it is full.
    std::string block;
    auto cell = [&](size_t i, const char* text, size_t length, bool right) {
        if (i) block.append(2, ' ');
        const size_t pad = width[i] - length;
        if (right) block.append(pad, ' ');
        block.append(text, length);
        if (!right) block.append(pad, ' ');
    };
    auto endLine = [&] {
        // Trailing blanks of the last column only make the line longer.
        while (!block.empty() && block.back() == ' ') block.pop_back();
        block += '\n';
        if (block.size() >= 64 * 1024) {
            Out.write(block.data(), static_cast<std::streamsize>(block.size()));
            block.clear();
        }
    };
    for (size_t i = 0; i < count; ++i) cell(i, l.Columns[i].Name.data(), l.Columns[i].Name.size(), l.Columns[i].RightAligned);
    endLine();
    for (size_t i = 0; i < count; ++i) {
        if (i) block.append(2, ' ');
        block.append(width[i], '-');
    }
    endLine();
    size_t start = 0;
    for (size_t r = 0; r < rows; ++r) {
        for (size_t i = 0; i < count; ++i) {
            const size_t end = ends[r * count + i];
            cell(i, texts.data() + start, end - start, l.Columns[i].RightAligned);
            start = end;
        }
        endLine();
    }
    block += RowCountText(rows);
    block += '\n';
    Out.write(block.data(), static_cast<std::streamsize>(block.size()));
}

std::string RowCountText(size_t Count) { return Count == 1 ? "(1 row)" : "(" + std::to_string(Count) + " rows)"; }

void PrintTable(std::ostream& Out, const TRowSet& Rows) {
    std::vector<size_t> width;
    for (const auto& c : Rows.Columns) width.push_back(c.Name.size());
    for (const auto& r : Rows.Rows)
        for (size_t i = 0; i < r.Cells.size(); ++i) width[i] = std::max(width[i], r.Cells[i].Text.size());
    auto line = [&](auto text, auto right) {
        std::string s;
        for (size_t i = 0; i < width.size(); ++i) {
            const std::string t = text(i);
            const std::string pad(width[i] - t.size(), ' ');
            if (i) s += "  ";
            s += right(i) ? pad + t : t + pad;
        }
        // Trailing blanks of the last column only make the line longer.
        while (!s.empty() && s.back() == ' ') s.pop_back();
        Out << s << '\n';
    };
    line([&](size_t i) { return Rows.Columns[i].Name; }, [&](size_t i) { return Rows.Columns[i].RightAligned; });
    line([&](size_t i) { return std::string(width[i], '-'); }, [](size_t) { return false; });
    for (const auto& r : Rows.Rows)
        line([&](size_t i) { return r.Cells[i].Text; }, [&](size_t i) { return Rows.Columns[i].RightAligned; });
    Out << RowCountText(Rows.Rows.size()) << '\n';
}

} // namespace KestrelSql
