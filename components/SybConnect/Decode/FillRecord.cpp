// The row decoder: the current row of every fetch field into a record buffer.
#include <cstring>
#include <memory>
#include <string>

#include "components/SybConnect.h"
#include "components/SybConnect/ClientField.h"
#include "components/SybConnect/Decode/Decode.h"

namespace SybConnect {

using namespace Cstypes;
using namespace vcl;

namespace {

// memcpy reads a value from bytes at any alignment.
template <typename T> T Read(const uint8_t* Data) {
    T value;
    std::memcpy(&value, Data, sizeof value);
    return value;
}

template <typename T> void Write(char* Part, T Value) { std::memcpy(Part, &Value, sizeof Value); }

// Kept out of line so the per-row path stays small. The message reports Width - 1: with Width 11,
// a length of 10 fits and a length of 11 reports a column "of 10 bytes".
[[noreturn, gnu::noinline]] void RaiseTooLong(TSybClientField& Field, CS_INT Length, int32_t Width) {
    throw Exception(Format("Value of %d bytes does not fit column %d (%s) of %d bytes",
                           {Length, Field.GetColumnNo(), Field.GetName(), Width - 1}));
}

// The value's bytes into the data part, which holds Width bytes.
void CopyBytes(TSybClientField& Field, const uint8_t* Data, char* Part, int32_t Width) {
    const CS_INT length = Field.GetDataLength();
    if (length < 0 || length >= Width) [[unlikely]]
        RaiseTooLong(Field, length, Width);
    // A zero length copies nothing; the bytes after the value are not cleared here.
    if (length > 0) std::memcpy(Part, Data, static_cast<size_t>(length));
}

[[noreturn, gnu::noinline]] void RaiseInvalidLength(TSybClientField& Field, CS_INT Length) {
    throw Exception(Format("Invalid length %d of column %d", {Length, Field.GetColumnNo()}));
}

// A negative length raises; zero stores empty text. StoreSlotText gets the whole slot, flag byte
// included.
void StoreBlob(SybDataSet::TSybDataSet& DataSet, TSybClientField& Field, const uint8_t* Data, char* Slot) {
    const CS_INT length = Field.GetDataLength();
    if (length < 0) [[unlikely]]
        RaiseInvalidLength(Field, length);
    // The bytes only: the blob object is made when something asks for it.
    DataSet.StoreSlotText(Slot, reinterpret_cast<const char*>(Data), static_cast<size_t>(length));
}

bool HasWidth(CS_INT DataType) { return DataType == CS_CHAR_TYPE || DataType == CS_BINARY_TYPE; }

// One non-NULL value, whose bytes are at Data, into its slot, whose flag
// byte is set. Width is only read for char and binary columns.
inline void DecodeValue(SybDataSet::TSybDataSet& DataSet, TSybClientField& Field, const uint8_t* data, CS_INT DataType,
                        int32_t Width, char* Slot, CS_CONTEXT* Context, Decode::TLastMonth& Month) {
    // Byte 0 of a slot is its null flag, and the value starts after it.
    char* part = Slot + 1;
    switch (DataType) {
    case CS_CHAR_TYPE:
    case CS_BINARY_TYPE: CopyBytes(Field, data, part, Width); break;
    case CS_TEXT_TYPE:
    case CS_IMAGE_TYPE: StoreBlob(DataSet, Field, data, Slot); break;
    case CS_TINYINT_TYPE:
    // The single byte is widened to int16.
    case CS_BIT_TYPE: Write<int16_t>(part, data[0]); break;
    case CS_SMALLINT_TYPE: Write(part, Read<int16_t>(data)); break;
    case CS_INT_TYPE: Write(part, Read<int32_t>(data)); break;
    // The four-byte real is widened to a double.
    case CS_REAL_TYPE: Write(part, static_cast<double>(Read<float>(data))); break;
    case CS_FLOAT_TYPE: Write(part, Read<double>(data)); break;
    case CS_DATETIME_TYPE:
    case CS_DATETIME4_TYPE: Write(part, Decode::DecodeDateTime(Context, DataType, data, Month)); break;
    case CS_MONEY_TYPE: {
        const auto money = Read<CS_MONEY>(data);
        // The high part is signed and the low part unsigned, counting ten-thousandths: high 0 and
        // low 25000 give 2.5; high -1 and low 4294967295 give -0.0001.
        const int64_t units = int64_t{money.mnyhigh} * 4294967296LL + int64_t{money.mnylow};
        Write(part, static_cast<double>(units) / 10000.0);
        break;
    }
    // A single int32 of ten-thousandths: 12345 gives 1.2345.
    case CS_MONEY4_TYPE: Write(part, static_cast<double>(Read<int32_t>(data)) / 10000.0); break;
    case CS_NUMERIC_TYPE:
    case CS_DECIMAL_TYPE: Write(part, Decode::DecodeNumeric(data)); break;
    default: break; // column description refuses other types
    }
}

// Fields From.. of the data set, each looked up as it comes: the way for a
// field the plan could not take, so its error is raised in its turn.
void FillUnplanned(SybDataSet::TSybDataSet& DataSet, int From, TRecordBuffer Buffer, CS_CONTEXT* Context,
                   int& Index) {
    // Index is the caller's variable, so after a throw it names the failing field.
    const int count = DataSet.FetchFieldCount();
    for (Index = From; Index < count; ++Index) {
        auto* field = dynamic_cast<TSybClientField*>(DataSet.GetFetchField(Index));
        if (!field) throw Exception(Format("Fetch field %d is not a result column", {Index}));
        // Offsets are looked up by field number, which is one more than the fetch index.
        char* slot = Buffer + DataSet.FieldOffset(Index + 1);
        // An indicator of -1 means NULL: the flag becomes 0 and the data part is left untouched.
        if (field->GetIndicator() == -1) {
            slot[0] = 0;
            continue;
        }
        slot[0] = static_cast<char>(255);
        const CS_INT type = field->GetDataType();
        // A fresh month for every value: on this path no day number is reused between rows.
        Decode::TLastMonth month;
        // The width is looked up only for char and binary, so only those can raise GetVclLength's
        // length error.
        DecodeValue(DataSet, *field, field->GetDataPointer(), type, HasWidth(type) ? field->GetVclLength() : 0, slot,
                    Context, month);
    }
}

[[noreturn]] void RaiseFieldFailed(const std::string& QueryName, int Index, const std::string& Cause) {
    throw Exception(Format("%s._InternalFillRecord failed for field %d: %s", {QueryName, Index, Cause}));
}

// Called in a handler: the exception in flight, named for the query and the
// field; anything that is not a std::exception goes on as it is.
[[noreturn]] void RaiseInFlight(const std::string& QueryName, int Index) {
    // Rethrows the current exception to sort it; anything else that is neither caught type passes
    // out unchanged.
    try {
        throw;
    } catch (const vcl::Exception& e) {
        RaiseFieldFailed(QueryName, Index, e.Message());
    } catch (const std::exception& e) {
        RaiseFieldFailed(QueryName, Index, e.what());
    }
}

} // namespace

// Plans fields up to the first one that cannot be planned; Unbound still collects every unbound
// client field. For fields A, B, C where B's width raises, Columns is {A}, Complete is false, and
// FillRecord decodes B and C the unplanned way, which raises B's error.
TFillPlan MakeFillPlan(SybDataSet::TSybDataSet& DataSet) {
    TFillPlan plan;
    const int count = DataSet.FetchFieldCount();
    plan.Columns.reserve(static_cast<size_t>(count));
    bool planning = true;
    for (int i = 0; i < count; ++i) {
        auto* field = dynamic_cast<TSybClientField*>(DataSet.GetFetchField(i));
        if (field && !field->IsBound()) plan.Unbound.push_back(field);
        // After a failure, planning stays false for the rest of the loop.
        if (!planning) continue;
        planning = false;
        if (!field) continue;
        const CS_INT type = field->GetDataType();
        // A data pointer is fixed only for bound fields; an unbound field's buffer can grow in
        // ct_get_data reads, so its pointer is read each row.
        TFillColumn column{field, 0, 0, type, field->IsBound() ? field->GetDataPointer() : nullptr, {}};
        try {
            column.Offset = DataSet.FieldOffset(i + 1);
            if (HasWidth(type)) column.Width = field->GetVclLength();
        } catch (const vcl::Exception&) {
            continue; // raised again, in its turn, by the unplanned way
        }
        plan.Columns.push_back(column);
        planning = true;
    }
    // Complete only when every fetch field has a planned column.
    plan.Complete = plan.Columns.size() == static_cast<size_t>(count);
    return plan;
}

void FillRecord(SybDataSet::TSybDataSet& DataSet, const TFillPlan& Plan, TRecordBuffer Buffer, CS_CONTEXT* Context,
                const std::string& QueryName) {
    // Raw pointers, so that column - first gives the index of the failing field.
    const TFillColumn* const first = Plan.Columns.data();
    const TFillColumn* const end = first + Plan.Columns.size();
    const TFillColumn* column = first;
    try {
        for (; column != end; ++column) {
            char* slot = Buffer + column->Offset;
            TSybClientField& field = *column->Field;
            if (field.GetIndicator() == -1) {
                slot[0] = 0;
                continue;
            }
            slot[0] = static_cast<char>(255);
            const uint8_t* data = column->BoundData ? column->BoundData : field.GetDataPointer();
            // Each planned column keeps its own month across rows, so dates in the same month
            // reuse their day number.
            DecodeValue(DataSet, field, data, column->DataType, column->Width, slot, Context, column->Month);
        }
    } catch (...) {
        RaiseInFlight(QueryName, static_cast<int>(column - first));
    }
    // Fields after the planned ones are decoded one by one, starting at the first unplanned index.
    if (Plan.Complete) return;
    const int planned = static_cast<int>(Plan.Columns.size());
    int i = planned;
    try {
        FillUnplanned(DataSet, planned, Buffer, Context, i);
    } catch (...) {
        // i has been advanced by FillUnplanned, so the error names the exact field.
        RaiseInFlight(QueryName, i);
    }
}

void FillRecord(SybDataSet::TSybDataSet& DataSet, TRecordBuffer Buffer, CS_CONTEXT* Context,
                const std::string& QueryName) {
    // A plan made per call: its months are not kept between rows, and a planning error is reported
    // as field 0.
    TFillPlan plan;
    try {
        plan = MakeFillPlan(DataSet);
    } catch (const std::exception& e) {
        RaiseFieldFailed(QueryName, 0, e.what());
    }
    FillRecord(DataSet, plan, Buffer, Context, QueryName);
}

} // namespace SybConnect
