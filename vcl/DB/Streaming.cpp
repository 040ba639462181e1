// The dataset framework's classes as form files know them.
#include "vcl/DB/DataSet.h"
#include "vcl/DB/DataSource.h"

namespace vcl {

const TClassInfo& TDataSet::StaticClassInfo() {
    // The class info names TComponent as the base, passes a null creator and lists no properties,
    // so this entry alone cannot construct a TDataSet from a form file.
    static const TClassInfo info{"TDataSet", &TComponent::StaticClassInfo(), nullptr, {}};
    return info;
}

const TClassInfo& TDataSource::StaticClassInfo() {
    using props::Boolean;
    using props::EventMember;
    // A function-local static, built once on first call; every later call returns the same object.
    static const TClassInfo info{
        "TDataSource",
        &TComponent::StaticClassInfo(),
        [](TComponent* owner) -> TComponent* { return new TDataSource(owner); },
        {
            Boolean<TDataSource>(
                "AutoEdit", [](TDataSource& d) { return d.AutoEdit(); },
                [](TDataSource& d, bool v) { d.SetAutoEdit(v); }, true),
            props::Reference<TDataSource, TDataSet>(
                "DataSet", "TDataSet", [](TDataSource& d) { return d.DataSet(); },
                [](TDataSource& d, TDataSet* v) { d.SetDataSet(v); }),
            Boolean<TDataSource>(
                "Enabled", [](TDataSource& d) { return d.Enabled(); },
                [](TDataSource& d, bool v) { d.SetEnabled(v); }, true),
            EventMember<TDataSource>("OnDataChange", &TDataSource::OnDataChange),
            EventMember<TDataSource>("OnStateChange", &TDataSource::OnStateChange),
            EventMember<TDataSource>("OnUpdateData", &TDataSource::OnUpdateData),
        }};
    return info;
}

} // namespace vcl
