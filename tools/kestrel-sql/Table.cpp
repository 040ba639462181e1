#include "tools/kestrel-sql/Table.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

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

namespace {

// The texts of a result's cells in order, written straight into large blocks
// (a block is left for a new one when little room is left, so none grows
// past its first size but for a cell larger than that room), and each one's
// length.
class TCellTexts {
public:
    explicit TCellTexts(size_t Cells) { FLengths.reserve(Cells); }
    // Where the next cell's text is to be appended; then Added.
    std::string& Block() {
        if (FBlocks.empty() || FBlocks.back().capacity() - FBlocks.back().size() < Margin) {
            FBlocks.emplace_back();
            FBlocks.back().reserve(BlockSize);
        }
        return FBlocks.back();
    }
    void Added(size_t Length) {
        if (Length < Long) {
            FLengths.push_back(static_cast<uint32_t>(Length));
        } else {
            FLengths.push_back(Long);
            FLongLengths.push_back(Length);
        }
    }

    // Reads the cells back in the order they were added.
    class TReader {
    public:
        explicit TReader(const TCellTexts& Texts) : FTexts(Texts) {}
        // The next cell's text and length.
        const char* Next(size_t& Length) {
            const uint32_t n = FTexts.FLengths[FCell++];
            Length = n < Long ? n : FTexts.FLongLengths[FLong++];
            if (Length == 0) return "";
            // Blocks are filled one after the other, each to its end.
            if (FBlock == SIZE_MAX || FOffset + Length > FTexts.FBlocks[FBlock].size()) {
                ++FBlock;
                FOffset = 0;
            }
            const char* text = FTexts.FBlocks[FBlock].data() + FOffset;
            FOffset += Length;
            return text;
        }

    private:
        const TCellTexts& FTexts;
        size_t FCell = 0, FLong = 0, FBlock = SIZE_MAX, FOffset = 0;
    };

private:
    static constexpr size_t BlockSize = 1 << 20, Margin = 4096;
    static constexpr uint32_t Long = UINT32_MAX; // the length is in FLongLengths
    std::vector<std::string> FBlocks;
    std::vector<uint32_t> FLengths;
    std::vector<size_t> FLongLengths;
};

// Aligned lines gathered in one buffer, written out whenever it is full. A
// line starts as blanks and each cell's text is copied to its place.
class TLineWriter {
public:
    TLineWriter(std::ostream& Out, const std::vector<size_t>& Width) : FOut(Out), FWidth(Width) {
        size_t at = 0;
        for (size_t w : Width) {
            FStart.push_back(at);
            at += w + 2;
        }
        FLength = Width.empty() ? 0 : at - 2;
        // A line starts below FlushAt and takes at most FLength + 1.
        FBuffer = std::make_unique_for_overwrite<char[]>(FlushAt + FLength + 1);
        FEnd = FBuffer.get();
        std::memset(FEnd, ' ', FLength);
    }
    void Cell(size_t Column, const char* Text, size_t Length, bool Right) {
        char* at = FEnd + FStart[Column] + (Right ? FWidth[Column] - Length : 0);
        std::memcpy(at, Text, Length);
    }
    void EndLine() {
        // Trailing blanks of the last column only make the line longer.
        char* end = FEnd + FLength;
        while (end > FEnd && end[-1] == ' ') --end;
        *end++ = '\n';
        FEnd = end;
        if (static_cast<size_t>(FEnd - FBuffer.get()) >= FlushAt) Flush();
        std::memset(FEnd, ' ', FLength);
    }
    void Flush() {
        FOut.write(FBuffer.get(), FEnd - FBuffer.get());
        FEnd = FBuffer.get();
    }

private:
    static constexpr size_t FlushAt = 64 * 1024;
    std::ostream& FOut;
    const std::vector<size_t>& FWidth;
    std::vector<size_t> FStart; // of each column in a line
    size_t FLength = 0;         // of a line before its trim
    std::unique_ptr<char[]> FBuffer;
    char* FEnd = nullptr;
};

} // namespace

void PrintDataSet(std::ostream& Out, vcl::TDataSet& DataSet) {
    const TLayout l = Describe(DataSet);
    const size_t count = l.Fields.size();
    std::vector<TCellReader> readers;
    for (size_t i = 0; i < count; ++i) readers.push_back(CellReader(*l.Fields[i], l.ServerType[i], l.Scale[i]));
    std::vector<size_t> width;
    for (const auto& c : l.Columns) width.push_back(c.Name.size());
    // Every cell's text, kept until the widths are known.
    TCellTexts texts(static_cast<size_t>(std::max(DataSet.RecordCount(), 0)) * count);
    size_t rows = 0;
    for (DataSet.First(); !DataSet.Eof(); DataSet.Next(), ++rows)
        for (size_t i = 0; i < count; ++i) {
            std::string& block = texts.Block();
            const size_t start = block.size();
            AppendCellText(block, DataSet, readers[i]);
            const size_t length = block.size() - start;
            width[i] = std::max(width[i], length);
            texts.Added(length);
        }
    DataSet.First();

    TLineWriter lines(Out, width);
    for (size_t i = 0; i < count; ++i) lines.Cell(i, l.Columns[i].Name.data(), l.Columns[i].Name.size(), l.Columns[i].RightAligned);
    lines.EndLine();
    const std::string rule(width.empty() ? 0 : *std::max_element(width.begin(), width.end()), '-');
    for (size_t i = 0; i < count; ++i) lines.Cell(i, rule.data(), width[i], false);
    lines.EndLine();
    TCellTexts::TReader reader(texts);
    for (size_t r = 0; r < rows; ++r) {
        for (size_t i = 0; i < count; ++i) {
            size_t length = 0;
            const char* text = reader.Next(length);
            lines.Cell(i, text, length, l.Columns[i].RightAligned);
        }
        lines.EndLine();
    }
    lines.Flush();
    Out << RowCountText(rows) << '\n';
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
