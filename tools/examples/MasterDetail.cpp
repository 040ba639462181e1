// The README's master/detail example: each customer, then its orders, read
// through a detail query that follows the customers query.
//   master-detail host:port user password database
#include <cstdio>
#include <cstdlib>

#include "components/SybConnect.h"
#include "packages/Package.h"
#include "vcl/DB.h"

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s host:port user password database\n", argv[0]);
        return 2;
    }
    setenv("TDSVER", "5.0", 0); // FreeTDS speaks TDS 5.0 to ASE only when told
    kestrel::Initialize();
    int rc = 0;
    try {
        SybConnect::TSybConnect conn(nullptr);
        conn.SetServerName(argv[1]);
        conn.SetUserName(argv[2]);
        conn.SetPassword(argv[3]);
        conn.SetDatabase(argv[4]);
        conn.SetDatabaseName("Main");

        SybConnect::TSybQuery customers(nullptr);
        customers.SetDatabaseName("Main");
        customers.GetSQL()->SetText("select id, name from customers order by id");
        vcl::TDataSource source(nullptr);
        source.SetDataSet(&customers);

        // :id takes the customer's id field; every move of the customers
        // re-opens the orders.
        SybConnect::TSybQuery orders(nullptr);
        orders.SetDatabaseName("Main");
        orders.GetSQL()->SetText("select id, total from orders where customer_id = :id order by id");
        orders.SetDataSource(&source);

        customers.Open();
        orders.Open();
        for (; !customers.Eof(); customers.Next()) {
            std::printf("%s  %s\n", customers.FieldByName("id")->AsString().c_str(),
                        customers.FieldByName("name")->AsString().c_str());
            for (orders.First(); !orders.Eof(); orders.Next())
                std::printf("    %s  %s\n", orders.FieldByName("id")->AsString().c_str(),
                            orders.FieldByName("total")->AsString().c_str());
        }
    } catch (const vcl::Exception& e) {
        std::fprintf(stderr, "error: %s\n", e.Message().c_str());
        rc = 1;
    }
    kestrel::Finalize();
    return rc;
}
