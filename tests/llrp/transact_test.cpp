// Transactions: matching responses by MessageID, late and wrong answers, a
// reader that stops answering, requests that cannot be transacted, message
// ID wrap-around and the LLRP status mapping.
#include "llrp/fake_reader.h"
#include "llrp/session_fixture.h"
#include "sim/reader_emulator.h"

#include <mutex>

namespace rfidlink::llrp::testing {
namespace {

// Carries a success status and no configuration, which is enough for matching. The caller picks
// the ID, so an answer can be right, wrong or late.
Message ConfigAnswer(uint32_t id)
{
    Message answer(Msg::GET_READER_CONFIG_RESPONSE, id);
    answer.Add(Param::LLRPStatus).Set(Field::StatusCode, StatusCode::M_Success);
    return answer;
}

class TransactTest : public SessionTest {
protected:
    void Connect() { ASSERT_EQ(Session().openConnection("127.0.0.1", m_reader.Port()), RFID_API_SUCCESS); }
    RFID_STATUS Query(std::unique_ptr<Message> &response)
    {
        Message request = m_session->core().newRequest(Msg::GET_READER_CONFIG);
        request.Set(Field::RequestedData, GetReaderConfigRequestedData::LLRPConfigurationStateValue);
        return m_session->core().transact(request, response);
    }
    FakeReader m_reader;
};

TEST_F(TransactTest, AnAnswerWithAnotherMessageIdIsSkippedForTheRightOne)
{
    Connect();
    // The pause between the two answers lets the session read and reject the wrong one while the
    // right one is still to come.
    m_reader.SetAnswerGap(100ms);
    // Installed after the connection is made, so the opening exchange is not affected. Returning
    // nullopt leaves a request to the fake reader's usual handling, while a vector replaces its
    // answers.
    m_reader.SetInterceptor([](const Message &request) -> std::optional<std::vector<Message>> {
        if (!request.Is(Msg::GET_READER_CONFIG))
            return std::nullopt;
        std::vector<Message> answers;
        // For a request with ID 12 the answers carry 1012 and then 12: the first is logged as a
        // mismatch, the second completes the transaction.
        answers.push_back(ConfigAnswer(request.Id() + 1000));
        answers.push_back(ConfigAnswer(request.Id()));
        return answers;
    });
    // Opening the connection has already counted some requests, so the checks compare with these
    // values and not with fixed numbers.
    const uint32_t matched = Stats().responsesMatched;
    const uint32_t outstanding = Stats().requestsOutstanding;
    std::unique_ptr<Message> response;
    ASSERT_EQ(Query(response), RFID_API_SUCCESS);
    ASSERT_NE(response, nullptr);
    EXPECT_TRUE(response->Is(Msg::GET_READER_CONFIG_RESPONSE));
    EXPECT_EQ(Stats().responsesMatched, matched + 1);
    EXPECT_EQ(Stats().requestsOutstanding, outstanding) << "a matched request is no longer outstanding";
    EXPECT_EQ(CountLines("WRN", "packet mismatch"), 1u);
}

TEST_F(TransactTest, ALateResponseIsConsumedByTheNextTransaction)
{
    Connect();
    m_session->core().setResponseTimeout(20);
    m_reader.SetAnswerGap(100ms);
    std::mutex lock;
    std::optional<uint32_t> unanswered;
    m_reader.SetInterceptor([&](const Message &request) -> std::optional<std::vector<Message>> {
        if (!request.Is(Msg::GET_READER_CONFIG))
            return std::nullopt;
        std::lock_guard guard(lock);
        if (!unanswered) {
            unanswered = request.Id(); // answered only with the next request
            return std::vector<Message>{};
        }
        std::vector<Message> answers;
        answers.push_back(ConfigAnswer(*unanswered));
        answers.push_back(ConfigAnswer(request.Id()));
        return answers;
    });
    std::unique_ptr<Message> response;
    EXPECT_EQ(Query(response), RFID_API_COMMAND_TIMEOUT);
    EXPECT_EQ(CountLines("ERR", "for GET_READER_CONFIG timeout - 10 retries"), 1u);

    m_session->core().setResponseTimeout(kResponseTimeoutMs);
    ASSERT_EQ(Query(response), RFID_API_SUCCESS);
    EXPECT_NE(response->Id(), *unanswered);
    EXPECT_EQ(CountLines("WRN", "packet mismatch"), 1u);
}

TEST_F(TransactTest, ADeadReaderTimesOutAfterTenWaitsAndTheSessionRecovers)
{
    sim::ReaderEmulator reader;
    ASSERT_TRUE(reader.Start());
    ASSERT_EQ(Session().openConnection("127.0.0.1", reader.Port()), RFID_API_SUCCESS);
    m_session->core().setResponseTimeout(20);
    const uint32_t timeouts = Stats().responseTimeouts;
    reader.SetSilent(true);
    std::unique_ptr<Message> response;
    EXPECT_EQ(Query(response), RFID_API_COMMAND_TIMEOUT);
    EXPECT_EQ(response, nullptr);
    EXPECT_EQ(Stats().responseTimeouts, timeouts + kTransactWaits);
    EXPECT_EQ(CountLines("VER", "LEAVE: GET_READER_CONFIG - 10 retries"), 1u);

    reader.SetSilent(false);
    m_session->core().setResponseTimeout(kResponseTimeoutMs);
    EXPECT_EQ(Query(response), RFID_API_SUCCESS);
}

TEST_F(TransactTest, RequestsThatCannotBeTransactedAreNotSent)
{
    Connect();
    std::atomic<int> enables{0};
    m_reader.SetInterceptor([&](const Message &request) -> std::optional<std::vector<Message>> {
        if (request.Is(Msg::ENABLE_EVENTS_AND_REPORTS))
            ++enables;
        return std::nullopt;
    });
    std::unique_ptr<Message> response;
    EXPECT_EQ(
        m_session->core().transact(m_session->core().newRequest(Msg::ENABLE_EVENTS_AND_REPORTS), response),
        RFID_API_UNKNOWN_ERROR);
    EXPECT_EQ(CountLines("ERR", "invoked when there is no response expected"), 1u);
    EXPECT_EQ(CountLines("ERR", "for ENABLE_EVENTS_AND_REPORTS packet mismatch - 0 retries"), 1u);
    // A round trip after it: had the request been sent, the reader would have seen it first.
    ASSERT_EQ(Query(response), RFID_API_SUCCESS);
    EXPECT_EQ(enables.load(), 0);

    AppEvent lost;
    Events().SetEventHandle(DISCONNECTION_EVENT, lost.handle());
    m_reader.DropClient();
    ASSERT_TRUE(lost.WaitFor(5s));
    EXPECT_EQ(m_session->core().connectionState(), ReceiveLost);
    EXPECT_EQ(Query(response), RFID_API_NO_CONNECTION);
    EXPECT_EQ(CountLines("ERR", "No connection exists to the reader"), 1u);
    Events().SetEventHandle(DISCONNECTION_EVENT, nullptr);
}

TEST_F(SessionTest, MessageIdsRunFromOneTo9999AndStartAgain)
{
    CLlrpFW &session = Session();
    uint32_t id = 0;
    for (uint32_t i = 1; i <= kMaxMessageId; ++i) {
        id = session.core().nextMessageId();
        ASSERT_EQ(id, i);
    }
    EXPECT_EQ(id, 9999u);
    EXPECT_EQ(session.core().newRequest(Msg::GET_REPORT).Id(), 1u);
    EXPECT_EQ(session.core().nextMessageId(), 2u);
}

TEST_F(SessionTest, LlrpStatusCodesMapOntoLibraryStatuses)
{
    const std::pair<uint16_t, RFID_STATUS> cases[] = {
        {0, RFID_API_SUCCESS},
        {1, RFID_API_UNKNOWN_ERROR},
        {99, RFID_API_UNKNOWN_ERROR},
        {100, RFID_API_PARAM_ERROR},
        {104, RFID_API_PARAM_ERROR},
        {105, RFID_API_PARAM_OUT_OF_RANGE},
        {106, RFID_API_PARAM_OUT_OF_RANGE},
        {107, RFID_API_PARAM_ERROR},
        {108, RFID_API_PARAM_ERROR},
        {109, RFID_API_FEATURE_NOT_SUPPORTED},
        {111, RFID_API_FEATURE_NOT_SUPPORTED},
        {112, RFID_API_UNKNOWN_ERROR},
        {200, RFID_API_PARAM_ERROR},
        {204, RFID_API_PARAM_ERROR},
        {205, RFID_API_PARAM_OUT_OF_RANGE},
        {207, RFID_API_PARAM_ERROR},
        {208, RFID_API_PARAM_ERROR},
        {209, RFID_API_FEATURE_NOT_SUPPORTED},
        {210, RFID_API_UNKNOWN_ERROR},
        {300, RFID_API_PARAM_ERROR},
        {301, RFID_API_PARAM_OUT_OF_RANGE},
        {302, RFID_API_UNKNOWN_ERROR},
        {401, RFID_API_UNKNOWN_ERROR},
    };
    CLlrpFW &session = Session();
    for (auto [code, expected] : cases) {
        Message response(Msg::SET_READER_CONFIG_RESPONSE, 1);
        response.Add(Param::LLRPStatus)
            .Set(Field::StatusCode, static_cast<StatusCode>(code))
            .SetText(Field::ErrorDescription, "code " + std::to_string(code));
        EXPECT_EQ(session.core().checkLLRPStatus(SessionCore::StatusOf(response), "CLlrpFW::setRFMode"),
                  expected)
            << code;
        if (code != 0) {
            EXPECT_EQ(CountLines("ERR", "code " + std::to_string(code)), 1u) << code;
        }
    }
    const TraceFile trace = Trace();
    EXPECT_TRUE(std::all_of(trace.lines.begin(), trace.lines.end(), [](const TraceLine &l) {
        return l.tag != "ERR" || l.function == "CLlrpFW::setRFMode";
    }));

    EXPECT_EQ(session.core().checkLLRPStatus(nullptr, "CLlrpFW::getGPIState"), RFID_API_PARAM_ERROR);
    EXPECT_EQ(LastStatus(), RFID_API_UNKNOWN_ERROR);
    EXPECT_EQ(CountLines("ERR", "CLlrpFW::getGPIState failed, no LLRP Status"), 1u);
}

} // namespace
} // namespace rfidlink::llrp::testing
