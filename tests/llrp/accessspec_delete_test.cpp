// Deleting one AccessSpec: the configuration state value follows each
// deletion, a refusal keeps the reader's status, and a device error of the
// reader is a failed deletion.
#include "llrp/fake_reader.h"
#include "llrp/session_fixture.h"

#include <optional>

namespace rfidlink::llrp::testing {
namespace {

// The AccessSpec ID the reader answers with a device error.
constexpr uint32_t kBrokenId = 43;

class AccessSpecDeleteTest : public SessionTest {
protected:
    FakeReader m_reader;
};

TEST_F(AccessSpecDeleteTest, ADeletionCountsInTheStateValueAndADeviceErrorIsAFailure)
{
    m_reader.SetInterceptor([](const Message &request) -> std::optional<std::vector<Message>> {
        if (!request.Is(Msg::DELETE_ACCESSSPEC) || request.Get<uint32_t>(Field::AccessSpecID) != kBrokenId)
            return std::nullopt;
        Message answer(Msg::DELETE_ACCESSSPEC_RESPONSE, request.Id());
        answer.Add(Param::LLRPStatus).Set(Field::StatusCode, StatusCode::R_DeviceError);
        std::vector<Message> answers;
        answers.push_back(std::move(answer));
        return answers;
    });
    CLlrpFW &session = Session();
    ASSERT_EQ(session.openConnection("127.0.0.1", m_reader.Port()), RFID_API_SUCCESS);
    struct Case {
        const char *name;
        uint32_t id;
        RFID_STATUS status;
        std::size_t deletedLines;
        std::size_t failedLines;
    };
    const Case cases[] = {
        {"every AccessSpec", 0, RFID_API_SUCCESS, 1, 0},
        // The reader's A_Invalid is the caller's parameter error.
        {"one the reader lacks", 42, RFID_API_PARAM_ERROR, 1, 0},
        {"a device error", kBrokenId, RFID_API_UNKNOWN_ERROR, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t before = session.core().configStateValue();
        EXPECT_EQ(session.accessSpecs().deleteAccessSpec(c.id), c.status);
        EXPECT_EQ(session.core().configStateValue(), before + (c.status == RFID_API_SUCCESS ? 1u : 0u));
        EXPECT_EQ(CountLines("INF", "accessSpec deleted: "), c.deletedLines);
        EXPECT_EQ(CountLines("ERR", "Failed to Delete all Access Specs"), c.failedLines);
    }
}

} // namespace
} // namespace rfidlink::llrp::testing
