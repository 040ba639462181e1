// A data module loaded from a text form file at run time: its connection logs
// in to the sandbox and its query, stored Active with a parameter in
// ParamData, is open with the server's rows once the load returns.
#include "tests/integration/Fixture.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "vcl/Classes.h"
#include "vcl/DB.h"

namespace Integration {
namespace {

class FormFileTest : public IntegrationTest {};

TEST_F(FormFileTest, ALoadedFormOpensItsStoredQueryWithItsStoredParameter) {
    Conn->Connect();
    Exec("create table e2e_form (id int not null, name varchar(20) null)");
    Exec("insert e2e_form values (1, 'one')");
    Exec("insert e2e_form values (2, 'O''Neil')");
    Exec("insert e2e_form values (3, null)");

    const std::string text =
        "object Module: TDataModule\n"
        "  object FormConn: TSybConnect\n"
        "    ServerName = '" + Server->Address() + "'\n"
        "    Database = 'kestrel_sample'\n"
        "    UserName = 'sa'\n"
        "    DatabaseName = 'FormConn'\n"
        "    LoginTimeout = 10\n"
        "    OnConnect = LoggedIn\n"
        "  end\n"
        "  object Names: TSybQuery\n"
        "    DatabaseName = 'FormConn'\n"
        "    SQL.Strings = (\n"
        "      'select id, name from e2e_form'\n"
        "      'where id >= :low order by id')\n"
        "    Active = True\n"
        "    ParamData = <\n"
        "      item\n"
        "        DataType = ftInteger\n"
        "        Name = 'low'\n"
        "        ParamType = ptInput\n"
        "        Value = 2\n"
        "      end>\n"
        "  end\n"
        "end\n";
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("kestrel_form_" + std::to_string(getpid()) + ".kfm");
    {
        std::ofstream out(path);
        out << text;
    }

    vcl::TDataModule module(nullptr);
    int logins = 0;
    module.RegisterHandler<vcl::TNotifyEvent>("LoggedIn", [&logins](vcl::TObject*) { ++logins; });
    vcl::ReadComponentFile(path.string(), &module);
    std::filesystem::remove(path);

    auto* query = dynamic_cast<TSybQuery*>(module.FindComponent("Names"));
    auto* conn = dynamic_cast<TSybConnect*>(module.FindComponent("FormConn"));
    ASSERT_TRUE(query && conn);
    EXPECT_TRUE(query->Active());
    EXPECT_TRUE(conn->GetConnected());
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(RowsOf(*query), (std::vector<TRow>{{"2", "O'Neil"}, {"3", std::nullopt}}));

    // Written back, the module keeps the parameter but neither the open state
    // nor the login state.
    const std::string saved = vcl::WriteComponentText(&module);
    EXPECT_NE(saved.find("Value = 2"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("Active"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("Connected"), std::string::npos) << saved;
}

} // namespace
} // namespace Integration
