// How two values and two records compare, for sorting and key searches.
#include <cstring>
#include <string>

#include "components/SybDataSet.h"
#include "vcl/DB/StdFields.h"
#include "vcl/Platform.h"

namespace SybDataSet {

using namespace vcl;

namespace {

// Reads through memcpy because values sit one byte past a null flag and may be unaligned.
template <typename T> T Read(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Uses only operator<, giving -1, 0 or 1; a NaN double compares equal to everything.
template <typename T> int32_t Order(T a, T b) { return a < b ? -1 : b < a ? 1 : 0; }

// The common prefix decides first, then the shorter sorts first: "ab" against "abc" gives -1.
int32_t Bytes(const char* a, size_t na, const char* b, size_t nb) {
    const int c = std::memcmp(a, b, na < nb ? na : nb);
    if (c != 0) return c < 0 ? -1 : 1;
    return Order(na, nb);
}

// Bytes of the first Chars characters of a UTF-8 text (all when shorter).
int Utf8Prefix(const char* Text, int Count, int Chars) {
    int i = 0;
    // Continuation bytes (10xxxxxx) are skipped; the loop stops on the lead byte of character
    // Chars + 1. For C3 A9 61 with Chars 1, it returns 2.
    for (int seen = 0; i < Count; ++i) {
        if ((static_cast<unsigned char>(Text[i]) & 0xC0) == 0x80) continue;
        if (seen++ == Chars) break;
    }
    return i;
}

int Utf8Length(const char* Text, int Count) {
    int n = 0;
    for (int i = 0; i < Count; ++i)
        if ((static_cast<unsigned char>(Text[i]) & 0xC0) != 0x80) ++n;
    return n;
}

int32_t CompareText(const char* a, const char* b, int32_t width, bool caseInsensitive, bool partialKey) {
    // A value ends at its first NUL or at width bytes.
    const int na = static_cast<int>(strnlen(a, static_cast<size_t>(width)));
    int nb = static_cast<int>(strnlen(b, static_cast<size_t>(width)));
    // For a partial key, b is cut to a's length in characters, so key "ab" equals "abc".
    if (partialKey && nb > na) {
        // Cut at a character boundary: a cut inside a character would make
        // the rest read as single bytes and order differently from the whole.
        if (Platform::IsUtf8(a, na) && Platform::IsUtf8(b, nb))
            nb = Utf8Prefix(b, nb, Utf8Length(a, na));
        else
            nb = na;
    }
    // Without case: Russian, whatever the user's locale. With case: the
    // user's collation, as AnsiCompareStr (called directly: no copies).
    const uint32_t locale = caseInsensitive ? MAKELCID(MAKELANGID(0x19, 1), 0) : 0x0400;
    const int r = Platform::CompareStringA(locale, caseInsensitive ? Platform::NORM_IGNORECASE : 0, a, na, b, nb);
    // A 0 from CompareStringA is a failure rather than an order, so raw bytes decide.
    if (r == 0) return Bytes(a, static_cast<size_t>(na), b, static_cast<size_t>(nb));
    // Maps the less, equal and greater results to -1, 0 and 1.
    return r - Platform::CSTR_EQUAL;
}

// A packed decimal as sign, integer digits without leading zeros and
// fraction digits without trailing zeros; false when it is not valid.
bool Decimal(const char* p, bool& negative, std::string& whole, std::string& fraction) {
    // Byte 0 is the digit count, the low six bits of byte 1 are the fraction places and its top
    // bit is the sign; digits are packed two per byte from byte 2, high nibble first. With
    // precision 4, places 2 and bytes 01 50, the digits "0150" give whole "1" and fraction "5".
    const auto precision = static_cast<uint8_t>(p[0]);
    const int places = static_cast<uint8_t>(p[1]) & 0x3F;
    // Rejects headers whose digits would run past 2 + 32 bytes.
    if (precision > 64 || places > precision) return false;
    std::string digits;
    for (int i = 0; i < precision; ++i) {
        const auto byte = static_cast<uint8_t>(p[2 + i / 2]);
        const int d = i % 2 == 0 ? byte >> 4 : byte & 0x0F;
        if (d > 9) return false;
        digits += static_cast<char>('0' + d);
    }
    whole = digits.substr(0, static_cast<size_t>(precision - places));
    fraction = digits.substr(static_cast<size_t>(precision - places));
    whole.erase(0, whole.find_first_not_of('0') == std::string::npos ? whole.size() : whole.find_first_not_of('0'));
    fraction.erase(fraction.find_last_not_of('0') + 1);
    // A zero with the sign bit is not negative, so -0 equals 0.
    negative = (static_cast<uint8_t>(p[1]) & 0x80) != 0 && !(whole.empty() && fraction.empty());
    return true;
}

int32_t CompareBcd(const char* a, const char* b) {
    bool na, nb;
    std::string wa, fa, wb, fb;
    const bool va = Decimal(a, na, wa, fa);
    const bool vb = Decimal(b, nb, wb, fb);
    // An invalid decimal sorts after a valid one; two invalid ones compare their raw TBcd bytes.
    if (!va || !vb) return va != vb ? (va ? -1 : 1) : Bytes(a, sizeof(TBcd), b, sizeof(TBcd));
    if (na != nb) return na ? -1 : 1;
    // With no leading zeros, a longer integer part is larger; equal lengths compare digit by
    // digit. Without trailing zeros, fractions compare as strings: "05" < "5" < "51".
    int32_t r = wa.size() != wb.size() ? Order(wa.size(), wb.size()) : Order(wa.compare(wb), 0);
    if (r == 0) r = Order(fa.compare(fb), 0);
    // For two negatives the magnitude order is reversed.
    return na ? -r : r;
}

} // namespace

int32_t CompareFieldValues(const char* Value1, const char* Value2, TFieldType Type, int32_t Width,
                           bool CaseInsensitive, bool PartialKey) {
    switch (Type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
        return CompareText(Value1, Value2, Width, CaseInsensitive, PartialKey);
    case ftSmallint:
        return Order(Read<int16_t>(Value1), Read<int16_t>(Value2));
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime:
        return Order(Read<int32_t>(Value1), Read<int32_t>(Value2));
    case ftLargeint:
        return Order(Read<int64_t>(Value1), Read<int64_t>(Value2));
    case ftWord:
        return Order(Read<uint16_t>(Value1), Read<uint16_t>(Value2));
    case ftBoolean:
        // Any nonzero word is true, and false sorts before true.
        return Order(Read<uint16_t>(Value1) != 0, Read<uint16_t>(Value2) != 0);
    case ftFloat:
    case ftCurrency:
    case ftDateTime:
        return Order(Read<double>(Value1), Read<double>(Value2));
    case ftBCD:
        return CompareBcd(Value1, Value2);
    case ftBytes:
        // Compares the full width, so trailing zero bytes count.
        return Bytes(Value1, static_cast<size_t>(Width), Value2, static_cast<size_t>(Width));
    default:
        // Other types compare equal, leaving the order to later fields.
        return 0;
    }
}

int32_t TSybDataSet::SlotDataWidth(const TField* Field) const {
    const int no = Field->FieldNo();
    // A fetched field uses its column's length, and any other field uses its calculated size.
    if (no >= 1 && no <= FetchFieldCount())
        return FFetchFields[static_cast<size_t>(no - 1)]->GetVclLength();
    return CalcFieldDataSize(Field);
}

int32_t TSybDataSet::_InternalCompareRecords(const TFieldList& Fields, TRecordBuffer KeyBuffer,
                                             TRecordBuffer CompareBuffer, TBTCompareOptions Options) {
    // A missing buffer compares equal.
    if (!KeyBuffer || !CompareBuffer) return 0;
    const bool caseInsensitive = btcoIn(btcoCaseInsensitive, Options);
    const bool partialKey = btcoIn(btcoPartialKey, Options);
    for (TField* field : Fields) {
        const char* a = GetFieldPointer(KeyBuffer, field);
        const char* b = GetFieldPointer(CompareBuffer, field);
        if (!a || !b) continue;
        int32_t r;
        // Byte 0 is the null flag: null sorts before any value, and two nulls are equal.
        if (a[0] && b[0]) {
            const TFieldType type = field->DataType();
            const bool sized = type == ftString || type == ftFixedChar || type == ftWideString || type == ftBytes;
            // A width is passed only for types whose values are compared by length.
            r = CompareFieldValues(a + 1, b + 1, type, sized ? SlotDataWidth(field) : 0, caseInsensitive, partialKey);
        } else {
            r = a[0] ? 1 : b[0] ? -1 : 0;
        }
        if (r != 0) return r;
    }
    return 0;
}

int32_t TSybDataSet::_InternalSortCompareRecords(const TFieldList& Fields, TRecordBuffer A, TRecordBuffer B) {
    // Calculated fields are recomputed into both buffers so a calculated sort field reflects these
    // records.
    if (FCalcKey) {
        ClearCalcFields(A);
        GetCalcFields(A);
        ClearCalcFields(B);
        GetCalcFields(B);
    }
    int32_t r = _InternalCompareRecords(Fields, A, B, FSortOptions);
    // Ties fall back to record number, so equal keys keep their stored order; descending reverses
    // that too.
    if (r == 0 && A && B) r = Order(GetRecordNumber(A), GetRecordNumber(B));
    return btcoIn(btcoDescending, FSortOptions) ? -r : r;
}

int32_t TSybDataSet::_InternalKeyCompareRecords(const TFieldList& Fields, TRecordBuffer KeyBuffer,
                                                TRecordBuffer Record) {
    // Only the record gets its calculated fields recomputed; the key buffer holds the values being
    // searched for.
    if (FCalcKey && Record) {
        ClearCalcFields(Record);
        GetCalcFields(Record);
    }
    return _InternalCompareRecords(Fields, KeyBuffer, Record, FKeyOptions);
}

} // namespace SybDataSet
