// How deeply parameters may nest: the decoder and the encoder refuse the same
// trees, the text dump and the deep copies stop at the bound, and none of them
// needs more than a small stack however deep a hostile frame or a hand-built
// tree goes.
#include "llrp/codec/codec.h"
#include "llrp/wire/frame.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace rfidlink::llrp {
namespace {

constexpr uint16_t kLLRPStatusType = 287;
constexpr uint16_t kFieldErrorType = 288;
constexpr uint16_t kParameterErrorType = 289;
constexpr std::size_t kTlvHeader = 4;

void PutU16(std::vector<uint8_t> &out, std::size_t at, uint16_t value)
{
    out[at] = static_cast<uint8_t>(value >> 8);
    out[at + 1] = static_cast<uint8_t>(value);
}

// Puts a TLV parameter with `fields` around `inner`.
std::vector<uint8_t> Wrap(uint16_t type, std::vector<uint8_t> fields, const std::vector<uint8_t> &inner)
{
    // Sized once and filled in place: optimised builds misjudge growing inserts here.
    std::vector<uint8_t> out(kTlvHeader + fields.size() + inner.size());
    std::copy(fields.begin(), fields.end(), out.begin() + kTlvHeader);
    std::copy(inner.begin(), inner.end(),
              out.begin() + static_cast<std::ptrdiff_t>(kTlvHeader + fields.size()));
    PutU16(out, 0, type);
    PutU16(out, 2, static_cast<uint16_t>(out.size()));
    return out;
}

// An ERROR_MESSAGE whose LLRPStatus (level 1) holds a chain of ParameterErrors
// down to `levels`; with `fieldErrorLast` the deepest level is a FieldError.
std::vector<uint8_t> ChainFrame(std::size_t levels, bool fieldErrorLast = false)
{
    std::vector<uint8_t> inner;
    std::size_t parameterErrors = levels - 1;
    if (fieldErrorLast) {
        inner = Wrap(kFieldErrorType, {0, 1, 0, 0}, {});
        --parameterErrors;
    }
    for (std::size_t i = 0; i < parameterErrors; ++i)
        inner = Wrap(kParameterErrorType, {0x01, 0x21, 0, 0}, inner);
    const std::vector<uint8_t> status = Wrap(kLLRPStatusType, {0, 0, 0, 0}, inner);
    std::vector<uint8_t> frame(kFrameHeaderBytes + status.size());
    std::copy(status.begin(), status.end(), frame.begin() + kFrameHeaderBytes);
    WriteFrameHeader(frame.data(), static_cast<uint16_t>(Msg::ERROR_MESSAGE),
                     static_cast<uint32_t>(frame.size()), 7);
    return frame;
}

// The same tree as ChainFrame, built with the model.
Message ChainMessage(std::size_t levels, bool fieldErrorLast = false)
{
    Message message(Msg::ERROR_MESSAGE, 7);
    Element *at = &message.Add(Param::LLRPStatus);
    for (std::size_t level = 2; level <= levels; ++level) {
        if (fieldErrorLast && level == levels) {
            at->Add(Param::FieldError).Set(Field::FieldNum, uint16_t{1});
            break;
        }
        at = &at->Add(Param::ParameterError).Set(Field::ParameterType, kParameterErrorType);
    }
    return message;
}

// Levels of parameters below the message.
std::size_t Depth(const Element &element)
{
    std::size_t depth = 0;
    for (const Element *at = element.FirstChild(); at; at = at->FirstChild())
        ++depth;
    return depth;
}

std::vector<ErrorDetails> g_misuses;

class Nesting : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_misuses.clear();
        previous_ = SetMisuseHandler([](const ErrorDetails &error) { g_misuses.push_back(error); });
    }
    void TearDown() override { SetMisuseHandler(previous_); }

    MisuseHandler previous_ = nullptr;
};

