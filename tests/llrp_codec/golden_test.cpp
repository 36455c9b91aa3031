// The golden frames: bytes worked out by hand. Each message is built through
// the object model as the session (or the emulator) would build it and must
// encode to exactly those bytes; decoding the bytes must give back the fields
// the session reads.
#include "support/llrp_samples.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

namespace rfidlink::llrp {
namespace {

// Looks a frame up by its short name, so "add_rospec" finds "golden.add_rospec". The map is built
// once, on the first call, and lives until the program ends, which keeps the returned reference
// valid. An unknown name makes at() throw, which fails the test instead of comparing against an
// empty frame.
const std::vector<uint8_t> &Golden(const std::string &name)
{
    static const auto frames = [] {
        std::map<std::string, std::vector<uint8_t>> byName;
        for (auto &frame : testing::GoldenFrames())
            byName[frame.name] = frame.bytes;
        return byName;
    }();
    return frames.at("golden." + name);
}

// Encodes the message and compares the result with the golden bytes; on a mismatch the tree is
// printed as text. ASSERT_TRUE returns only from this helper, so after a failed encode the calling
// test still goes on to its decoding half.
void ExpectEncodesTo(const Message &message, const std::string &golden)
{
    std::vector<uint8_t> bytes;
    ErrorDetails error = Encode(message, bytes);
    ASSERT_TRUE(error.ok()) << error.text;
    EXPECT_EQ(bytes, Golden(golden)) << ToText(message);
}

// Decodes the golden bytes themselves, not what the encoder just produced, so an error made the
// same way in both directions can't hide. A function that returns a value can't use ASSERT_, so a
// failed decode is recorded and the message is returned anyway.
Message Decoded(const std::string &golden)
{
    Message message;
    ErrorDetails error = Decode(Golden(golden), message);
    EXPECT_TRUE(error.ok()) << error.text;
    return message;
}

TEST(Golden, AddROSpecWithInventoryFilterAndSingulation)
{
    Message msg(Msg::ADD_ROSPEC, 101);
    Element &spec = msg.Add(Param::ROSpec);
    // Set returns the element it was called on, which allows the chains; Add returns the new
    // child, so whatever follows an Add in a chain applies to that child.
    spec.Set(Field::ROSpecID, 1u).Set(Field::Priority, 0).Set(Field::CurrentState, ROSpecState::Disabled);
    Element &boundary = spec.Add(Param::ROBoundarySpec);
    boundary.Add(Param::ROSpecStartTrigger).Set(Field::ROSpecStartTriggerType, ROSpecStartTriggerType::Null);
    boundary.Add(Param::ROSpecStopTrigger)
        .Set(Field::ROSpecStopTriggerType, ROSpecStopTriggerType::Null)
        .Set(Field::DurationTriggerValue, 0u);
    Element &ai = spec.Add(Param::AISpec);
    const std::array<uint16_t, 2> antennas{1, 2};
    ai.SetU16s(Field::AntennaIDs, antennas);
    ai.Add(Param::AISpecStopTrigger).Set(Field::AISpecStopTriggerType, AISpecStopTriggerType::Null);
    Element &inventory = ai.Add(Param::InventoryParameterSpec);
    inventory.Set(Field::InventoryParameterSpecID, 1)
        .Set(Field::ProtocolID, AirProtocols::EPCGlobalClass1Gen2);
    // The reference names the AntennaConfiguration, not the inventory spec, because Add moved the
    // chain down to the child and Set stayed there.
    Element &antenna = inventory.Add(Param::AntennaConfiguration).Set(Field::AntennaID, 1);
    Element &command = antenna.Add(Param::C1G2InventoryCommand).Set(Field::TagInventoryStateAware, false);
    Element &filter = command.Add(Param::C1G2Filter).Set(Field::T, C1G2TruncateAction::Do_Not_Truncate);
    const std::array<uint8_t, 2> mask{0x30, 0x08};
    // In Gen2 tag memory, bank 1 starts with 32 bits of CRC and protocol control, so Pointer 0x20
    // puts the mask on the first bit of the EPC. The mask length is given in bits: two bytes, 16
    // bits.
    filter.Add(Param::C1G2TagInventoryMask)
        .Set(Field::MB, 1)
        .Set(Field::Pointer, 0x20)
        .SetBits(Field::TagMask, mask, 16);
    filter.Add(Param::C1G2TagInventoryStateUnawareFilterAction)
        .Set(Field::Action, C1G2StateUnawareAction::Select_Unselect);
    command.Add(Param::C1G2RFControl).Set(Field::ModeIndex, 0).Set(Field::Tari, 0);
    command.Add(Param::C1G2SingulationControl).Set(Field::Session, 1).Set(Field::TagPopulation, 32);
    Element &report = spec.Add(Param::ROReportSpec);
    // With N at 1 a report falls due after each tag instead of being held until the ROSpec ends.
    report.Set(Field::ROReportTrigger, ROReportTriggerType::Upon_N_Tags_Or_End_Of_ROSpec).Set(Field::N, 1);
    Element &content = report.Add(Param::TagReportContentSelector);
    // Just the wanted flags are set. Any other field of the selector is encoded with its unset
    // value, which the byte comparison pins down as well.
    for (Field enable : {Field::EnableAntennaID, Field::EnableChannelIndex, Field::EnablePeakRSSI,
                         Field::EnableFirstSeenTimestamp, Field::EnableLastSeenTimestamp,
                         Field::EnableTagSeenCount, Field::EnableAccessSpecID})
        content.Set(enable, true);
    ExpectEncodesTo(msg, "add_rospec");

    Message back = Decoded("add_rospec");
    ASSERT_TRUE(back.Is(Msg::ADD_ROSPEC));
    EXPECT_EQ(back.Id(), 101u);
    const Element *decodedAi = back.Child(Param::ROSpec)->Child(Param::AISpec);
    ASSERT_NE(decodedAi, nullptr);
    // The list is copied into a vector so that it can be compared with a literal one; the
    // parentheses around the literal keep the macro from splitting it at the comma.
    EXPECT_EQ(std::vector<uint16_t>(decodedAi->U16s(Field::AntennaIDs).begin(),
                                    decodedAi->U16s(Field::AntennaIDs).end()),
              (std::vector<uint16_t>{1, 2}));
    const Element *decodedMask = decodedAi->Child(Param::InventoryParameterSpec)
                                     ->Child(Param::AntennaConfiguration)
                                     ->Child(Param::C1G2InventoryCommand)
                                     ->Child(Param::C1G2Filter)
                                     ->Child(Param::C1G2TagInventoryMask);
    ASSERT_NE(decodedMask, nullptr);
    // The bit count is checked on its own because the mask's bytes alone would not tell 16 bits
    // from, say, 12 padded to two bytes.
    EXPECT_EQ(decodedMask->BitCount(Field::TagMask), 16u);
    EXPECT_EQ(decodedMask->Get<uint16_t>(Field::Pointer), 0x20);
}

TEST(Golden, AddAccessSpecWithReadWriteLockAndKill)
{
    Message msg(Msg::ADD_ACCESSSPEC, 102);
    Element &spec = msg.Add(Param::AccessSpec);
    // AntennaID 0 makes the spec apply to all antennas, and ROSpecID 1 is the id that the
    // ADD_ROSPEC test gives its ROSpec.
    spec.Set(Field::AccessSpecID, 23u)
        .Set(Field::AntennaID, 0)
        .Set(Field::ProtocolID, AirProtocols::EPCGlobalClass1Gen2)
        .Set(Field::CurrentState, AccessSpecState::Disabled)
        .Set(Field::ROSpecID, 1u);
    spec.Add(Param::AccessSpecStopTrigger)
        .Set(Field::AccessSpecStopTrigger, AccessSpecStopTriggerType::Operation_Count)
        .Set(Field::OperationCountValue, 1);
    Element &command = spec.Add(Param::AccessCommand);
    const std::array<uint8_t, 2> mask{0xFF, 0xFF}, data{0x30, 0x08};
    // Everything after the second Add lands on the C1G2TargetTag. The mask 0xFFFF makes all 16
    // bits count, so with Match true the pattern picks tags whose EPC begins with 0x3008, as the
    // first tag in the report test does.
    command.Add(Param::C1G2TagSpec)
        .Add(Param::C1G2TargetTag)
        .Set(Field::MB, 1)
        .Set(Field::Match, true)
        .Set(Field::Pointer, 0x20)
        .SetBits(Field::TagMask, mask, 16)
        .SetBits(Field::TagData, data, 16);
    // The OpSpecIDs 1 to 4 given to the read, write, lock and kill are the ids under which the
    // results come back in the report test.
    command.Add(Param::C1G2Read).Set(Field::OpSpecID, 1).Set(Field::MB, 3).Set(Field::WordCount, 2);
    const std::array<uint16_t, 2> words{0xABCD, 0x1234};
    // The words are given as 16-bit values and travel high byte first, so 0xABCD becomes the bytes
    // AB CD whatever the host's byte order.
    command.Add(Param::C1G2Write)
        .Set(Field::OpSpecID, 2)
        .Set(Field::AccessPassword, 0x12345678u)
        .Set(Field::MB, 3)
        .SetU16s(Field::WriteData, words);
    // OpSpecID and AccessPassword must be set before the payload is added: from that Add on, the
    // chain sets fields of the C1G2LockPayload and no longer of the lock.
    command.Add(Param::C1G2Lock)
        .Set(Field::OpSpecID, 3)
        .Set(Field::AccessPassword, 0x12345678u)
        .Add(Param::C1G2LockPayload)
        .Set(Field::Privilege, C1G2LockPrivilege::Read_Write)
        .Set(Field::DataField, C1G2LockDataField::User_Memory);
    command.Add(Param::C1G2Kill).Set(Field::OpSpecID, 4).Set(Field::KillPassword, 0xCAFEBABEu);
    spec.Add(Param::AccessReportSpec)
        .Set(Field::AccessReportTrigger, AccessReportTriggerType::End_Of_AccessSpec);
    ExpectEncodesTo(msg, "add_accessspec");

    Message back = Decoded("add_accessspec");
    const Element *decodedCommand = back.Child(Param::AccessSpec)->Child(Param::AccessCommand);
    ASSERT_NE(decodedCommand, nullptr);
    // Five children: the tag spec and the four operations.
    EXPECT_EQ(decodedCommand->ChildCount(), 5u);
    // The password has its top bit set, so a decoder that treated the field as signed or narrower
    // than 32 bits would show up here.
    EXPECT_EQ(decodedCommand->Child(Param::C1G2Kill)->Get<uint32_t>(Field::KillPassword), 0xCAFEBABEu);
    EXPECT_EQ(decodedCommand->Child(Param::C1G2Lock)
                  ->Child(Param::C1G2LockPayload)
                  ->Get<C1G2LockDataField>(Field::DataField),
              C1G2LockDataField::User_Memory);
}

TEST(Golden, ROAccessReportWithTvItemsEpcDataAndOpSpecResults)
{
    const std::array<uint8_t, 12> epc{0x30, 0x08, 0x33, 0xB2, 0xDD, 0xD9, 0x01, 0x40, 0x00, 0x00, 0x00, 0x01};
    const std::array<uint8_t, 8> epc64{0xE2, 0x80, 0x11, 0x60, 0x60, 0x00, 0x02, 0x04};
    Message msg(Msg::RO_ACCESS_REPORT, 103);
    Element &first = msg.Add(Param::TagReportData);
    // A 96-bit EPC has a parameter of its own with a fixed size, so plain bytes are enough. The
    // second tag's 64-bit EPC goes into EPCData, which carries a bit count.
    first.Add(Param::EPC_96).SetBytes(Field::EPC, epc);
    first.Add(Param::AntennaID).Set(Field::AntennaID, 1);
    // The value is signed: -55 travels as the byte 0xC9 (256 - 55 = 201) and must be read back
    // through int8_t to become -55 again.
    first.Add(Param::PeakRSSI).Set(Field::PeakRSSI, int8_t{-55});
    first.Add(Param::ChannelIndex).Set(Field::ChannelIndex, 5);
    first.Add(Param::FirstSeenTimestampUTC).Set(Field::Microseconds, uint64_t{0x00060A2B3C4D5E6F});
    // Differs from the first timestamp by 0x191, or 401 microseconds, so mixing up the two
    // parameters would change the bytes.
    first.Add(Param::LastSeenTimestampUTC).Set(Field::Microseconds, uint64_t{0x00060A2B3C4D6000});
    first.Add(Param::TagSeenCount).Set(Field::TagCount, 3);
    first.Add(Param::AccessSpecID).Set(Field::AccessSpecID, 23u);
    const std::array<uint16_t, 2> read{0x1111, 0x2222};
    first.Add(Param::C1G2ReadOpSpecResult)
        .Set(Field::Result, C1G2ReadResultType::Success)
        .Set(Field::OpSpecID, 1)
        .SetU16s(Field::ReadData, read);
    Element &second = msg.Add(Param::TagReportData);
    second.Add(Param::EPCData).SetBits(Field::EPC, epc64, 64);
    second.Add(Param::AntennaID).Set(Field::AntennaID, 2);
    second.Add(Param::AccessSpecID).Set(Field::AccessSpecID, 23u);
    // Unlike the read result above, the write, lock and kill results don't set Result, so the
    // golden bytes also fix what an unset enumeration is encoded as.
    second.Add(Param::C1G2WriteOpSpecResult).Set(Field::OpSpecID, 2).Set(Field::NumWordsWritten, 2);
    second.Add(Param::C1G2LockOpSpecResult).Set(Field::OpSpecID, 3);
    second.Add(Param::C1G2KillOpSpecResult).Set(Field::OpSpecID, 4);
    ExpectEncodesTo(msg, "ro_access_report");

    // Read back as the report processing does.
    Message back = Decoded("ro_access_report");
    std::vector<const Element *> tags;
    // Pointers are collected so that the tags can be reached by index; they point into the decoded
    // message, so `back` has to outlive them.
    for (const Element &tag : back.Children(Param::TagReportData))
        tags.push_back(&tag);
    ASSERT_EQ(tags.size(), 2u);
    const Element *epc96 = tags[0]->Child(Param::EPC_96);
    ASSERT_NE(epc96, nullptr);
    // Compares as many bytes as `epc` holds, 12, which the fixed 96-bit field supplies.
    EXPECT_TRUE(std::equal(epc.begin(), epc.end(), epc96->Bytes(Field::EPC).begin()));
    EXPECT_EQ(tags[0]->Child(Param::PeakRSSI)->Get<int8_t>(Field::PeakRSSI), -55);
    EXPECT_EQ(tags[0]->Child(Param::ChannelIndex)->Get<uint16_t>(Field::ChannelIndex), 5);
    EXPECT_EQ(tags[0]->Child(Param::LastSeenTimestampUTC)->Get<uint64_t>(Field::Microseconds),
              0x00060A2B3C4D6000u);
    EXPECT_EQ(tags[0]->Child(Param::TagSeenCount)->Get<uint16_t>(Field::TagCount), 3);
    EXPECT_EQ(tags[0]->Child(Param::C1G2ReadOpSpecResult)->U16s(Field::ReadData)[1], 0x2222);
    // The 64-bit tag must not turn up as EPC_96: Child answers with a null pointer for a parameter
    // that isn't there, which is also why the tests check such pointers before reading fields.
    EXPECT_EQ(tags[1]->Child(Param::EPC_96), nullptr);
    EXPECT_EQ(tags[1]->Child(Param::EPCData)->BitCount(Field::EPC), 64u);
    EXPECT_EQ(tags[1]->Child(Param::C1G2WriteOpSpecResult)->Get<uint16_t>(Field::NumWordsWritten), 2);
}

TEST(Golden, ReaderEventNotificationWithConnectionAttempt)
{
    Message msg(Msg::READER_EVENT_NOTIFICATION, 0);
    Element &data = msg.Add(Param::ReaderEventNotificationData);
    // The timestamp has to come before the event; the malformed case "WrongOrder" swaps these two
    // and is refused.
    data.Add(Param::UTCTimestamp).Set(Field::Microseconds, uint64_t{0x0005F1A2B3C4D5E6});
    data.Add(Param::ConnectionAttemptEvent).Set(Field::Status, ConnectionAttemptStatusType::Success);
    ExpectEncodesTo(msg, "reader_event_connection_attempt");

    Message back = Decoded("reader_event_connection_attempt");
    const Element *event =
        back.Child(Param::ReaderEventNotificationData)->Child(Param::ConnectionAttemptEvent);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->Get<ConnectionAttemptStatusType>(Field::Status), ConnectionAttemptStatusType::Success);
}

TEST(Golden, GetReaderCapabilitiesResponseWithGen2Capabilities)
{
    Message msg(Msg::GET_READER_CAPABILITIES_RESPONSE, 104);
    msg.Add(Param::LLRPStatus).Set(Field::StatusCode, StatusCode::M_Success);
    Element &regulatory = msg.Add(Param::RegulatoryCapabilities)
                              .Set(Field::CountryCode, 840)
                              .Set(Field::CommunicationsStandard, CommunicationsStandard::US_FCC_Part_15);
    Element &band = regulatory.Add(Param::UHFBandCapabilities);
    // Power is counted in hundredths of a dBm, so 3000 stands for 30 dBm; the field is signed,
    // hence int16_t.
    band.Add(Param::TransmitPowerLevelTableEntry)
        .Set(Field::Index, 1)
        .Set(Field::TransmitPowerValue, int16_t{3000});
    const std::array<uint32_t, 1> frequencies{915250};
    // Hopping belongs to FrequencyInformation and so is set before the Add. Being false, it goes
    // with a fixed frequency table, whose entries are in kHz: 915250 is 915.25 MHz.
    band.Add(Param::FrequencyInformation)
        .Set(Field::Hopping, false)
        .Add(Param::FixedFrequencyTable)
        .SetU32s(Field::Frequency, frequencies);
    // All the fields land on the table entry, the last element added. Tari is in nanoseconds, and
    // equal minimum and maximum values mean that the mode offers just 6.25 microseconds.
    band.Add(Param::C1G2UHFRFModeTable)
        .Add(Param::C1G2UHFRFModeTableEntry)
        .Set(Field::ModeIdentifier, 0u)
        .Set(Field::DRValue, C1G2DRValue::DRV_64_3)
        .Set(Field::MValue, C1G2MValue::MV_2)
        .Set(Field::ForwardLinkModulation, C1G2ForwardLinkModulation::DSB_ASK)
        .Set(Field::SpectralMaskIndicator, C1G2SpectralMaskIndicator::MI)
        .Set(Field::BDRValue, 640000u)
        .Set(Field::PIEValue, 1500u)
        .Set(Field::MinTariValue, 6250u)
        .Set(Field::MaxTariValue, 6250u);
    msg.Add(Param::C1G2LLRPCapabilities)
        .Set(Field::CanSupportBlockErase, true)
        .Set(Field::CanSupportBlockWrite, true)
        .Set(Field::MaxNumSelectFiltersPerQuery, 2);
    ExpectEncodesTo(msg, "get_reader_capabilities_response");

    Message back = Decoded("get_reader_capabilities_response");
    const Element *status = back.Child(Param::LLRPStatus);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->Get<StatusCode>(Field::StatusCode), StatusCode::M_Success);
    EXPECT_EQ(status->Text(Field::ErrorDescription), "");
    const Element *gen2 = back.Child(Param::C1G2LLRPCapabilities);
    ASSERT_NE(gen2, nullptr);
    EXPECT_TRUE(gen2->Get<bool>(Field::CanSupportBlockWrite));
    EXPECT_EQ(gen2->Get<uint16_t>(Field::MaxNumSelectFiltersPerQuery), 2);
    const Element *mode = back.Child(Param::RegulatoryCapabilities)
                              ->Child(Param::UHFBandCapabilities)
                              ->Child(Param::C1G2UHFRFModeTable)
                              ->Child(Param::C1G2UHFRFModeTableEntry);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->Get<uint32_t>(Field::BDRValue), 640000u);
    EXPECT_EQ(mode->Get<C1G2SpectralMaskIndicator>(Field::SpectralMaskIndicator),
              C1G2SpectralMaskIndicator::MI);
}

} // namespace
} // namespace rfidlink::llrp
