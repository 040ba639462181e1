// What every test of real windows starts from: an X server of its own (Xvfb
// on a display it picks itself), under a watchdog that ends the process when
// a case hangs (a modal loop that never ends, an X server that never
// answers) well before CTest's limit.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>

#include <memory>
#include <string>

#include "tests/support/Watchdog.h"

namespace FormsTests {

using TestSupport::TWatchdog;

// Xvfb started with -displayfd (it takes the first free display number and
// says which), 1024x768 at 24 bits; stopped and reaped by the destructor.
class TXvfb {
public:
    TXvfb();
    ~TXvfb();
    TXvfb(const TXvfb&) = delete;
    TXvfb& operator=(const TXvfb&) = delete;
    const std::string& Display() const { return FDisplay; }

private:
    pid_t FPid = -1;
    std::string FDisplay;
};

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // build/screenshots/<Name>.png
    static std::string ScreenshotPath(const std::string& Name);

    std::unique_ptr<TWatchdog> Watchdog;
};

} // namespace FormsTests