TEST_F(Nesting, DecoderAndEncoderRefuseTheSameTreesAndNameTheTypeBeyondTheBound)
{
    static_assert(kMaxNestingDepth == 32);
    const struct {
        const char *name;
        std::size_t levels;
        bool fieldErrorLast;
        ResultCode code;
        const char *type;
    } cases[] = {
        {"at the bound", kMaxNestingDepth, false, ResultCode::Ok, ""},
        {"at the bound, ending in a field-only parameter", kMaxNestingDepth, true, ResultCode::Ok, ""},
        {"one level beyond", kMaxNestingDepth + 1, false, ResultCode::NestingTooDeep, "ParameterError"},
        {"a field-only parameter beyond", kMaxNestingDepth + 1, true, ResultCode::NestingTooDeep,
         "FieldError"},
        {"far beyond", 200, false, ResultCode::NestingTooDeep, "ParameterError"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = ChainFrame(c.levels, c.fieldErrorLast);
        Message decoded;
        const ErrorDetails decodeError = Decode(bytes, decoded);
        EXPECT_EQ(decodeError.code, c.code) << decodeError.text;
        EXPECT_EQ(decodeError.typeName, c.type) << decodeError.text;

        std::vector<uint8_t> encoded;
        const ErrorDetails encodeError = Encode(ChainMessage(c.levels, c.fieldErrorLast), encoded);
        EXPECT_EQ(encodeError.code, c.code) << encodeError.text;
        EXPECT_EQ(encodeError.typeName, c.type) << encodeError.text;

        if (c.code == ResultCode::Ok) {
            EXPECT_EQ(Depth(decoded), c.levels);
            EXPECT_EQ(encoded, bytes);
        } else {
            // The decoder names where the parameter beyond the bound starts:
            // the header, the LLRPStatus and the ParameterErrors before it.
            EXPECT_EQ(decodeError.offset, kFrameHeaderBytes + 8 + 8 * (kMaxNestingDepth - 1))
                << decodeError.text;
            EXPECT_NE(decodeError.text.find(std::to_string(kMaxNestingDepth)), std::string::npos)
                << decodeError.text;
            EXPECT_TRUE(decoded.Empty());
            EXPECT_TRUE(encoded.empty());
        }
    }
    EXPECT_TRUE(g_misuses.empty());
}

TEST_F(Nesting, TextDumpShowsTheLevelsDownToTheBoundAndSaysWhatItLeftOut)
{
    auto typeLines = [](const std::string &text) {
        std::size_t count = 0;
        for (const char *name : {"  LLRPStatus\n", "  ParameterError\n"})
            for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1))
                ++count;
        return count;
    };
    const std::string atBound = ToText(ChainMessage(kMaxNestingDepth));
    EXPECT_EQ(typeLines(atBound), kMaxNestingDepth);
    EXPECT_EQ(atBound.find("not shown"), std::string::npos);

    const std::string beyond = ToText(ChainMessage(kMaxNestingDepth + 8));
    EXPECT_EQ(typeLines(beyond), kMaxNestingDepth);
    // One line for the part left out, at the indentation of the first level
    // that is not shown, and it is the last line.
    const std::string marker = std::string(2 * (kMaxNestingDepth + 1), ' ') + "ParameterError";
    const std::size_t at = beyond.rfind('\n', beyond.size() - 2);
    ASSERT_NE(at, std::string::npos);
    const std::string last = beyond.substr(at + 1);
    EXPECT_EQ(last.rfind(marker, 0), 0u) << last;
    EXPECT_NE(last.find("not shown"), std::string::npos) << last;
    EXPECT_TRUE(g_misuses.empty());
}

TEST_F(Nesting, DeepCopiesStopAtTheBoundAndReportTheMisuse)
{
    const Message atBound = ChainMessage(kMaxNestingDepth);
    const Message beyond = ChainMessage(kMaxNestingDepth + 5);
    const struct {
        const char *name;
        Message (*copy)(const Message &source);
    } cases[] = {
        {"Clone", [](const Message &source) { return source.Clone(); }},
        {"AddCopy",
         [](const Message &source) {
             Message copy(Msg::ERROR_MESSAGE, 7);
             copy.AddCopy(*source.FirstChild());
             return copy;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        g_misuses.clear();
        const Message whole = c.copy(atBound);
        EXPECT_TRUE(g_misuses.empty());
        std::vector<uint8_t> original, copied;
        ASSERT_TRUE(Encode(atBound, original).ok());
        ASSERT_TRUE(Encode(whole, copied).ok());
        EXPECT_EQ(copied, original);

        const Message cut = c.copy(beyond);
        EXPECT_EQ(Depth(cut), kMaxNestingDepth);
        ASSERT_EQ(g_misuses.size(), 1u);
        EXPECT_EQ(g_misuses[0].typeName, "ParameterError") << g_misuses[0].text;
    }
}

// Runs `work` on a thread with a stack of `bytes`, far below the usual 8 MB,
// as a reader's receive thread in an application might have.
template <class Work> void OnSmallStack(std::size_t bytes, Work &work)
{
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, bytes), 0);
    pthread_t thread;
    auto run = [](void *arg) -> void * {
        (*static_cast<Work *>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, run, &work), 0);
    pthread_attr_destroy(&attr);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

TEST_F(Nesting, NoWalkOfADeepTreeOutgrowsASmallStack)
{
    // The deepest chain that 16-bit parameter lengths allow: the LLRPStatus
    // holds 8190 ParameterErrors of 8 bytes.
    constexpr std::size_t kDeepestFrame = 1 + (0xFFFF - 8) / 8;
    const std::vector<uint8_t> frame = ChainFrame(kDeepestFrame);
    ASSERT_LE(frame.size() - kFrameHeaderBytes, 0xFFFFu);
    // By hand a tree can go deeper than any frame.
    constexpr std::size_t kHandBuilt = 10000;
    const Message tree = ChainMessage(kHandBuilt);

    struct {
        ErrorDetails decoded, encoded;
        std::size_t textLines = 0;
        std::size_t cloneDepth = 0;
    } seen;
    auto work = [&] {
        Message message;
        seen.decoded = Decode(frame, message);
        std::vector<uint8_t> bytes;
        seen.encoded = Encode(tree, bytes);
        const std::string text = ToText(tree);
        seen.textLines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        seen.cloneDepth = Depth(tree.Clone());
    };
    OnSmallStack(256 * 1024, work);
    EXPECT_EQ(seen.decoded.code, ResultCode::NestingTooDeep) << seen.decoded.text;
    EXPECT_EQ(seen.encoded.code, ResultCode::NestingTooDeep) << seen.encoded.text;
    EXPECT_LT(seen.textLines, 4 * kMaxNestingDepth);
    EXPECT_EQ(seen.cloneDepth, kMaxNestingDepth);
}

} // namespace
} // namespace rfidlink::llrp
