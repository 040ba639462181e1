// The query's construction and destruction, its simple property writers and
// the SQL text operations, which delegate to the parsed statement.
#include "components/SybConnect/Query.h"
#include "components/SybConnect/internal/SqlText.h"

namespace SybConnect {

TSybQuery::TSybQuery(vcl::TComponent* AOwner) : SybDataSet::TSybDataSet(AOwner) {
    FSQL = std::make_unique<vcl::TStringList>();
    FSQL->OnChange = [this](vcl::TObject* Sender) { QueryChanged(Sender); };
    FParams = std::make_unique<vcl::TParams>(this);
    FDataLink = std::make_unique<TSybDataLink>(this);
    FRowResultCounter = 0;
    FStatement = std::make_unique<TSqlStatement>();
    FConnectionInUse = nullptr;
    FResultSetQueries = std::make_unique<std::vector<TSybQuery*>>();
    FResultSet = 0;
}

// Destroying marks the component as being destroyed, so GetSQLText returns "" from here on. Close
// then runs while the data link, the SQL lines and the parameters still exist.
TSybQuery::~TSybQuery() {
    Destroying();
    Close();
    // No master event may reach a query that is half gone.
    FDataLink.reset();
    FSQL.reset();
    SetMaster(nullptr);
    // Marked gone before the attached queries hear of this one's end (the
    // component base tells them): they then only forget it.
    FResultSetQueries.reset();
    // This must come before FStatement.reset, because ClearParams does nothing once the statement
    // is gone.
    ClearParams();
    FStatement.reset();
    FParams->Clear();
    FParams.reset();
    ClearParamFields();
    // A connection must not offer its diagnostics to a query that is gone.
    if (CTLibConnections) {
        vcl::TThreadListLock list(*CTLibConnections);
        for (void* item : list->Items()) {
            auto* connection = static_cast<TSybConnect*>(item);
            if (connection->GetActiveQuery() == this) connection->SetActiveQuery(nullptr);
        }
    }
}

void TSybQuery::SetResultSet(TResultSetNo Value) {
    // An equal number returns early, so an active query stays open.
    if (Value == FResultSet) return;
    FResultSet = Value;
    if (Active()) Close();
}

void TSybQuery::SetDatabaseName(const std::string& Value) {
    if (Value == FDatabaseName) return;
    if (Active()) Close();
    FDatabaseName = Value;
}

TSybQuery* TSybQuery::GetResultSetQuery(int Index) const {
    // TList::Error raises the list-index error, so the return is reached only for an index in
    // range. It is also reached only while the list exists, which is not the case during
    // destruction.
    if (!FResultSetQueries || Index < 0 || Index >= static_cast<int>(FResultSetQueries->size()))
        vcl::TList::Error(Index);
    return (*FResultSetQueries)[static_cast<size_t>(Index)];
}

namespace {
// This holds a connection's critical section for one scope. It enters in the constructor and
// leaves in the destructor, so an exception thrown under the lock still releases it. Copying is
// disabled so the lock is left exactly once.
class TLocked {
public:
    explicit TLocked(TSybConnect& connection) : FLock(connection.GetLock()) { FLock.Enter(); }
    ~TLocked() { FLock.Leave(); }
    TLocked(const TLocked&) = delete;
    TLocked& operator=(const TLocked&) = delete;

private:
    vcl::TCriticalSection& FLock;
};
} // namespace

// Queries of other threads register with the same connection: its lock
// guards its notification list.
void TSybQuery::Watch(TSybConnect* Old, TSybConnect* New) {
    if (New) {
        TLocked lock(*New);
        New->FreeNotification(this);
    }
    // Callers assign the new slot before calling Watch, so these checks see the current values.
    // For example, if connection X is both external connect and in use, replacing the external
    // connect keeps X's notification, because FConnectionInUse is still X.
    if (Old && Old != New && Old != FConnectionInUse && Old != FExternalConnect) {
        TLocked lock(*Old);
        Old->RemoveFreeNotification(this);
    }
}

void TSybQuery::SetConnectionInUse(TSybConnect* Value) {
    TSybConnect* old = FConnectionInUse;
    FConnectionInUse = Value;
    Watch(old, Value);
}

void TSybQuery::SetExternalConnect(void* Connect) {
    TSybConnect* old = FExternalConnect;
    FExternalConnect = static_cast<TSybConnect*>(Connect);
    Watch(old, FExternalConnect);
}

TSybConnect* TSybQuery::GetConnectionInUse() const {
    // A result-set query asks its master, so a chain of masters resolves to the executing query's
    // connection.
    return FMaster ? FMaster->GetConnectionInUse() : FConnectionInUse;
}

// --- SQL text -------------------------------------------------------------------

void TSybQuery::SetSQL(const vcl::TStrings& Value) {
    // Text that is identical changes nothing and does not close the query.
    if (Value.GetText() == FSQL->GetText()) return;
    if (Active()) Close();
    // Inside the update bracket, the change handler, and with it the re-parse, runs once at
    // EndUpdate rather than per line. The bracket is closed on failure too, so the update count
    // stays balanced.
    FSQL->BeginUpdate();
    try {
        FSQL->Assign(Value);
    } catch (...) {
        FSQL->EndUpdate();
        throw;
    }
    FSQL->EndUpdate();
}

void TSybQuery::QueryChanged(vcl::TObject*) { FStatement->QueryChanged(*FParams, FSQL->GetText()); }

void TSybQuery::ParseSQL(vcl::TParams& Target, const std::string& Text) { FStatement->ParseSQL(Target, Text); }

void TSybQuery::ClearParams() {
    if (FStatement) FStatement->ClearParams();
}

std::string TSybQuery::GetSQLText() const {
    // While the component is streamed or destroyed, no parameters are rendered and no connection
    // is consulted.
    if (ComponentState() & (vcl::csReading | vcl::csWriting | vcl::csDestroying)) return "";
    TSybConnect* connection = GetConnectionInUse();
    // Without a connection, date literals use order 0.
    return FStatement->GetSQLText(*FParams, connection ? connection->GetDateFormat() : 0);
}

void TSybQuery::SetParamsList(const vcl::TParams& Value) { FParams->AssignValues(Value); }

uint16_t TSybQuery::GetParamsCount() const { return static_cast<uint16_t>(FParams->Count()); }

vcl::TParam* TSybQuery::ParamByName(const std::string& Name) const { return FParams->ParamByName(Name); }

std::string TSybQuery::ParamStrValue(const vcl::TParam& Param) const {
    TSybConnect* connection = GetConnectionInUse();
    return SybConnect::ParamStrValue(Param, connection ? connection->GetDateFormat() : 0);
}

std::string TSybQuery::DateTimeAsString(vcl::TDateTime Value) const {
    TSybConnect* connection = GetConnectionInUse();
    return SybConnect::DateTimeAsString(Value, connection ? connection->GetDateFormat() : 0);
}

std::string TSybQuery::PrepareStringValue(const std::string& Value) { return SybConnect::PrepareStringValue(Value); }

std::string TSybQuery::PrepareBinaryValue(const std::string& Bytes) { return SybConnect::PrepareBinaryValue(Bytes); }

void TSybQuery::ParseParams(vcl::TParams& Target, const std::string& Text) { SybConnect::ParseParams(Target, Text); }

// Popping from the back frees the parameter-result columns last first, each through its owning
// pointer.
void TSybQuery::ClearParamFields() {
    while (!FParamFields.empty()) FParamFields.pop_back();
}

} // namespace SybConnect
