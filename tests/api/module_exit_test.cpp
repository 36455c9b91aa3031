// The module's end: a process that exits with readers still connected ends
// them (their connections closed, their threads joined) without hanging.
#include "api_fixture.h"

#include <cstdlib>

namespace rfidlink::api::testing {
namespace {

TEST(ModuleExitTest, ExitWithConnectedReadersEndsThemAndTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Left running on purpose: exit() does not unwind this scope, so
            // the reader's peer is still there while the module ends.
            for (int i = 0; i < 2; ++i) {
                auto *emulator = new sim::ReaderEmulator();
                if (!emulator->Start())
                    std::_Exit(2);
                RFID_HANDLE32 handle = 0;
                if (RFID_ConnectW(&handle, L"127.0.0.1", emulator->Port(), 0, nullptr) != RFID_API_SUCCESS)
                    std::_Exit(3);
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace rfidlink::api::testing
