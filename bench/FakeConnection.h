// A connection to the scripted Open Client for the benchmarks that measure the
// components against it: the package started, the fake's logging off, logged
// in to "SRV" as "DB". Null, with the reason on stderr, when the libraries did
// not load or the loaded one is not the fake.
#pragma once

#include <cstdio>
#include <memory>

#include "binding/Ctpublic.h"
#include "components/SybConnect.h"
#include "packages/Package.h"
#include "tests/fakeoc/FakeOC.h"

namespace kestrelbench {

inline std::unique_ptr<SybConnect::TSybConnect> ConnectToTheFake() {
    FakeOC::Reset();
    kestrel::Initialize();
    if (!Ctpublic::ctDLLLoaded) {
        std::fprintf(stderr, "the client libraries did not load\n");
        return nullptr;
    }
    FakeOC::SetLogging(false);
    auto connection = std::make_unique<SybConnect::TSybConnect>(nullptr);
    connection->SetServerName("SRV");
    connection->SetDatabaseName("DB");
    connection->Connect();
    if (FakeOC::Count("ct_connect") == 0) {
        std::fprintf(stderr, "the scripted Open Client is not the loaded library\n");
        return nullptr;
    }
    return connection;
}

} // namespace kestrelbench
