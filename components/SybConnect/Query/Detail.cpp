// The detail side of a query: its DataSource, taking parameter values from
// the master's current record, and re-opening when the master moves.
#include "components/SybConnect/Query.h"
#include "vcl/DB/DBError.h"
#include "vcl/DB/Field.h"
#include "vcl/DB/FieldDefs.h"

namespace SybConnect {

void TSybDataLink::ActiveChanged() {
    if (FDetailQuery->Active()) FDetailQuery->RefreshParams();
}

void TSybDataLink::CheckBrowseMode() {
    if (FDetailQuery->Active()) FDetailQuery->CheckBrowseMode();
}

void TSybDataLink::RecordChanged(vcl::TField* Field) {
    if (!Field && FDetailQuery->Active()) FDetailQuery->RefreshParams();
}

vcl::TDataSet* TSybDataLink::GetDetailDataSet() { return FDetailQuery; }

vcl::TDataSource* TSybQuery::GetDataSource() { return FDataLink ? FDataLink->DataSource() : nullptr; }

void TSybQuery::SetDataSource(vcl::TDataSource* Value) {
    if (IsLinkedTo(Value)) vcl::DatabaseError("Circular datalinks are not allowed", this);
    FDataLink->SetDataSource(Value);
}

void TSybQuery::SetParamsFromCursor() {
    vcl::TDataSource* source = FDataLink->DataSource();
    vcl::TDataSet* master = source ? source->DataSet() : nullptr;
    if (!master) return;
    master->FieldDefs()->Update();
    for (int i = 0; i < FParams->Count(); ++i) {
        vcl::TParam* param = FParams->Items(i);
        if (param->Bound()) continue;
        vcl::TField* field = master->FieldByName(param->Name());
        // The field's type and value, null included; the name stays as the
        // SQL text has it.
        param->AssignFieldValue(field, field->Value());
        param->SetBound(false);
    }
}

void TSybQuery::RefreshParams() {
    DisableControls();
    try {
        vcl::TDataSource* source = FDataLink->DataSource();
        vcl::TDataSet* master = source ? source->DataSet() : nullptr;
        if (master && master->Active() && master->State() != vcl::dsSetKey) {
            Close();
            Open();
        }
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
}

} // namespace SybConnect
