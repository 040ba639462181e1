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

// The texts of a result's cells in order, side by side in large blocks (none
// ever moves or is copied again), and each one's length.
class TCellTexts {
public:
    explicit TCellTexts(size_t Cells) { FLengths.reserve(Cells); }
    void Add(const std::string& Text) {
        const size_t n = Text.size();
        if (n == 0) {
            FLengths.push_back(0);
            return;
        }
        if (n > FRoom) {
            const size_t size = std::max(n, BlockSize);
            FBlocks.push_back({std::make_unique_for_overwrite<char[]>(size), 0});
            FRoom = size;
        }
        TBlock& block = FBlocks.back();
        std::memcpy(block.Bytes.get() + block.Used, Text.data(), n);
        block.Used += n;
        FRoom -= n;
        if (n < Long) {
            FLengths.push_back(static_cast<uint32_t>(n));
        } else {
            FLengths.push_back(Long);
            FLongLengths.push_back(n);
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
            // A cell that did not fit its block's end starts the next block.
            if (FBlock == SIZE_MAX || FOffset + Length > FTexts.FBlocks[FBlock].Used) {
                if (Length == 0) return "";
                ++FBlock;
                FOffset = 0;
            }
            const char* text = FTexts.FBlocks[FBlock].Bytes.get() + FOffset;
            FOffset += Length;
            return text;
        }

    private:
        const TCellTexts& FTexts;
        size_t FCell = 0, FLong = 0, FBlock = SIZE_MAX, FOffset = 0;
    };

private:
    static constexpr size_t BlockSize = 1 << 20;
    static constexpr uint32_t Long = UINT32_MAX; // the length is in FLongLengths
    struct TBlock {
        std::unique_ptr<char[]> Bytes;
        size_t Used;
    };
    std::vector<TBlock> FBlocks;
    size_t FRoom = 0;
    std::vector<uint32_t> FLengths;
    std::vector<size_t> FLongLengths;
};

// Aligned lines gathered in one buffer, written out whenever it is full.
class TLineWriter {
public:
    TLineWriter(std::ostream& Out, const std::vector<size_t>& Width) : FOut(Out), FWidth(Width) {
        size_t line = 1;
        for (size_t w : Width) line += w + 2;
        // A line starts below FlushAt and is at most this long.
        FBuffer = std::make_unique_for_overwrite<char[]>(FlushAt + line);
        FEnd = FBuffer.get();
    }
    void Cell(size_t Column, const char* Text, size_t Length, bool Right) {
        if (Column) {
            std::memset(FEnd, ' ', 2);
            FEnd += 2;
        }
        const size_t pad = FWidth[Column] - Length;
        if (Right) Blanks(pad);
        std::memcpy(FEnd, Text, Length);
        FEnd += Length;
        if (!Right) Blanks(pad);
    }
    void EndLine() {
        // Trailing blanks of the last column only make the line longer.
        while (FEnd > FBuffer.get() && FEnd[-1] == ' ') --FEnd;
        *FEnd++ = '\n';
        if (static_cast<size_t>(FEnd - FBuffer.get()) >= FlushAt) Flush();
    }
    void Flush() {
        FOut.write(FBuffer.get(), FEnd - FBuffer.get());
        FEnd = FBuffer.get();
    }

private:
    static constexpr size_t FlushAt = 64 * 1024;
    void Blanks(size_t n) {
        std::memset(FEnd, ' ', n);
        FEnd += n;
    }
    std::ostream& FOut;
    const std::vector<size_t>& FWidth;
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
    std::string cell;
    size_t rows = 0;
    for (DataSet.First(); !DataSet.Eof(); DataSet.Next(), ++rows)
        for (size_t i = 0; i < count; ++i) {
            cell.clear();
            AppendCellText(cell, DataSet, readers[i]);
            width[i] = std::max(width[i], cell.size());
            texts.Add(cell);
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
