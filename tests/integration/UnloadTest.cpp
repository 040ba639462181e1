// The package's end while connections are still alive: they log out while the
// libraries are there, and afterwards nothing calls into the released code.
// An executable of its own: the end cannot be undone within a process.
#include "binding/Cspublic.h"
#include "binding/Ctpublic.h"
#include "packages/Package.h"
#include "tests/integration/Fixture.h"

namespace Integration {
namespace {

using UnloadTest = IntegrationTest;

TEST_F(UnloadTest, ConnectionsThatOutliveThePackageLogOutAtItsEndAndFailCleanlyAfter) {
    Conn->Connect();
    int disconnects = 0;
    Conn->SetOnDisconnect([&](vcl::TObject*) {
        ++disconnects;
        EXPECT_NE(Ctpublic::ct_close, nullptr); // still loaded while it runs
    });
    TSybConnect idle(nullptr); // never connected

    kestrel::Finalize();
    EXPECT_EQ(disconnects, 1);
    EXPECT_FALSE(Conn->GetConnected());
    EXPECT_EQ(Conn->GetConnection(), nullptr);
    EXPECT_EQ(Conn->GetContext(), nullptr);
    EXPECT_EQ(Ctpublic::ct_close, nullptr);
    EXPECT_EQ(Cspublic::cs_ctx_alloc, nullptr);

    const std::string released = "The Open Client CS-Library is not loaded (released when the package ended)";
    EXPECT_EQ(Raised([&] { Conn->Connect(); }), released);
    EXPECT_EQ(Raised([&] { idle.SetConnected(true); }), released);
    EXPECT_FALSE(Conn->GetConnected());
    // Queries find nothing any more: the registry went with the package.
    TSybQuery q(nullptr);
    q.SetDatabaseName(kName);
    q.GetSQL()->SetText("select 1");
    EXPECT_EQ(Raised([&] { q.Open(); }), "Sybase connection named \"E2E\" not found");
    // Destroying them (here and in TearDown) calls nothing.
}

} // namespace
} // namespace Integration
