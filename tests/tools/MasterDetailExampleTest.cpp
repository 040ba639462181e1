// The master-detail example program against the sample database: each
// customer, then its orders indented beneath it.
#include <gtest/gtest.h>

#include "sandbox/testing/SandboxProcess.h"
#include "tests/tools/RunShell.h"

namespace ShellTests {
namespace {

TEST(MasterDetailExample, PrintsEachCustomerFollowedByItsOrders) {
    sandbox::testing::TSandboxProcess server;
    const auto run = RunShell({server.Address(), "sa", "", "kestrel_sample"}, {}, 30);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out,
              "1  Ada Lovelace\n"
              "    101  120.5\n"
              "    102  75.25\n"
              "2  Blaise Pascal\n"
              "    103  300\n"
              "    104  15.99\n"
              "    105  42\n"
              "3  Carl Gauss\n"
              "4  Dorothy Vaughan\n"
              "    106  999.99\n");
}

} // namespace
} // namespace ShellTests
