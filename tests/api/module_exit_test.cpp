// The module's end: a process that exits with readers still connected ends
// them (their connections closed, their threads joined) without hanging.
#include "api_fixture.h"

#include <unistd.h>

#include <cstdlib>

namespace rfidlink::api::testing {
namespace {

// The trace folder of the exiting process, named after the test process
// (its parent) so that both find it.
std::filesystem::path ExitTraceFolder(pid_t testProcess)
{
    return std::filesystem::temp_directory_path() / ("rfidlink-exit-test-" + std::to_string(testProcess));
}

TEST(ModuleExitTest, ExitWithConnectedReadersEndsThemAndTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::filesystem::path folder = ExitTraceFolder(::getpid());
    std::filesystem::remove_all(folder);
    EXPECT_EXIT(
        {
            const std::filesystem::path childFolder = ExitTraceFolder(::getppid());
            std::filesystem::create_directories(childFolder);
            core::ReaderEnvironment environment = core::CurrentReaderEnvironment();
            environment.trace.folder = childFolder.string();
            core::SetReaderEnvironment(environment);
            // Built after the library's registry, so exit() stops them (joining
            // their threads) before the registry ends the readers still connected.
            static sim::ReaderEmulator emulators[2];
            for (sim::ReaderEmulator &emulator : emulators) {
                if (!emulator.Start())
                    std::_Exit(2);
                RFID_HANDLE32 handle = 0;
                if (RFID_ConnectW(&handle, L"127.0.0.1", emulator.Port(), 0, nullptr) != RFID_API_SUCCESS ||
                    RFID_SetTraceLevel(handle, RFID_TRACE_LEVEL_INFO) != RFID_API_SUCCESS)
                    std::_Exit(3);
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");

    // Both sessions were closed by the module's end (the line is the session's last).
    const TraceFile trace = ReadTraceFile(folder / "127.0.0.1_0.txt");
    int closed = 0;
    for (const TraceLine &line : trace.lines)
        if (line.function == "CLlrpFW::updateConnectionState" &&
            line.message.starts_with("Connection closed with the Host"))
            ++closed;
    EXPECT_EQ(closed, 2);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace rfidlink::api::testing
