/*
 * Tests the parameter classes from the outside: single TParam values, types, binding and native
 * buffers, then TParams lists for ownership, name lookup, copying, comparison and multi-value
 * access, and finally filling a parameter from a field of the in-memory dataset. Each test builds
 * its own objects, so no state is shared between them. Error messages are compared as exact text,
 * so a change to a message format or its owner prefix fails these tests. Rounding and conversion
 * rules are pinned by example rows rather than stated.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "../vcl_db/MemDataSet.h"
#include "vcl/DB/DBError.h"
#include "vcl/DB/Params.h"

using namespace vcl;

namespace {

// Runs f and returns the message of the EDatabaseError it throws, or an empty string when f
// returns normally; any other exception passes through to the test.
std::string DatabaseErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EDatabaseError& e) {
        return e.Message();
    }
    return "";
}

// A date plus a time of day, so its whole part is the day and its fraction 14:05:09.007; the date,
// time and datetime tests reuse it.
const TDateTime Moment = EncodeDate(2001, 1, 3) + EncodeTime(14, 5, 9, 7);

} // namespace

TEST(Param, TypedSettersAndGetters) {
    // One table row: a setter, then the type and the string, integer, float and boolean readings
    // expected afterwards.
    struct Row {
        const char* Name;
        std::function<void(TParam&)> Set;
        TFieldType Type;
        std::string Str;
        int32_t Int;
        double Float;
        bool Bool;
    };
    // AsInteger rounds rather than truncates, with ties to even: 2.5 gives 2, 1.25 gives 1, and
    // Moment gives one more than the date row because its afternoon fraction rounds the day up.
    // True reads as -1 and BCD keeps four decimals, so 1.23456 becomes 1.2346.
    const std::vector<Row> rows = {
        {"string", [](TParam& p) { p.SetAsString("12"); }, ftString, "12", 12, 12.0, true},
        {"integer", [](TParam& p) { p.SetAsInteger(-5); }, ftInteger, "-5", -5, -5.0, true},
        {"smallint", [](TParam& p) { p.SetAsSmallInt(7); }, ftSmallint, "7", 7, 7.0, true},
        {"word", [](TParam& p) { p.SetAsWord(65535); }, ftWord, "65535", 65535, 65535.0, true},
        {"float", [](TParam& p) { p.SetAsFloat(2.5); }, ftFloat, "2.5", 2, 2.5, true},
        {"currency", [](TParam& p) { p.SetAsCurrency(1.25); }, ftCurrency, "1.25", 1, 1.25, true},
        {"bcd", [](TParam& p) { p.SetAsBCD(1.23456); }, ftBCD, "1.2346", 1, 1.2346, true},
        {"boolean", [](TParam& p) { p.SetAsBoolean(true); }, ftBoolean, "True", -1, -1.0, true},
        {"false", [](TParam& p) { p.SetAsBoolean(false); }, ftBoolean, "False", 0, 0.0, false},
        {"date", [](TParam& p) { p.SetAsDate(EncodeDate(2001, 1, 3)); }, ftDate, "1/3/2001", 36894, 36894.0, true},
        {"time", [](TParam& p) { p.SetAsTime(0.5); }, ftTime, "12/30/1899 12:00:00", 0, 0.5, true},
        {"datetime", [](TParam& p) { p.SetAsDateTime(Moment); }, ftDateTime, "1/3/2001 14:05:09", 36895, Moment, true},
        {"memo", [](TParam& p) { p.SetAsMemo("3"); }, ftMemo, "3", 3, 3.0, true},
        {"blob", [](TParam& p) { p.SetAsBlob("4"); }, ftBlob, "4", 4, 4.0, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        TParam p;
        p.SetDataType(ftCursor);  // every setter replaces the type
        r.Set(p);
        EXPECT_EQ(p.DataType(), r.Type);
        EXPECT_TRUE(p.Bound());
        EXPECT_FALSE(p.IsNull());
        EXPECT_EQ(p.AsString(), r.Str);
        EXPECT_EQ(p.AsInteger(), r.Int);
        EXPECT_DOUBLE_EQ(p.AsFloat(), r.Float);
        EXPECT_EQ(p.AsBoolean(), r.Bool);
    }
    // The narrow getters read back their own range, including the top of the word range and a
    // negative smallint.
    TParam p;
    p.SetAsWord(65535);
    EXPECT_EQ(p.AsWord(), 65535);
    p.SetAsSmallInt(-2);
    EXPECT_EQ(p.AsSmallInt(), -2);
    p.SetAsDateTime(Moment);
    // AsDate and AsTime return the whole stored datetime, not only its date or time part.
    EXPECT_DOUBLE_EQ(p.AsDate(), Moment);
    EXPECT_DOUBLE_EQ(p.AsTime(), Moment);
    EXPECT_EQ(VarType(p.Value()), varDate);
}

TEST(Param, NullUnboundAndConversionErrors) {
    // A fresh parameter is unassigned: null and unbound, and every getter yields zero, false or an
    // empty string instead of throwing.
    TParam p;
    EXPECT_TRUE(p.IsNull());
    EXPECT_FALSE(p.Bound());
    EXPECT_EQ(p.AsString(), "");
    EXPECT_EQ(p.AsInteger(), 0);
    EXPECT_EQ(p.AsFloat(), 0.0);
    EXPECT_FALSE(p.AsBoolean());
    EXPECT_EQ(p.AsDateTime(), 0.0);

    // Setting Null binds the parameter even though it stays null.
    p.SetValue(Null());
    EXPECT_TRUE(p.Bound());
    EXPECT_TRUE(p.IsNull());
    EXPECT_EQ(p.AsInteger(), 0);

    p.SetAsInteger(3);
    p.Clear();  // null, still bound
    EXPECT_TRUE(p.IsNull());
    EXPECT_TRUE(VarIsNull(p.Value()));
    EXPECT_TRUE(p.Bound());
    EXPECT_EQ(p.DataType(), ftInteger);

    // Only Unassigned clears the bound flag.
    p.SetValue(Unassigned());
    EXPECT_FALSE(p.Bound());

    // A string that is not a number makes the numeric and date getters throw EVariantError instead
    // of returning zero.
    p.SetAsString("abc");
    EXPECT_THROW((void)p.AsInteger(), EVariantError);
    EXPECT_THROW((void)p.AsFloat(), EVariantError);
    EXPECT_THROW((void)p.AsDateTime(), EVariantError);
}

// SetValue derives the data type from the variant only while the type is ftUnknown: a byte becomes
// ftSmallint, currency ftBCD and a single ftFloat, while Null and arrays leave it unknown.
TEST(Param, ValueTakesTheTypeOnlyWhenUnknown) {
    const struct {
        Variant V;
        TFieldType Type;
    } rows[] = {
        {Variant::FromSmallint(1), ftSmallint}, {Variant::FromByte(1), ftSmallint},
        {Variant(1), ftInteger},                {Variant::FromCurrency(1), ftBCD},
        {Variant(1.5), ftFloat},                {Variant(1.5f), ftFloat},
        {Variant::FromDateTime(1), ftDateTime}, {Variant(true), ftBoolean},
        {Variant("x"), ftString},               {Null(), ftUnknown},
        {VarArrayOf({1}), ftUnknown},
    };
    for (const auto& r : rows) {
        TParam p;
        p.SetValue(r.V);
        EXPECT_EQ(p.DataType(), r.Type) << VarType(r.V);
        p.SetValue(Variant("text"));
        // The second SetValue changes the type only in the rows where it was still unknown, which
        // then become ftString.
        EXPECT_EQ(p.DataType(), r.Type == ftUnknown ? ftString : r.Type);
    }
}

// Checks the native buffer layout that GetDataSize reports and GetData fills, one data type at a
// time.
TEST(Param, NativeData) {
    TParams list;
    TParam* p = list.CreateParam(ftUnknown, "p", ptInput);
    uint8_t buf[64];

    p->SetAsInteger(-70000);
    ASSERT_EQ(p->GetDataSize(), 4);
    p->GetData(buf);
    int32_t i32;
    std::memcpy(&i32, buf, 4);
    EXPECT_EQ(i32, -70000);

    p->SetAsString("abc");
    // A string takes its length plus a terminator: "abc" needs 4 bytes, and the buffer is
    // pre-filled with 'x' so the terminator is seen to be written.
    ASSERT_EQ(p->GetDataSize(), 4);
    std::memset(buf, 'x', sizeof buf);
    p->GetData(buf);
    EXPECT_STREQ(reinterpret_cast<char*>(buf), "abc");

    p->SetAsBoolean(true);
    // The native boolean is a 2-byte 1, unlike the -1 that AsInteger gives.
    ASSERT_EQ(p->GetDataSize(), 2);
    p->GetData(buf);
    int16_t i16;
    std::memcpy(&i16, buf, 2);
    EXPECT_EQ(i16, 1);

    p->SetAsDate(EncodeDate(1900, 1, 1));
    ASSERT_EQ(p->GetDataSize(), 4);
    p->GetData(buf);
    std::memcpy(&i32, buf, 4);
    EXPECT_EQ(i32, 693596);

    // The native time is milliseconds since midnight: 14*3600000 + 5*60000 + 9*1000 + 7 =
    // 50709007.
    p->SetAsTime(EncodeTime(14, 5, 9, 7));
    p->GetData(buf);
    std::memcpy(&i32, buf, 4);
    EXPECT_EQ(i32, 50709007);

    // The native datetime is an 8-byte double of the native day count times 86400000 ms per day,
    // plus the time in milliseconds, here 1000 for one second.
    p->SetAsDateTime(EncodeDate(1900, 1, 1) + EncodeTime(0, 0, 1, 0));
    ASSERT_EQ(p->GetDataSize(), 8);
    p->GetData(buf);
    double d;
    std::memcpy(&d, buf, 8);
    EXPECT_EQ(d, 693596.0 * 86400000 + 1000);

    const char blob[] = {'\0', '\x01', '\xff'};
    // Blob data is copied byte for byte, zero bytes included, with no terminator, and the type
    // becomes ftBlob.
    p->SetBlobData(blob, 3);
    EXPECT_EQ(p->DataType(), ftBlob);
    ASSERT_EQ(p->GetDataSize(), 3);
    p->GetData(buf);
    EXPECT_EQ(std::memcmp(buf, blob, 3), 0);
    EXPECT_EQ(p->AsBlob(), std::string(blob, 3));

    const uint8_t bytes[] = {9, 8, 7, 6};
    p->SetDataType(ftBytes);
    // For ftBytes the value must be a variant byte array, whose length is the native size.
    p->SetValue(VarArrayFromBytes(bytes, 4));
    ASSERT_EQ(p->GetDataSize(), 4);
    p->GetData(buf);
    EXPECT_EQ(std::memcmp(buf, bytes, 4), 0);
    p->SetValue(Variant(5));
    EXPECT_EQ(p->GetDataSize(), 0);  // not an array

    p->SetAsBCD(-1234.5678);
    ASSERT_EQ(p->GetDataSize(), 34);
    p->GetData(buf);

    // Unknown and unsupported types are database errors naming the parameter; ftCursor instead
    // reports a size of 0 without error.
    p->SetDataType(ftUnknown);
    EXPECT_EQ(DatabaseErrorOf([&] { p->GetDataSize(); }), "Field 'p' is of an unknown type");
    p->SetDataType(ftLargeint);
    EXPECT_EQ(DatabaseErrorOf([&] { p->GetDataSize(); }), "Field 'p' is of an unsupported type");
    EXPECT_EQ(DatabaseErrorOf([&] { p->GetData(buf); }), "Field 'p' is of an unsupported type");
    p->SetDataType(ftCursor);
    EXPECT_EQ(p->GetDataSize(), 0);
}

// Round trip: the buffer that GetData writes for one parameter is read back by SetData into a
// second one given the same type, and type, variant type and value must all match.
TEST(Param, SetDataReadsTheNativeFormat) {
    // Each native value written by GetData comes back through SetData.
    const std::vector<std::function<void(TParam&)>> setters = {
        [](TParam& p) { p.SetAsString("text"); },
        [](TParam& p) { p.SetAsMemo("memo"); },
        [](TParam& p) { p.SetAsSmallInt(-12); },
        [](TParam& p) { p.SetAsWord(60000); },
        [](TParam& p) { p.SetAsInteger(123456); },
        [](TParam& p) { p.SetAsBoolean(true); },
        [](TParam& p) { p.SetAsFloat(-0.125); },
        [](TParam& p) { p.SetAsCurrency(99.99); },
        [](TParam& p) { p.SetAsBCD(-1234.5678); },
        [](TParam& p) { p.SetAsDate(EncodeDate(1, 1, 1)); },
        [](TParam& p) { p.SetAsTime(EncodeTime(23, 59, 59, 999)); },
        [](TParam& p) { p.SetAsDateTime(Moment); },
    };
    for (const auto& set : setters) {
        TParam src, dst;
        set(src);
        std::vector<uint8_t> buf(static_cast<size_t>(src.GetDataSize()));
        src.GetData(buf.data());
        dst.SetDataType(src.DataType());
        dst.SetData(buf.data());
        SCOPED_TRACE(src.AsString());
        EXPECT_EQ(dst.DataType(), src.DataType());
        EXPECT_EQ(VarType(dst.Value()), VarType(src.Value()));
        EXPECT_TRUE(dst.Value() == src.Value());
    }
    // SetData refuses ftBlob; the empty quotes are the name of an unnamed parameter.
    TParam p;
    p.SetDataType(ftBlob);
    uint8_t buf[4] = {};
    EXPECT_EQ(DatabaseErrorOf([&] { p.SetData(buf); }), "Field '' is of an unsupported type");
}

// Assign copies name, type, value and bound flag, but a target that already has a known parameter
// type keeps it; only a ptUnknown target takes the source's.
TEST(Param, AssignCopiesAndKeepsAKnownParamType) {
    TParam src(nullptr, ptOutput);
    src.SetName("Name");
    src.SetAsInteger(5);
    TParam dst(nullptr, ptInput);
    dst.Assign(src);
    EXPECT_EQ(dst.Name(), "Name");
    EXPECT_EQ(dst.DataType(), ftInteger);
    EXPECT_EQ(dst.AsInteger(), 5);
    EXPECT_TRUE(dst.Bound());
    EXPECT_EQ(dst.ParamType(), ptInput);
    TParam fresh;
    fresh.Assign(src);
    EXPECT_EQ(fresh.ParamType(), ptOutput);
    EXPECT_TRUE(fresh.IsEqual(src));

    TParam null;
    null.SetAsInteger(1);
    null.Clear();
    // Assigning a null source leaves the target null but bound.
    dst.Assign(null);
    EXPECT_TRUE(VarIsNull(dst.Value()));
    EXPECT_TRUE(dst.Bound());

    TParam unbound;
    unbound.SetDataType(ftString);
    // Assigning an unbound source makes the target unbound and empty, and still copies its type
    // and empty name.
    dst.Assign(unbound);
    EXPECT_TRUE(VarIsEmpty(dst.Value()));
    EXPECT_FALSE(dst.Bound());
    TParam copyOfUnbound;
    copyOfUnbound.Assign(unbound);
    EXPECT_TRUE(copyOfUnbound.IsEqual(unbound));
    EXPECT_EQ(dst.DataType(), ftString);
    EXPECT_EQ(dst.Name(), "");

    dst.SetAsString("x");
    dst.SetName("keep");
    // AssignField with no field clears both the value and the name.
    dst.AssignField(nullptr);
    EXPECT_TRUE(dst.IsNull());
    EXPECT_EQ(dst.Name(), "");
}

// Covers list membership: names may repeat in any case, lookup ignores case, and every parameter
// belongs to at most one list.
TEST(Params, ListBasicsAndOwnership) {
    TParams list;
    TParam* a = list.CreateParam(ftInteger, "Id", ptInput);
    TParam* b = list.CreateParam(ftString, "id", ptOutput);  // no reuse of a name
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0], a);
    EXPECT_EQ(list.Items(1), b);
    EXPECT_EQ(b->ParamType(), ptOutput);
    EXPECT_EQ(b->DataType(), ftString);
    EXPECT_EQ(b->Collection(), &list);
    EXPECT_EQ(list.FindParam("ID"), a);  // the first match
    EXPECT_EQ(list.FindParam("none"), nullptr);
    // An index past the end raises EListError whose message carries the index.
    try {
        (void)list.Items(2);
        FAIL() << "no error";
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (2)");
    }

    delete a;  // leaves its list
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.FindParam("ID"), b);
    // RemoveParam detaches the parameter, leaving its Collection null.
    list.RemoveParam(b);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(b->Collection(), nullptr);
    TParams other;
    other.AddParam(b);
    list.AddParam(b);  // moves between lists
    EXPECT_EQ(other.Count(), 0);
    EXPECT_EQ(list.Count(), 1);
    // A parameter constructed with a list joins it without an AddParam call.
    new TParam(&list);
    EXPECT_EQ(list.Count(), 2);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

// Error messages gain the owner component's name as a prefix once the list has an owner, for
// lookup errors and for a parameter's own field errors.
TEST(Params, ParamByNameNamesTheOwner) {
    TParams bare;
    bare.CreateParam(ftInteger, "a", ptInput);
    EXPECT_EQ(bare.ParamByName("A"), bare[0]);
    EXPECT_EQ(DatabaseErrorOf([&] { bare.ParamByName("x"); }), "Parameter 'x' not found");

    TComponent query(nullptr);
    query.SetName("Query1");
    TParams owned(&query);
    EXPECT_EQ(DatabaseErrorOf([&] { owned.ParamByName("x"); }), "Query1: Parameter 'x' not found");
    owned.CreateParam(ftUnknown, "p", ptInput);
    EXPECT_EQ(DatabaseErrorOf([&] { owned[0]->GetDataSize(); }), "Query1: Field 'p' is of an unknown type");
}

// AssignValues works by name, case-insensitively: each source item goes to the first target of
// that name, taking its value, type and spelling of the name while the target keeps its parameter
// type. Source names with no target are skipped, and later duplicate targets are never touched.
TEST(Params, AssignValuesByName) {
    TParams dst;
    dst.CreateParam(ftUnknown, "a", ptInput);
    dst.CreateParam(ftUnknown, "B", ptInput);
    dst.CreateParam(ftUnknown, "a", ptInput);
    dst.CreateParam(ftInteger, "c", ptInput)->SetAsInteger(30);
    TParams src;
    src.CreateParam(ftUnknown, "A", ptOutput)->SetAsInteger(1);
    src.CreateParam(ftUnknown, "b", ptOutput)->SetAsString("two");
    src.CreateParam(ftUnknown, "a", ptOutput)->SetAsFloat(3.5);
    src.CreateParam(ftUnknown, "z", ptOutput)->SetAsInteger(9);
    dst.AssignValues(src);

    ASSERT_EQ(dst.Count(), 4);
    // The last source item of a name wins, on the first target of that name.
    EXPECT_EQ(dst[0]->Name(), "a");
    EXPECT_DOUBLE_EQ(dst[0]->AsFloat(), 3.5);
    EXPECT_EQ(dst[0]->DataType(), ftFloat);
    EXPECT_EQ(dst[0]->ParamType(), ptInput);
    EXPECT_EQ(dst[1]->Name(), "b");
    EXPECT_EQ(dst[1]->AsString(), "two");
    EXPECT_TRUE(dst[2]->IsNull());
    EXPECT_FALSE(dst[2]->Bound());
    EXPECT_EQ(dst[3]->AsInteger(), 30);
    EXPECT_EQ(dst.FindParam("z"), nullptr);
}

// Assign replaces the whole list content, so "old" is gone; IsEqual compares item by item.
TEST(Params, AssignAndIsEqual) {
    TParams src;
    src.CreateParam(ftInteger, "id", ptInput)->SetAsInteger(5);
    src.CreateParam(ftString, "name", ptUnknown);
    src.CreateParam(ftString, "id", ptOutput)->SetValue(Null());
    TParams copy;
    copy.CreateParam(ftFloat, "old", ptInput);
    copy.Assign(src);
    ASSERT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy[2]->Name(), "id");
    EXPECT_TRUE(copy[2]->Bound());
    EXPECT_TRUE(copy.IsEqual(src));
    EXPECT_TRUE(src.IsEqual(copy));

    // Each change alters one thing on the first item; IsEqual must notice all of them, including
    // name case and the variant type of an equal value.
    const std::vector<std::function<void(TParam&)>> changes = {
        [](TParam& p) { p.SetName("ID"); },
        [](TParam& p) { p.SetDataType(ftSmallint); },
        [](TParam& p) { p.SetParamType(ptOutput); },
        [](TParam& p) { p.SetBound(false); },
        [](TParam& p) { p.SetAsInteger(6); },
        [](TParam& p) { p.SetValue(Variant(int64_t(5))); },  // same value, other variant type
        [](TParam& p) { p.Clear(); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        TParams changed;
        changed.Assign(src);
        changes[i](*changed[0]);
        EXPECT_FALSE(changed.IsEqual(src)) << "change " << i;
    }
    TParams shorter;
    // Lists of different lengths are never equal.
    EXPECT_FALSE(shorter.IsEqual(src));
}

// Names are separated by ';' with spaces ignored and matched without case; one name gives a plain
// value, several give a one-dimensional variant array in the listed order.
TEST(Params, ParamValues) {
    TParams list;
    list.CreateParam(ftInteger, "a", ptInput)->SetAsInteger(1);
    list.CreateParam(ftString, "b", ptInput)->SetAsString("x");
    EXPECT_EQ(list.GetParamValues("A").AsInteger(), 1);
    const Variant both = list.GetParamValues("a; b");
    ASSERT_EQ(VarArrayDimCount(both), 1);
    EXPECT_EQ(both.GetElement({1}).AsString(), "x");
    // SetParamValues pairs array elements with names in the order written, not list order.
    list.SetParamValues("b;a", VarArrayOf({"y", 2}));
    EXPECT_EQ(list[0]->AsInteger(), 2);
    EXPECT_EQ(list[1]->AsString(), "y");
    // An array shorter than the name list throws before anything is assigned.
    EXPECT_THROW(list.SetParamValues("a;b", VarArrayOf({3})), EVariantError);
    EXPECT_EQ(list[0]->AsInteger(), 2);  // nothing half-assigned
    EXPECT_EQ(DatabaseErrorOf([&] { list.GetParamValues("a;q"); }), "Parameter 'q' not found");
}

// A field donates its name, type and current value, while the parameter keeps its own parameter
// type.
TEST(Param, AssignFieldTakesTypeValueAndName) {
    kestrel_test::TMemDataSet ds(nullptr, {{"ID", ftInteger}, {"NAME", ftString, 20}, {"N", ftInteger}});
    ds.Open();
    // AppendRaw needs the open cursor and does not refresh the window, so First is needed to bring
    // the stored record into view before fields are read.
    ds.AppendRaw({7, "seven", Null()});
    ds.First();

    TParam p(nullptr, ptInput);
    p.AssignField(ds.FieldByName("ID"));
    EXPECT_EQ(p.Name(), "ID");
    EXPECT_EQ(p.DataType(), ftInteger);
    EXPECT_EQ(p.AsInteger(), 7);
    EXPECT_TRUE(p.Bound());
    EXPECT_EQ(p.ParamType(), ptInput);

    p.AssignField(ds.FieldByName("NAME"));
    EXPECT_EQ(p.DataType(), ftString);
    EXPECT_EQ(p.AsString(), "seven");

    p.AssignField(ds.FieldByName("N"));
    EXPECT_EQ(p.Name(), "N");
    EXPECT_TRUE(VarIsNull(p.Value()));
    EXPECT_TRUE(p.Bound());

    TParam q;
    q.SetName("kept");
    // AssignFieldValue takes only the field's type, with the given value in place of the field's,
    // and keeps the parameter's name.
    q.AssignFieldValue(ds.FieldByName("NAME"), Variant(5));
    EXPECT_EQ(q.Name(), "kept");
    EXPECT_EQ(q.DataType(), ftString);
    EXPECT_EQ(q.AsInteger(), 5);
    EXPECT_TRUE(q.Bound());
    q.AssignFieldValue(ds.FieldByName("ID"), Null());
    EXPECT_TRUE(q.IsNull());
    EXPECT_EQ(q.DataType(), ftInteger);
    ds.Close();
}
