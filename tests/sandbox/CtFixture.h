// A sandbox of its own per case, with one CT-Library client logged in and its
// log-in messages taken.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "CtClient.h"
#include "sandbox/testing/SandboxProcess.h"

namespace sandbox::testing {

class CtSandboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Client.Connect(Server.Address())) << "login failed";
        Client.TakeMessages();
    }
    CtOutcome Run(const std::string& sql) { return Client.Run(sql); }

    TSandboxProcess Server;
    CtClient Client;
};

}  // namespace sandbox::testing
