// TSybDataLink: the link through which a detail query follows its master
// dataset (the query's DataSource). Every move or re-open of the master
// re-opens an active detail for the master's current record; editing one
// master field does not; a pending edit in the detail is settled before the
// master moves or posts.
#pragma once

#include "vcl/DB/DataSource.h"

namespace SybConnect {

class TSybQuery;

class TSybDataLink : public vcl::TDetailDataLink {
public:
    // The query owns the link and outlives it.
    explicit TSybDataLink(TSybQuery* ADetailQuery) : FDetailQuery(ADetailQuery) {}

protected:
    void ActiveChanged() override;
    void CheckBrowseMode() override;
    void RecordChanged(vcl::TField* Field) override;
    vcl::TDataSet* GetDetailDataSet() override;

private:
    TSybQuery* FDetailQuery;
};

} // namespace SybConnect
