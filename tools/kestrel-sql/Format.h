// How values are written for people: ISO dates, money with its cents, NULL.
#pragma once

#include <cstdint>
#include <string>

#include "vcl/DateTime.h"

namespace SybConnect { class TSybClientField; }
namespace SybDataSet { class TSybDataSet; }
namespace vcl { class TDataSet; class TField; }

namespace KestrelSql {

// One value as shown: its text, and for numbers and dates a sort key.
struct TCell {
    bool Null = true;
    std::string Text = "NULL";
    bool HasNumber = false;
    double Number = 0;
};

// yyyy-mm-dd hh:nn:ss, with .zzz when there are milliseconds.
std::string DateTimeText(vcl::TDateTime Value);
// Money in ten-thousandths: at least two decimals, at most four.
std::string MoneyText(int64_t TenThousandths);

// The current value of a dataset field. ServerType is the column's Open
// Client type when known (-1 otherwise): money, numeric and real columns all
// arrive as float fields.
TCell FieldCell(vcl::TField& Field, int ServerType, int Scale);
// Appends the text FieldCell gives the current value ("NULL" for a null),
// without reading the value a second time for the cell's number.
void AppendFieldText(std::string& Out, vcl::TField& Field, int ServerType, int Scale);
// The value of an output parameter, decoded from its buffer.
TCell ParamCell(const SybConnect::TSybClientField& Param);
// Whether a column of this field type reads better right-aligned.
bool IsNumericField(const vcl::TField& Field);

// printf's "%.*g" and "%.*f" of a double.
std::string RealText(double Value, int Digits);
std::string ScaledText(double Value, int Scale);

// How one column's values are read and written, chosen once per result.
struct TCellReader {
    enum TKind { Generic, Integer, Float, Boolean, DateTime, String, Memo };
    vcl::TField* Field = nullptr;
    TKind Kind = Generic;
    int ServerType = -1;
    int Scale = 0;
    int DataSize = 0;
    // For memos: the store that holds the bytes, or none (a read stream).
    SybDataSet::TSybDataSet* Store = nullptr;
};
TCellReader CellReader(vcl::TField& Field, int ServerType, int Scale);
// Appends what AppendFieldText does for the reader's field, reading the value
// where the dataset keeps it when it says so (GetFieldDataPointer) and a
// memo's bytes where the store keeps them.
void AppendCellText(std::string& Out, vcl::TDataSet& DataSet, const TCellReader& Reader);

} // namespace KestrelSql
