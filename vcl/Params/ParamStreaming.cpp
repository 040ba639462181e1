// How parameters are stored in form files: each item's DataType, Name,
// ParamType and, when bound, Value, as a collection.
#include "vcl/Classes/Filer.h"
#include "vcl/DB/Params.h"

namespace vcl {

namespace {

// Each name's position is the number the DataType setter below casts to TFieldType, so the order
// must follow that enumeration; the last six names are listed only under the preprocessor
// condition.
std::vector<std::string> FieldTypeNames() {
    return {"ftUnknown",    "ftString",     "ftSmallint",  "ftInteger", "ftWord",      "ftBoolean",
            "ftFloat",      "ftCurrency",   "ftBCD",       "ftDate",    "ftTime",      "ftDateTime",
            "ftBytes",      "ftVarBytes",   "ftAutoInc",   "ftBlob",    "ftMemo",      "ftGraphic",
            "ftFmtMemo",    "ftParadoxOle", "ftDBaseOle",  "ftTypedBinary", "ftCursor", "ftFixedChar",
            "ftWideString", "ftLargeint",   "ftADT",       "ftArray",   "ftReference", "ftDataSet",
#if !defined(KESTREL_VCL_VERSION) || KESTREL_VCL_VERSION >= 5
            "ftOraBlob",    "ftOraClob",    "ftVariant",   "ftInterface", "ftIDispatch", "ftGuid",
#endif
    };
}

// One-dimensional byte arrays are stored as binary data, Empty as nil, Null as Null, and the other
// supported types with their own writers. Any other array or variant type raises EWriteError
// naming the parameter.
void WriteVariant(TWriter& w, const TParam& param) {
    const Variant& v = param.Value();
    if (v.IsArray()) {
        // Bytes are stored as binary data; other arrays have no stored form.
        if (v.ArrayDimCount() == 1 && (v.ArrayElemType() == varByte)) {
            const std::vector<uint8_t> bytes = VarArrayToBytes(v);
            w.WriteBinary(std::string(bytes.begin(), bytes.end()));
            return;
        }
        throw EWriteError(Format("The value of parameter %s is an array and cannot be stored", {param.Name()}));
    }
    switch (v.VarType()) {
    case varEmpty: w.WriteValue(vaNil); return;
    case varNull: w.WriteValue(vaNull); return;
    case varBoolean: w.WriteBoolean(v.AsBoolean()); return;
    case varSmallint:
    case varInteger:
    case varByte:
    // All four integer types share one stored integer, so the type read back depends on the stored
    // form, not on the type written.
    case varInt64: w.WriteInteger(v.AsInt64()); return;
    case varSingle: w.WriteSingle(static_cast<float>(v.AsFloat())); return;
    case varDouble: w.WriteFloat(v.AsFloat()); return;
    case varCurrency: w.WriteCurrency(v.AsFloat()); return;
    case varDate: w.WriteDate(v.AsFloat()); return;
    case varString: w.WriteString(v.AsString()); return;
    default:
        throw EWriteError(Format("The value of parameter %s has a type that cannot be stored", {param.Name()}));
    }
}

// NextValue only looks at the tag. The typed readers consume the tag and its data together, while
// Null and nil carry no data, so their tag is consumed with ReadValue.
Variant ReadVariant(TReader& r) {
    switch (r.NextValue()) {
    case vaInt8:
    case vaInt16:
    // The 8-, 16- and 32-bit forms all come back as an int Variant; only vaInt64 keeps
    // ReadInteger's result unchanged.
    case vaInt32: return Variant(static_cast<int>(r.ReadInteger()));
    case vaInt64: return Variant(r.ReadInteger());
    case vaExtended: return Variant(r.ReadFloat());
    case vaSingle: return Variant(static_cast<float>(r.ReadFloat()));
    // Currency and date values are read as floats and rebuilt into their own variant types,
    // matching WriteCurrency and WriteDate.
    case vaCurrency: return Variant::FromCurrency(r.ReadFloat());
    case vaDate: return Variant::FromDateTime(r.ReadFloat());
    case vaString:
    case vaLString:
    case vaWString: return Variant(r.ReadString());
    case vaFalse:
    case vaTrue: return Variant(r.ReadBoolean());
    case vaNull: r.ReadValue(); return Variant::Null();
    case vaNil: r.ReadValue(); return Variant();
    case vaBinary: {
        const std::string bytes = r.ReadBinary();
        return VarArrayFromBytes(bytes.data(), bytes.size());
    }
    // The unexpected tag is consumed before the error is reported.
    default: r.ReadValue(); r.Error("A parameter value must be a number, a string, True, False, Null, nil or binary data");
    }
}

} // namespace

// Four properties are streamed in this order: DataType and ParamType as enumeration names, Name as
// a string, and Value through the custom handlers below.
const TClassInfo& TParam::StaticClassInfo() {
    static const TClassInfo info{
        "TParam",
        &TPersistent::StaticClassInfo(),
        nullptr,
        {
            props::Enum<TParam>(
                "DataType", FieldTypeNames(), [](TParam& p) { return p.DataType(); },
                [](TParam& p, int64_t v) { p.SetDataType(static_cast<TFieldType>(v)); }),
            props::String<TParam>(
                "Name", [](TParam& p) { return p.Name(); }, [](TParam& p, const std::string& v) { p.SetName(v); }),
            props::Enum<TParam>(
                "ParamType", {"ptUnknown", "ptInput", "ptOutput", "ptInputOutput", "ptResult"},
                [](TParam& p) { return p.ParamType(); },
                [](TParam& p, int64_t v) { p.SetParamType(static_cast<TParamType>(v)); }),
            [] {
                TPropInfo p;
                p.Name = "Value";
                p.Kind = TPropKind::Custom;
                // Value is stored only for a bound parameter.
                p.HasValue = [](TPersistent& o) { return static_cast<TParam&>(o).Bound(); };
                // Two parameters match when both are bound or both are unbound and their values
                // have the same variant type. For a Null value the type alone decides; otherwise
                // the values must also compare equal with ==.
                p.Equal = [](TPersistent& a, TPersistent& b) {
                    auto& x = static_cast<TParam&>(a);
                    auto& y = static_cast<TParam&>(b);
                    return x.Bound() == y.Bound() && x.Value().VarType() == y.Value().VarType() &&
                           (x.IsNull() || x.Value() == y.Value());
                };
                p.Write = [](TWriter& w, TPersistent& o) { WriteVariant(w, static_cast<TParam&>(o)); };
                p.Read = [](TReader& r, TPersistent& o) { static_cast<TParam&>(o).SetValue(ReadVariant(r)); };
                return p;
            }(),
        }};
    return info;
}

const TClassInfo& TParams::StaticClassInfo() {
    // TParams publishes no properties of its own.
    static const TClassInfo info{"TParams", &TPersistent::StaticClassInfo(), nullptr, {}};
    return info;
}

// A collection of any other class is never equal.
bool TParams::CollectionEqual(const TCollection& other) const {
    auto* params = dynamic_cast<const TParams*>(&other);
    return params && IsEqual(*params);
}

} // namespace vcl
