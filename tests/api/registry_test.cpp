// The registry's handler side (families, the handheld engine's binding to a
// connected reader, the exports that take either kind of handle), aliases,
// and the frame without the reader lock.
#include "api/export_frame.h"
#include "api_fixture.h"

#include <future>
#include <mutex>
#include <optional>

namespace rfidlink::api::testing {
namespace {

// Checks which reader or handler a handle leads to as entries are made, aliased, disconnected and
// removed, and what the exported calls do with that answer. FakeHandler holds only what the tests
// read back: an error manager and the reader it was bound to. FakeFactories must be in place
// before CreateRmHandler is called, since it makes the registry build fakes, and the cast of an
// entry's handler to FakeHandler relies on that. Registry() is shared between tests, so those that
// make handlers there also remove them, while the lookup test builds a registry of its own.
class FakeHandler final : public RmHandler {
public:
    // No base name: the handler records errors but never opens a trace file.
    explicit FakeHandler(ReaderRef bound) : m_bound(std::move(bound)) {}
    std::recursive_mutex &Lock() override { return m_lock; }
    log::CErrorManager &Errors() override { return m_errors; }
    RFID_STATUS SetTraceLevel(uint32_t mask) override
    {
        m_errors.SetTraceLevel(mask);
        return RFID_API_SUCCESS;
    }
    const ReaderRef &Bound() const { return m_bound; }

private:
    std::recursive_mutex m_lock;
    log::CErrorManager m_errors;
    ReaderRef m_bound;
};

// Installs a fake factory for every family while it lives.
class FakeFactories {
public:
    // Keeps the factory that each SetRmHandlerFactory call returns, in the order of the list
    // below; the destructor relies on that order.
    FakeFactories()
    {
        for (RmReaderType type :
             {RmReaderType::CgiFamily, RmReaderType::XmlFamily, RmReaderType::HandheldEngine})
            m_previous.push_back(
                Registry().SetRmHandlerFactory(type, [](const std::wstring &, ReaderRef bound) {
                    // The name is ignored and the bound reader passed on, so Bound() shows exactly
                    // what the registry chose, null included.
                    return std::make_shared<FakeHandler>(bound);
                }));
    }
    ~FakeFactories()
    {
        // Counts family values up from 0 in step with m_previous, so the constructor's list must
        // stay in enumerator order: the first entry saved goes back to family 0, the third to
        // family 2.
        int type = 0;
        for (RmHandlerFactory &previous : m_previous)
            Registry().SetRmHandlerFactory(static_cast<RmReaderType>(type++), std::move(previous));
    }
    // A copy would put the saved factories back a second time when it is destroyed.
    FakeFactories(const FakeFactories &) = delete;
    FakeFactories &operator=(const FakeFactories &) = delete;

private:
    std::vector<RmHandlerFactory> m_previous;
};

TEST(RegistryTest, HandlersAreMadeByFamilyAndUnknownFamiliesGetNone)
{
    {
        // A family without a factory gets no handler.
        const RmHandlerFactory previous = Registry().SetRmHandlerFactory(RmReaderType::CgiFamily, nullptr);
        EXPECT_EQ(Registry().CreateRmHandler(0, L"reader-a"), nullptr);
        // Must come before FakeFactories is built, or that would save the null factory and restore
        // it at the end of the test.
        Registry().SetRmHandlerFactory(RmReaderType::CgiFamily, previous);
    }
    FakeFactories factories;
    const RmHandlerRef cgi = Registry().CreateRmHandler(0, L"reader-a");
    const RmHandlerRef xml = Registry().CreateRmHandler(1, L"reader-a");
    ASSERT_NE(cgi, nullptr);
    ASSERT_NE(xml, nullptr);
    EXPECT_NE(cgi->handle, xml->handle);
    // Families run from 0 to 2, so 3 gets null even with a fake installed for every family.
    EXPECT_EQ(Registry().CreateRmHandler(3, L"reader-a"), nullptr);

    EXPECT_EQ(Registry().LookupRmHandler(cgi->handle), cgi);
    EXPECT_TRUE(Registry().RemoveRmHandler(cgi->handle));
    // Only the first removal succeeds; cgi still holds the entry, so its handle can be read
    // afterwards.
    EXPECT_FALSE(Registry().RemoveRmHandler(cgi->handle));
    EXPECT_EQ(Registry().LookupRmHandler(cgi->handle), nullptr);
    EXPECT_TRUE(Registry().RemoveRmHandler(xml->handle));
}

// A thread keeps the readers it looked up; every later answer must still be
// the one the lists give: after an alias changes, a disconnect began, a
// reader was removed, and for another registry in the same place.
TEST(RegistryTest, AKeptLookupAnswersAsTheListsDo)
{
    constexpr RFID_HANDLE32 kAlias = 0xA11A5001u;
    // An optional lets emplace() below destroy the registry and build another at the same address.
    std::optional<CReaderRegistry> registry(std::in_place);
    const ReaderRef first = registry->CreateReader(L"first");
    const ReaderRef second = registry->CreateReader(L"second");
    ASSERT_TRUE(first && second);
    // Asked before the alias exists, so a remembered miss would show up in the lookup after
    // SetAlias.
    EXPECT_EQ(registry->LookupReader(kAlias, false), nullptr);
    ASSERT_EQ(registry->SetAlias(second->handle, kAlias), RFID_API_SUCCESS);
    EXPECT_EQ(registry->LookupReader(kAlias, false), second);
    // Alias 0 takes the reader's alias away.
    ASSERT_EQ(registry->SetAlias(second->handle, 0), RFID_API_SUCCESS);
    EXPECT_EQ(registry->LookupReader(kAlias, false), nullptr);

    EXPECT_EQ(registry->LookupReader(first->handle, false), first);
    // Passing true still returns the reader but marks it as closing, so the plain lookup that
    // follows gets null.
    EXPECT_EQ(registry->LookupReader(first->handle, true), first);
    EXPECT_EQ(registry->LookupReader(first->handle, false), nullptr) << "closing";

    // Makes this the thread's latest lookup just before the removal, the case where a stale answer
    // could come back.
    EXPECT_EQ(registry->LookupReader(second->handle, false), second);
    EXPECT_TRUE(registry->RemoveReader(*second));
    EXPECT_EQ(registry->LookupReader(second->handle, false), nullptr) << "removed, though still alive here";

    // A new registry in the same storage hands out the same handle values;
    // a reader of the old one, still alive, is not its answer.
    const ReaderRef kept = registry->CreateReader(L"kept");
    ASSERT_EQ(registry->LookupReader(kept->handle, false), kept);
    registry.emplace();
    // The new registry has issued no handles yet, so only a leftover from the old one could answer
    // here.
    EXPECT_EQ(registry->LookupReader(kept->handle, false), nullptr);
    const ReaderRef fresh = registry->CreateReader(L"fresh");
    // Numbering restarts with the registry: its first reader gets the value that first had, and
    // the lookup must give fresh although first is still alive.
    EXPECT_EQ(fresh->handle, first->handle);
    EXPECT_EQ(registry->LookupReader(first->handle, false), fresh);
}

TEST(RegistryTest, TraceLevelAndLastErrorReachHandlersThroughTheirHandles)
{
    FakeFactories factories;
    const RmHandlerRef entry = Registry().CreateRmHandler(1, L"reader-b");
    ASSERT_NE(entry, nullptr);
    auto &handler = static_cast<FakeHandler &>(*entry->handler);
    // Recorded directly on the handler, so the export below can only report it by going from the
    // handle to this error manager.
    handler.Errors().SetError(RFID_API_RM_COMMAND_FAILED, RFIDLINK_SITE("Test"), "detail");

    EXPECT_EQ(RFID_SetTraceLevel(entry->handle, RFID_TRACE_LEVEL_ERROR), RFID_API_SUCCESS);
    EXPECT_EQ(handler.Errors().GetTraceLevel(), RFID_TRACE_LEVEL_ERROR);
    ERROR_INFOA info{};
    EXPECT_EQ(RFID_GetLastErrorInfoA(entry->handle, &info), RFID_API_SUCCESS);
    EXPECT_EQ(info.statusCode, RFID_API_RM_COMMAND_FAILED);
    EXPECT_STREQ(info.vendorMessage, "detail");
    // A valid handle does not excuse a null result pointer.
    EXPECT_EQ(RFID_GetLastErrorInfoA(entry->handle, nullptr), RFID_API_PARAM_ERROR);
    EXPECT_EQ(RFID_SetTraceLevel(entry->handle, 0), RFID_API_SUCCESS);
    Registry().RemoveRmHandler(entry->handle);
}

TEST_F(ApiTest, HandheldEngineBindsToTheReaderConnectedUnderEitherLoopbackName)
{
    FakeFactories factories;
    RFID_HANDLE32 handle = 0;
    ASSERT_EQ(RFID_ConnectW(&handle, L"localhost", m_reader.Port(), 0, nullptr), RFID_API_SUCCESS);
    Keep(handle);

    // The reader was connected as "localhost", so a match here means the two loopback names are
    // treated as one host.
    const RmHandlerRef byNumber = Registry().CreateRmHandler(2, L"127.0.0.1");
    ASSERT_NE(byNumber, nullptr);
    EXPECT_EQ(static_cast<FakeHandler &>(*byNumber->handler).Bound(), Entry(handle));
    // With no reader connected under that address the handler is still made, just with a null
    // binding.
    const RmHandlerRef elsewhere = Registry().CreateRmHandler(2, L"10.0.0.9");
    ASSERT_NE(elsewhere, nullptr);
    EXPECT_EQ(static_cast<FakeHandler &>(*elsewhere->handler).Bound(), nullptr);
    // Only the handheld engine is bound.
    const RmHandlerRef xml = Registry().CreateRmHandler(1, L"localhost");
    EXPECT_EQ(static_cast<FakeHandler &>(*xml->handler).Bound(), nullptr);
    for (const RmHandlerRef &entry : {byNumber, elsewhere, xml})
        Registry().RemoveRmHandler(entry->handle);
}

TEST_F(ApiTest, AliasReachesTheReaderAndDisconnectThroughItEndsBoth)
{
    const RFID_HANDLE32 handle = Connect();
    constexpr RFID_HANDLE32 kAlias = 0xA11A5000u;
    EXPECT_EQ(Registry().SetAlias(handle, kAlias), RFID_API_SUCCESS);
    // A failed call for an unknown handle must leave the alias where it was, which the next two
    // checks confirm.
    EXPECT_EQ(Registry().SetAlias(0xDEADu, kAlias), RFID_API_INVALID_HANDLE);
    EXPECT_EQ(RFID_SetTraceLevel(kAlias, 0), RFID_API_SUCCESS);
    EXPECT_EQ(Registry().LookupReader(kAlias, false), Entry(handle));

    EXPECT_EQ(RFID_Disconnect(kAlias), RFID_API_SUCCESS);
    Forget(handle);
    EXPECT_EQ(RFID_SetTraceLevel(handle, 0), RFID_API_INVALID_HANDLE);
    EXPECT_EQ(RFID_SetTraceLevel(kAlias, 0), RFID_API_INVALID_HANDLE);
}

TEST_F(ApiTest, FrameWithoutTheLockRunsWhileAnotherCallHoldsTheReader)
{
    const RFID_HANDLE32 handle = Connect();
    // Calls are traced at this level, so the missing lines checked at the end are due to the frame
    // options and not to tracing being off.
    ASSERT_EQ(RFID_SetTraceLevel(handle, RFID_TRACE_LEVEL_INFO), RFID_API_SUCCESS);
    std::promise<void> holding;
    std::promise<void> release;
    std::thread holder([&] {
        ReaderExport(RFIDLINK_SITE("Test_Holder"), handle, [&](ReaderCall &) {
            // Set from inside the frame, so once the main thread wakes the holder already has the
            // reader's lock.
            holding.set_value();
            release.get_future().wait();
            return RFID_API_SUCCESS;
        });
    });
    holding.get_future().wait();
    // Runs while the holder is still waiting; if this frame took the lock the test would hang,
    // because release is only set after it returns.
    const RFID_STATUS status = ReaderExport(
        RFIDLINK_SITE("Test_Unlocked"), handle, [](ReaderCall &call) { return call.reader.Reserved(); },
        FrameOptions{false, false});
    // Has to precede join(), as the holder cannot finish until it is released.
    release.set_value();
    holder.join();
    EXPECT_EQ(status, RFID_API_SUCCESS);

    // The unlocked call wrote no ENTER or EXIT line.
    const TraceFile file = ReadTraceFile(TracePath("127.0.0.1"));
    for (const TraceLine &line : file.lines)
        EXPECT_NE(line.function, "Test_Unlocked");
}

} // namespace
} // namespace rfidlink::api::testing
