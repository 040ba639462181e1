/*
 * Supplies the mixed eight-column result the query benchmarks queue into the scripted Open Client,
 * and a bare CT-Library reader of it to compare the component against. MixedBatch hands the fake a
 * row generator, MixedRow, which copies values from one table built once by Values(). BareLoop
 * sends MixedSelect, and ReadRows fetches each row, copies it into a row block and, in the keeping
 * modes, hands one malloc'd block per row to a TKeptRows, which later frees them in Clear.
 * LastKeptBlock carries the average kept block size from ReadRows to KeptBlockSize.
 */
#include "bench/QueryRows.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "binding/Cspublic.h"
#include "binding/Ctpublic.h"

using namespace Cstypes;
using FakeOC::Column;
using FakeOC::Value;

namespace querybench {

const char* const MixedSelect = "select ID, NAME, CREATED, PRICE, AMOUNT, RATIO, FLAG, NOTE from mixed";

namespace {

// Values repeat every TableSize rows: the generator only copies bytes, so it
// costs both sides of the comparison the same and little.
constexpr int64_t TableSize = 1024;

struct TValues {
    std::vector<std::string> Names, Notes;
    std::vector<std::vector<uint8_t>> Dates, Money, Numerics;
};

const TValues& Values() {
    static const TValues values = [] {
        TValues v;
        for (int64_t i = 0; i < TableSize; ++i) {
            // 8 to 40 characters.
            std::string name = "customer " + std::to_string(i * 7919);
            // resize both cuts and pads: for i = 0, "customer 0" is cut to "customer" (8); for i =
            // 32 it is padded with 'x' to 40, the NAME column's length.
            name.resize(static_cast<size_t>(8 + i % 33), 'x');
            v.Names.push_back(name);
            std::string note = "note " + std::to_string(i);
            note.resize(static_cast<size_t>(5 + i % 26), '.');
            v.Notes.push_back(note);
            v.Dates.push_back(Value::DateTime(static_cast<int32_t>(40000 + i), static_cast<int32_t>(i * 7777 % 25920000)).Bytes());
            v.Money.push_back(Value::MoneyUnits(i * 12345 - 500000).Bytes());
            v.Numerics.push_back(Value::NumericOf(10, 2, i * 98765 - 3000000).Bytes());
        }
        return v;
    }();
    return values;
}

void MixedRow(int64_t row, FakeOC::RowWriter& out) {
    const TValues& v = Values();
    // Row 1025 reuses the values of row 1, but its ID stays 1025, so IDs remain distinct.
    const size_t k = static_cast<size_t>(row % TableSize);
    out.SetInt(1, static_cast<int32_t>(row));
    out.SetText(2, v.Names[k]);
    out.SetBytes(3, v.Dates[k].data(), v.Dates[k].size());
    out.SetBytes(4, v.Money[k].data(), v.Money[k].size());
    // One in sixteen amounts is NULL.
    if (row % 16 != 0) out.SetBytes(5, v.Numerics[k].data(), v.Numerics[k].size());
    out.SetFloat(6, static_cast<double>(row) * 0.25);
    // FLAG alternates 0, 1, so exactly the odd IDs have it set.
    const uint8_t flag = row & 1;
    out.SetBytes(7, &flag, 1);
    out.SetText(8, v.Notes[k]);
}

constexpr CS_INT TextRoom = 256;
constexpr CS_INT GetDataPiece = 64 * 1024;

struct TColumn {
    CS_DATAFMT Format{};
    bool Bound = false;
    std::vector<char> Buffer;
    CS_INT Copied = 0;
    CS_SMALLINT Indicator = 0;
    size_t Offset = 0; // in the row block: indicator, length, bytes
};

double LastKeptBlock = 0;

// Returns the rows fetched, or -1 when a describe, bind, get_data, crack or fetch fails; a fetch
// loop that ends with anything but CS_END_DATA also gives -1.
int64_t ReadRows(CS_COMMAND* cmd, TBareMode mode, TKeptRows* kept, CS_CONTEXT* context) {
    CS_INT count = 0;
    if (Ctpublic::ct_res_info(cmd, CS_NUMDATA, &count, sizeof count, nullptr) != CS_SUCCEED) return -1;
    std::vector<TColumn> columns(static_cast<size_t>(count));
    size_t blockSize = 0;
    for (CS_INT c = 1; c <= count; ++c) {
        TColumn& col = columns[static_cast<size_t>(c - 1)];
        if (Ctpublic::ct_describe(cmd, c, &col.Format) != CS_SUCCEED) return -1;
        const bool text = col.Format.datatype == CS_TEXT_TYPE || col.Format.datatype == CS_IMAGE_TYPE;
        // Text and image columns stay unbound and are read with ct_get_data, as the component
        // reads them, unless the mode is AllBound.
        col.Bound = !text || mode == TBareMode::AllBound;
        const CS_INT length = text ? TextRoom : col.Format.maxlength;
        col.Buffer.resize(static_cast<size_t>(col.Bound ? length : GetDataPiece));
        col.Offset = blockSize;
        // Each column takes an indicator and a length in the block; only non-text values sit
        // inline, so a text column adds just those two fields and its bytes go after blockSize.
        blockSize += sizeof(CS_SMALLINT) + sizeof(CS_INT) + static_cast<size_t>(text ? 0 : length);
        if (!col.Bound) continue;
        CS_DATAFMT format = col.Format;
        format.format = CS_FMT_UNUSED;
        // A count of 1 binds a single row per ct_fetch.
        format.count = 1;
        format.maxlength = length;
        if (Ctpublic::ct_bind(cmd, c, &format, col.Buffer.data(), &col.Copied, &col.Indicator) != CS_SUCCEED) return -1;
    }
    // The reused block has room for the longest text kept inline.
    std::vector<char> reused(blockSize + static_cast<size_t>(GetDataPiece));
    const bool keep = mode == TBareMode::Keep || mode == TBareMode::KeepCrack;
    int64_t rows = 0;
    size_t keptBytes = 0;
    CS_DATEREC parts{};
    CS_RETCODE rc;
    while ((rc = Ctpublic::ct_fetch(cmd, CS_UNUSED, CS_UNUSED, CS_UNUSED, nullptr)) == CS_SUCCEED) {
        size_t textBytes = 0;
        for (CS_INT c = 1; c <= count; ++c) {
            TColumn& col = columns[static_cast<size_t>(c - 1)];
            if (col.Bound) continue;
            CS_INT total = 0, out = 0;
            CS_RETCODE got;
            do {
                // Reads the text in pieces until CS_END_ITEM or the 64 KiB buffer is full; a
                // longer value is cut at GetDataPiece.
                got = Ctpublic::ct_get_data(cmd, c, col.Buffer.data() + total, GetDataPiece - total, &out);
                if (got != CS_SUCCEED && got != CS_END_ITEM && got != CS_END_DATA) return -1;
                // A negative out length is taken as zero so total never shrinks.
                total += std::max<CS_INT>(out, 0);
            } while (got == CS_SUCCEED && total < GetDataPiece);
            col.Copied = total;
            col.Indicator = 0;
            textBytes += static_cast<size_t>(total);
        }
        char* block = reused.data();
        if (keep) {
            const size_t bytes = blockSize + textBytes;
            // Each kept row gets a block of exactly blockSize plus this row's text bytes;
            // TKeptRows::Clear frees it with std::free.
            block = static_cast<char*>(std::malloc(bytes));
            if (!block) throw std::bad_alloc();
            kept->Add(block, bytes);
            keptBytes += bytes;
        }
        size_t tail = blockSize;
        for (const TColumn& col : columns) {
            char* at = block + col.Offset;
            std::memcpy(at, &col.Indicator, sizeof col.Indicator);
            std::memcpy(at + sizeof col.Indicator, &col.Copied, sizeof col.Copied);
            const size_t bytes = col.Indicator == -1 ? 0 : static_cast<size_t>(col.Copied);
            const bool inlineValue = col.Format.datatype != CS_TEXT_TYPE && col.Format.datatype != CS_IMAGE_TYPE;
            // Text goes to the tail in column order, so a second text column would follow the
            // first.
            char* to = inlineValue ? at + sizeof col.Indicator + sizeof col.Copied : block + tail;
            if (!inlineValue) tail += bytes;
            std::memcpy(to, col.Buffer.data(), bytes);
            if (mode == TBareMode::KeepCrack && col.Format.datatype == CS_DATETIME_TYPE && col.Indicator != -1 &&
                Cspublic::cs_dt_crack(context, CS_DATETIME_TYPE, const_cast<char*>(col.Buffer.data()), &parts) != CS_SUCCEED)
                return -1;
        }
        ++rows;
    }
    // Average bytes per kept row, for the block_bytes counter; it stays at its last value, 0
    // before any keeping run.
    if (keep && rows > 0) LastKeptBlock = static_cast<double>(keptBytes) / static_cast<double>(rows);
    return rc == CS_END_DATA ? rows : -1;
}

} // namespace

FakeOC::Batch MixedBatch(int64_t rows) {
    // Builds the shared value table now, so the first generated row does not pay for it.
    Values();
    FakeOC::Batch batch;
    batch.push_back(FakeOC::Result::GeneratedRowResult(
        {Column::Of("ID", CS_INT_TYPE), Column::Of("NAME", CS_CHAR_TYPE, 40), Column::Of("CREATED", CS_DATETIME_TYPE),
         Column::Of("PRICE", CS_MONEY_TYPE), Column::Numeric("AMOUNT", 10, 2), Column::Of("RATIO", CS_FLOAT_TYPE),
         Column::Of("FLAG", CS_BIT_TYPE), Column::Of("NOTE", CS_TEXT_TYPE, 2147483647)},
        rows, MixedRow));
    // The row result is followed by a done result carrying the row count.
    batch.push_back(FakeOC::Result::CmdDone(static_cast<int32_t>(rows)));
    return batch;
}

void TKeptRows::Add(char* block, std::size_t bytes) {
    FRows.push_back(block);
    FBytes += bytes;
}

void TKeptRows::Clear() {
    for (char* row : FRows) std::free(row);
    FRows.clear();
    FBytes = 0;
}

double KeptBlockSize() { return LastKeptBlock; }

// The mean NOTE length over the 1024 table values, which is what each stored row's text adds on
// average.
double TextBytesPerRow() {
    size_t bytes = 0;
    for (const std::string& note : Values().Notes) bytes += note.size();
    return static_cast<double>(bytes) / static_cast<double>(TableSize);
}

int64_t BareLoop(CS_CONNECTION* connection, TBareMode mode, TKeptRows* kept, CS_CONTEXT* context) {
    CS_COMMAND* cmd = nullptr;
    if (Ctpublic::ct_cmd_alloc(connection, &cmd) != CS_SUCCEED) return -1;
    int64_t rows = -1;
    if (Ctpublic::ct_command(cmd, CS_LANG_CMD, const_cast<char*>(MixedSelect), CS_NULLTERM, CS_UNUSED) == CS_SUCCEED &&
        Ctpublic::ct_send(cmd) == CS_SUCCEED) {
        CS_INT type = 0;
        CS_RETCODE rc;
        // rows ends as the count of the last row result; with no row result it stays -1.
        while ((rc = Ctpublic::ct_results(cmd, &type)) == CS_SUCCEED)
            if (type == CS_ROW_RESULT) rows = ReadRows(cmd, mode, kept, context);
        if (rc != CS_END_RESULTS) rows = -1;
    }
    // On any failure the pending results are cancelled before the command is dropped, leaving the
    // connection usable for the next batch.
    if (rows < 0) Ctpublic::ct_cancel(nullptr, cmd, CS_CANCEL_ALL);
    Ctpublic::ct_cmd_drop(cmd);
    return rows;
}

} // namespace querybench
