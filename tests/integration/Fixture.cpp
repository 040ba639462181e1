/*
 * Fixture for the integration tests. Each case starts a watchdog, the package, a sandbox server
 * and a connection aimed at that server's address. TearDown undoes these in reverse: queries from
 * NewQuery first, then the connection, server, package and finally the watchdog. The helpers read
 * a data set into ids or rows of strings, or run a single statement through a query made for that
 * call.
 */
#include "tests/integration/Fixture.h"

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "packages/Package.h"
#include "vcl/DB.h"

namespace Integration {

namespace {

// Below CTest's limit of 60 s, so a hang is reported as such.
constexpr int kCaseSeconds = 45;

} // namespace

// Counts this process's descriptors whose link target starts with "socket:", or returns -1 if
// /proc cannot be read. readlink does not terminate its result, hence the size - 1 and the
// explicit '\0'; "." and ".." fail readlink and are skipped.
int OpenSockets() {
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return -1;
    while (dirent* e = readdir(dir)) {
        char target[256];
        const std::string path = std::string("/proc/self/fd/") + e->d_name;
        const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        target[n] = '\0';
        if (std::string(target).rfind("socket:", 0) == 0) ++count;
    }
    closedir(dir);
    return count;
}

void IntegrationTest::SetUp() {
    // The watchdog starts first so that a hang while the server or package starts is caught too.
    Watchdog = std::make_unique<TWatchdog>(kCaseSeconds, "a call into the client library hangs");
    kestrel::Initialize();
    Server = std::make_unique<sandbox::testing::TSandboxProcess>();
    Conn = std::make_unique<TSybConnect>(nullptr);
    Conn->SetDatabaseName(kName);
    Conn->SetServerName(Server->Address());
    Conn->SetUserName("sa");
    Conn->SetPassword("");
    Conn->SetDatabase("kestrel_sample");
    Conn->SetLoginTimeout(10);
}

void IntegrationTest::TearDown() {
    // Queries go before the connection, and the connection before the server it talks to.
    Queries.clear();
    Conn.reset();
    Server.reset();
    kestrel::Finalize();
    Watchdog.reset();
}

// The fixture owns the query, so the pointer stays valid until TearDown.
TSybQuery* IntegrationTest::NewQuery(const std::string& sql) {
    Queries.push_back(std::make_unique<TSybQuery>(nullptr));
    TSybQuery* q = Queries.back().get();
    q->SetDatabaseName(kName);
    q->GetSQL()->SetText(sql);
    return q;
}

std::vector<int> IntegrationTest::Ids(vcl::TDataSet& ds) {
    std::vector<int> ids;
    for (ds.First(); !ds.Eof(); ds.Next()) ids.push_back(ds.FieldByName("id")->AsInteger());
    return ids;
}

// NULL becomes nullopt, so a NULL column stays distinct from an empty string.
std::vector<TRow> IntegrationTest::RowsOf(vcl::TDataSet& ds) {
    std::vector<TRow> rows;
    ds.First();
    while (!ds.Eof()) {
        TRow row;
        for (int i = 0; i < ds.Fields()->Count(); ++i) {
            vcl::TField* f = ds.Fields()->Fields(i);
            if (f->IsNull())
                row.push_back(std::nullopt);
            else
                row.push_back(f->AsString());
        }
        rows.push_back(std::move(row));
        ds.Next();
    }
    return rows;
}

// The rows are copied out before the local query is destroyed on return.
std::vector<TRow> IntegrationTest::Select(const std::string& sql) {
    TSybQuery q(nullptr);
    q.SetDatabaseName(kName);
    q.GetSQL()->SetText(sql);
    q.Open();
    return RowsOf(q);
}

// Runs the statement with ExecSQL instead of opening it; nothing is read back.
void IntegrationTest::Exec(const std::string& sql) {
    TSybQuery q(nullptr);
    q.SetDatabaseName(kName);
    q.GetSQL()->SetText(sql);
    q.ExecSQL();
}

} // namespace Integration
