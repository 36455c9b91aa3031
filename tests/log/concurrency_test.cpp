// Errors recorded and traced from several threads at once: a reader of the
// record always sees one whole error, and every trace line is whole. Status
// texts asked for from several threads stay each caller's own.
#include "log/error_manager.h"

#include "log/status_table.h"
#include "log/trace_lines.h"
#include "platform/temp_folder.h"

#include <rfidlink/status.h>

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace rfidlink::log;

TEST(ErrorManagerConcurrency, ReadersNeverSeeATornRecord)
{
    TempFolder folder;
    CErrorManager errors(TraceOptions{kTraceFileLimit, folder.path().string()});
    errors.InitTrace(L"threads", kTraceError);

    // Each writer has its own status, so code, text and detail must agree.
    const RFID_STATUS codes[] = {RFID_API_PARAM_ERROR, RFID_API_TAG_KILL_FAILED, RFID_API_NO_CONNECTION,
                                 RFID_API_SEQUENCE_LIMIT_REACHED};
    constexpr int kRounds = 300;
    std::atomic<int> writersLeft{static_cast<int>(std::size(codes))};
    std::atomic<int> torn{0};

    std::thread reader([&] {
        while (writersLeft.load() > 0) {
            ERROR_INFO info;
            errors.GetLastErrorInfo(info);
            if (info.statusCode == 0)
                continue;
            const std::wstring expectedText(StatusTextW(info.statusCode));
            const std::wstring prefix = L"writer " + std::to_wstring(info.statusCode) + L" round ";
            if (expectedText != info.statusDesc || std::wstring(info.vendorMessage).rfind(prefix, 0) != 0)
                ++torn;
        }
    });
    std::vector<std::thread> writers;
    for (const RFID_STATUS code : codes)
        writers.emplace_back([&, code] {
            for (int round = 0; round < kRounds; ++round)
                errors.SetError(code, RFIDLINK_SITE("RFID_Concurrent"), "writer %u round %d %s", code, round,
                                std::string(static_cast<std::size_t>(round % 50), 'x').c_str());
            --writersLeft;
        });
    for (auto &writer : writers)
        writer.join();
    reader.join();

    EXPECT_EQ(torn.load(), 0);
    const TraceFile trace = ReadTraceFile(folder.path() / "threads_0.txt");
    EXPECT_EQ(trace.raw.size(), std::size(codes) * kRounds);
    EXPECT_EQ(trace.lines.size(), trace.raw.size());
    for (const auto &line : trace.lines)
        ASSERT_EQ(line.tag, "ERR");
}

TEST(ErrorDescriptionConcurrency, EachCallerKeepsTheTextOfTheCodeItAskedFor)
{
    struct Caller {
        RFID_STATUS code;
        const wchar_t *wide;
        const char *narrow;
        int mismatches = 0;
    };
    Caller callers[] = {{RFID_API_PARAM_ERROR, L"Invalid parameter given", "Invalid parameter given"},
                        {RFID_API_NO_TAGS_READ, L"No Tags read", "No Tags read"}};
    constexpr int kRounds = 200;
    // Both ask in the same phase and read their texts only after both have
    // asked, so a text shared between callers would show the other's code.
    std::barrier phases(static_cast<std::ptrdiff_t>(std::size(callers)));
    std::vector<std::thread> threads;
    for (Caller &caller : callers)
        threads.emplace_back([&phases, &caller] {
            for (int round = 0; round < kRounds; ++round) {
                const wchar_t *wide = RFID_GetErrorDescriptionW(caller.code);
                const char *narrow = RFID_GetErrorDescriptionA(caller.code);
                phases.arrive_and_wait();
                if (wide == nullptr || narrow == nullptr || std::wstring(wide) != caller.wide ||
                    std::string(narrow) != caller.narrow)
                    ++caller.mismatches;
                phases.arrive_and_wait();
            }
        });
    for (auto &thread : threads)
        thread.join();
    for (const Caller &caller : callers)
        EXPECT_EQ(caller.mismatches, 0) << "code " << caller.code;
}

} // namespace
