// A program built against an installed Kestrel: connects to the server given
// (host:port), opens a query with a parameter and prints its rows.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "components/SybConnect.h"
#include "packages/Package.h"
#include "vcl/DB.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s host:port\n", argv[0]);
        return 2;
    }
    // The final argument 0 leaves an existing TDSVER alone, so the caller's environment wins.
    setenv("TDSVER", "5.0", 0);
    kestrel::Initialize();
    int rc = 0;
    try {
        // The connection and query live inside the try, so they are destroyed before Finalize
        // runs.
        SybConnect::TSybConnect conn(nullptr);
        conn.SetDatabaseName("Main");
        conn.SetServerName(argv[1]);
        conn.SetUserName("sa");
        conn.SetPassword("");
        conn.SetDatabase("kestrel_sample");
        conn.SetLoginTimeout(10);
        SybConnect::TSybQuery query(nullptr);
        // The query carries the same DatabaseName as the connection; nothing else links them here.
        query.SetDatabaseName("Main");
        query.GetSQL()->SetText("select id, name from customers where id >= :first order by id");
        // Binds :first to 3, so only customers with id 3 or above are printed, in id order.
        query.ParamByName("first")->SetAsInteger(3);
        query.Open();
        for (query.First(); !query.Eof(); query.Next())
            std::printf("%s %s\n", query.FieldByName("id")->AsString().c_str(),
                        query.FieldByName("name")->AsString().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        // Exit codes: 2 for wrong usage, 1 for any failure while running, 0 otherwise.
        rc = 1;
    }
    kestrel::Finalize();
    return rc;
}
