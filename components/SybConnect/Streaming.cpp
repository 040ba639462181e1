// How the connection and the query are stored in form files: their published
// property tables, the query's "ParamData", the streamed Connected, and the
// registration of the classes a form file may name.
#include "components/SybConnect.h"
#include "components/SybConnect/internal/SqlText.h"
#include "vcl/Classes/DataModule.h"
#include "vcl/Classes/Filer.h"
#include "vcl/DB/DataSource.h"

namespace SybConnect {

using namespace vcl::props;

namespace {
// The About property exists for its design-time editor only: it refers to no
// object, so nothing is stored for it.
template <class C>
vcl::TPropInfo AboutProperty() {
    // The getter always yields nullptr, so the property refers to no object whatever the component
    // holds.
    vcl::TPropInfo p = Object<C>("About", [](C&) -> vcl::TPersistent* { return nullptr; });
    // Only the recorded type changes: the property is declared as a TKestrelAbout pointer while
    // its getter still returns nullptr.
    p.Type = &typeid(TKestrelAbout*);
    return p;
}
} // namespace

// The class table a form reader uses to create a TSybConnect from its class name (the factory
// passes the owner on) and to read and write its published properties by name; TComponent's table
// is its parent.
const vcl::TClassInfo& TSybConnect::StaticClassInfo() {
    // A function-local static is built on the first call and shared by every later one; C++11
    // makes that first construction thread-safe.
    static const vcl::TClassInfo info{
        "TSybConnect",
        &vcl::TComponent::StaticClassInfo(),
        [](vcl::TComponent* owner) -> vcl::TComponent* { return new TSybConnect(owner); },
        {
            AboutProperty<TSybConnect>(),
            NotStored(Boolean<TSybConnect>(
                "Connected",
                [](TSybConnect& c) {
                    // In the designer, Connected reads true when DesignConnected is set even
                    // without a login, so the designer shows the streamed value; NotStored keeps
                    // this read from being written to the form.
                    return c.GetConnected() || (c.HasState(vcl::csDesigning) && c.DesignConnected());
                },
                [](TSybConnect& c, bool v) { c.SetConnected(v); }, false)),
            String<TSybConnect>(
                "ServerName", [](TSybConnect& c) { return c.GetServerName(); },
                [](TSybConnect& c, const std::string& v) { c.SetServerName(v); }),
            String<TSybConnect>(
                "Database", [](TSybConnect& c) { return c.GetDatabase(); },
                [](TSybConnect& c, const std::string& v) { c.SetDatabase(v); }),
            String<TSybConnect>(
                "UserName", [](TSybConnect& c) { return c.GetUserName(); },
                [](TSybConnect& c, const std::string& v) { c.SetUserName(v); }),
            String<TSybConnect>(
                "ApplicationName", [](TSybConnect& c) { return c.GetApplicationName(); },
                [](TSybConnect& c, const std::string& v) { c.SetApplicationName(v); }),
            NotStored(String<TSybConnect>(
                "HostName", [](TSybConnect& c) { return c.GetHostName(); },
                [](TSybConnect& c, const std::string& v) { c.SetHostName(v); })),
            String<TSybConnect>(
                "DatabaseName", [](TSybConnect& c) { return c.GetDatabaseName(); },
                [](TSybConnect& c, const std::string& v) { c.SetDatabaseName(v); }),
            Ordinal<TSybConnect>(
                "LoginTimeout", [](TSybConnect& c) { return c.GetLoginTimeout(); },
                [](TSybConnect& c, int64_t v) { c.SetLoginTimeout(static_cast<CS_INT>(v)); }),
            Event<TSybConnect, TSybMessageProc>(
                "OnServerError", [](TSybConnect& c) -> const TSybMessageProc& { return c.GetOnServerError(); },
                [](TSybConnect& c, const TSybMessageProc& e) { c.SetOnServerError(e); }),
            Event<TSybConnect, TSybMessageProc>(
                "OnServerMessage", [](TSybConnect& c) -> const TSybMessageProc& { return c.GetOnServerMessage(); },
                [](TSybConnect& c, const TSybMessageProc& e) { c.SetOnServerMessage(e); }),
            Event<TSybConnect, vcl::TNotifyEvent>(
                "OnConnect", [](TSybConnect& c) -> const vcl::TNotifyEvent& { return c.GetOnConnect(); },
                [](TSybConnect& c, const vcl::TNotifyEvent& e) { c.SetOnConnect(e); }),
            Event<TSybConnect, vcl::TNotifyEvent>(
                "OnDisconnect", [](TSybConnect& c) -> const vcl::TNotifyEvent& { return c.GetOnDisconnect(); },
                [](TSybConnect& c, const vcl::TNotifyEvent& e) { c.SetOnDisconnect(e); }),
            Ordinal<TSybConnect>(
                "CommandTimeout", [](TSybConnect& c) { return c.GetCommandTimeout(); },
                [](TSybConnect& c, int64_t v) { c.SetCommandTimeout(static_cast<CS_INT>(v)); }, 0, 0, INT32_MAX),
        }};
    // The reference stays valid for the life of the program, so the registration in
    // RegisterStreamClasses can keep pointers to it.
    return info;
}

// While a form is read, the value is only recorded and Loaded acts on it once all properties are
// in, so ServerName, UserName and the rest are set before any login, whatever their order in the
// file.
void TSybConnect::SetConnected(bool Value) {
    // Being designed, a connection logs in nowhere: the value is kept for the
    // designer to show.
    if (HasState(vcl::csReading) || (HasState(vcl::csDesigning) && (Value || !FConnected))) {
        // Designing with Value false and FConnected true does not reach this line: the condition
        // is (false || !true), which is false, so the call goes on to Disconnect and an open
        // connection can still be closed at design time.
        FStreamedConnected = Value;
        return;
    }
    // Setting the current value again does nothing, so Connect and Disconnect only run on a real
    // change.
    if (Value == FConnected) return;
    if (Value)
        Connect();
    else
        Disconnect();
}

// Runs after every streamed property has been assigned; the base class goes first.
void TSybConnect::Loaded() {
    vcl::TComponent::Loaded();
    // At design time the streamed value stays where it is, and the Connected getter reports it
    // through DesignConnected.
    if (!FStreamedConnected || HasState(vcl::csDesigning)) return;
    // The flag is cleared before Connect, so it is already false if Connect raises.
    FStreamedConnected = false;
    Connect();
}

// The query's class table, with TDataSet's table as its parent; the dataset events near the end
// are bound straight to TDataSet members through EventMember.
const vcl::TClassInfo& TSybQuery::StaticClassInfo() {
    using vcl::TDataSet;
    // Active is not stored and only mirrors the design state, as Connected does. Params is not
    // stored as a property either, because DefineProperties writes the values under "ParamData".
    // SQL has only a getter, so a reader fills the object that GetSQL returns.
    static const vcl::TClassInfo info{
        "TSybQuery",
        &vcl::TDataSet::StaticClassInfo(),
        [](vcl::TComponent* owner) -> vcl::TComponent* { return new TSybQuery(owner); },
        {
            AboutProperty<TSybQuery>(),
            Ordinal<TSybQuery>(
                "ResultSet", [](TSybQuery& q) { return q.GetResultSet(); },
                [](TSybQuery& q, int64_t v) { q.SetResultSet(static_cast<TResultSetNo>(v)); }, std::nullopt, 0, 255),
            Reference<TSybQuery, TSybQuery>(
                "Master", "TSybQuery", [](TSybQuery& q) { return q.GetMaster(); },
                [](TSybQuery& q, TSybQuery* v) { q.SetMaster(v); }),
            String<TSybQuery>(
                "SQLText", [](TSybQuery& q) { return q.GetSQLText(); },
                [](TSybQuery& q, const std::string& v) { q.SetSQLText(v); }),
            NotStored(Boolean<TSybQuery>(
                "Active", [](TSybQuery& q) { return q.Active() || (q.HasState(vcl::csDesigning) && q.DesignActive()); },
                [](TSybQuery& q, bool v) { q.SetActive(v); },
                false)),
            Boolean<TSybQuery>(
                "Filtered", [](TSybQuery& q) { return q.Filtered(); }, [](TSybQuery& q, bool v) { q.SetFiltered(v); },
                false),
            Set<TSybQuery>(
                "FilterOptions", {"foCaseInsensitive", "foNoPartialCompare"},
                [](TSybQuery& q) { return q.FilterOptions(); },
                [](TSybQuery& q, int64_t v) { q.SetFilterOptions(static_cast<vcl::TFilterOptions>(v)); }),
            Event<TSybQuery, vcl::TFilterRecordEvent>(
                "OnFilterRecord", [](TSybQuery& q) -> const vcl::TFilterRecordEvent& { return q.OnFilterRecord(); },
                [](TSybQuery& q, const vcl::TFilterRecordEvent& e) { q.SetOnFilterRecord(e); }),
            String<TSybQuery>(
                "DatabaseName", [](TSybQuery& q) { return q.GetDatabaseName(); },
                [](TSybQuery& q, const std::string& v) { q.SetDatabaseName(v); }),
            Object<TSybQuery>("SQL", [](TSybQuery& q) { return q.GetSQL(); }),
            NotStored(Collection<TSybQuery>("Params", [](TSybQuery& q) { return q.GetParams(); })),
            Reference<TSybQuery, vcl::TDataSource>(
                "DataSource", "TDataSource", [](TSybQuery& q) { return q.GetDataSource(); },
                [](TSybQuery& q, vcl::TDataSource* v) { q.SetDataSource(v); }),
            Boolean<TSybQuery>(
                "ReadOnly", [](TSybQuery& q) { return q.GetReadOnly(); },
                [](TSybQuery& q, bool v) { q.SetReadOnly(v); }, false),
            Boolean<TSybQuery>(
                "CachedUpdates", [](TSybQuery& q) { return q.GetCachedUpdates(); },
                [](TSybQuery& q, bool v) { q.SetCachedUpdates(v); }),
            Boolean<TSybQuery>(
                "AutoSort", [](TSybQuery& q) { return q.AutoSort(); }, [](TSybQuery& q, bool v) { q.SetAutoSort(v); },
                false),
            String<TSybQuery>(
                "SortFields", [](TSybQuery& q) { return q.SortFields(); },
                [](TSybQuery& q, const std::string& v) { q.SetSortFieldNames(v); }),
            Boolean<TSybQuery>(
                "DoBinaryLocate", [](TSybQuery& q) { return q.DoBinaryLocate(); },
                [](TSybQuery& q, bool v) { q.SetDoBinaryLocate(v); }, false),
            Event<TSybQuery, TSybMessageProc>(
                "OnServerMessage", [](TSybQuery& q) -> const TSybMessageProc& { return q.GetOnServerMessage(); },
                [](TSybQuery& q, const TSybMessageProc& e) { q.SetOnServerMessage(e); }),
            Event<TSybQuery, TSybMessageProc>(
                "OnServerError", [](TSybQuery& q) -> const TSybMessageProc& { return q.GetOnServerError(); },
                [](TSybQuery& q, const TSybMessageProc& e) { q.SetOnServerError(e); }),
            Event<TSybQuery, TNewResultSetEvent>(
                "OnNewDataSet", [](TSybQuery& q) -> const TNewResultSetEvent& { return q.GetOnNewDataSet(); },
                [](TSybQuery& q, const TNewResultSetEvent& e) { q.SetOnNewDataSet(e); }),
            EventMember<TDataSet>("BeforeOpen", &TDataSet::BeforeOpen),
            EventMember<TDataSet>("AfterOpen", &TDataSet::AfterOpen),
            EventMember<TDataSet>("BeforeClose", &TDataSet::BeforeClose),
            EventMember<TDataSet>("AfterClose", &TDataSet::AfterClose),
            EventMember<TDataSet>("BeforeInsert", &TDataSet::BeforeInsert),
            EventMember<TDataSet>("AfterInsert", &TDataSet::AfterInsert),
            EventMember<TDataSet>("BeforeEdit", &TDataSet::BeforeEdit),
            EventMember<TDataSet>("AfterEdit", &TDataSet::AfterEdit),
            EventMember<TDataSet>("BeforePost", &TDataSet::BeforePost),
            EventMember<TDataSet>("AfterPost", &TDataSet::AfterPost),
            EventMember<TDataSet>("BeforeCancel", &TDataSet::BeforeCancel),
            EventMember<TDataSet>("AfterCancel", &TDataSet::AfterCancel),
            EventMember<TDataSet>("BeforeDelete", &TDataSet::BeforeDelete),
            EventMember<TDataSet>("AfterDelete", &TDataSet::AfterDelete),
            EventMember<TDataSet>("BeforeScroll", &TDataSet::BeforeScroll),
            EventMember<TDataSet>("AfterScroll", &TDataSet::AfterScroll),
            EventMember<TDataSet>("OnCalcFields", &TDataSet::OnCalcFields),
            EventMember<TDataSet>("OnDeleteError", &TDataSet::OnDeleteError),
            EventMember<TDataSet>("OnEditError", &TDataSet::OnEditError),
            EventMember<TDataSet>("OnNewRecord", &TDataSet::OnNewRecord),
            EventMember<TDataSet>("OnPostError", &TDataSet::OnPostError),
        }};
    // Returned by reference for RegisterStreamClasses to keep, like the connection's table.
    return info;
}

// "ParamData" is written only when it carries something. On an inherited form it is written only
// when the parameters differ from the ancestor's; otherwise only when there is at least one
// parameter. For example, with no ancestor and 0 parameters, hasData is false and nothing is
// written.
void TSybQuery::DefineProperties(vcl::TFiler* Filer) {
    SybDataSet::TSybDataSet::DefineProperties(Filer);
    // dynamic_cast gives nullptr when there is no ancestor or the ancestor is not a TSybQuery, and
    // then the count test decides.
    auto* ancestor = dynamic_cast<TSybQuery*>(Filer->Ancestor());
    const bool hasData = ancestor ? !FParams->IsEqual(*ancestor->FParams) : FParams->Count() > 0;
    // The callbacks capture this, so they work on this query's FParams and FStatement.
    Filer->DefineProperty(
        "ParamData", [this](vcl::TReader& r) { ReadParamData(r); }, [this](vcl::TWriter& w) { WriteParamData(w); },
        hasData);
}

// Reads the list WriteParamData wrote; a value of any other kind is reported through Reader.Error.
void TSybQuery::ReadParamData(vcl::TReader& Reader) {
    if (Reader.ReadValue() != vcl::vaCollection) Reader.Error("ParamData expects a collection of parameters");
    // ReadCollection replaces the list's items, so the statement's occurrences would still point
    // at the old ones. They are repointed on failure too, before the exception goes on, so each
    // occurrence refers to the item of its index or to nullptr.
    try {
        Reader.ReadCollection(*FParams);
    } catch (...) {
        FStatement->Repoint(*FParams);
        throw;
    }
    // The occurrences refer to the stored items now.
    FStatement->Repoint(*FParams);
}

// The whole collection is written, values included; DefineProperties has already decided whether
// this runs.
void TSybQuery::WriteParamData(vcl::TWriter& Writer) { Writer.WriteCollection(*FParams); }

namespace {
// The host's own registrations of the framework classes outlive the unit.
vcl::TUnitClasses& UnitClasses() {
    // A function-local static, built on first use, so registering does not depend on the order in
    // which globals are initialised.
    static vcl::TUnitClasses classes;
    return classes;
}
} // namespace

// Registers the four classes a stored form may name: the two components plus TDataSource and
// TDataModule. Initialization calls this once per start, guarded by Started.
void RegisterStreamClasses() {
    UnitClasses().Register({&TSybConnect::StaticClassInfo(), &TSybQuery::StaticClassInfo(),
                            &vcl::TDataSource::StaticClassInfo(), &vcl::TDataModule::StaticClassInfo()});
}

// Finalization calls this first, before it logs out the live connections, so the classes are gone
// from the registry by the time the connections are released.
void UnregisterStreamClasses() { UnitClasses().UnRegister(); }

} // namespace SybConnect
