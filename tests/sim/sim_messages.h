// Requests the emulator tests send, built with the codec's model.
#pragma once

#include <cstdint>
#include <vector>

#include "llrp/codec/codec.h"

namespace rfidlink::sim::testing {

using namespace rfidlink::llrp;

// The defaults describe a spec that runs on all antennas, since 0 stands for all of them in LLRP.
// It has no start or stop trigger of its own, so a client starts it, and it reports at the end
// because n is 0. A test sets only the fields it is about.
struct RoSpecShape {
    uint32_t id = 1;
    ROSpecStartTriggerType start = ROSpecStartTriggerType::Null;
    uint32_t periodMs = 0;
    ROSpecStopTriggerType stop = ROSpecStopTriggerType::Null;
    uint32_t durationMs = 0;
    AISpecStopTriggerType aiStop = AISpecStopTriggerType::Null;
    uint32_t aiDurationMs = 0;
    // The observation fields matter only when aiStop is Tag_Observation; otherwise AddRoSpec
    // leaves them out.
    TagObservationTriggerType observation = TagObservationTriggerType::Upon_Seeing_N_Tags_Or_Timeout;
    uint16_t observationN = 0;
    uint32_t observationTimeoutMs = 0;
    uint16_t gpiPort = 0; // GPI start trigger / GPI stop with time-out when set
    std::vector<uint16_t> antennas = {0};
    ROReportTriggerType reportTrigger = ROReportTriggerType::Upon_N_Tags_Or_End_Of_ROSpec;
    uint16_t n = 0;
};

// Used for start and stop triggers alike: event true waits for the input to go high, false for it
// to go low.
inline void AddGpi(Element &parent, uint16_t port, bool event, uint32_t timeout)
{
    parent.Add(Param::GPITriggerValue)
        .Set(Field::GPIPortNum, port)
        .Set(Field::GPIEvent, event)
        .Set(Field::Timeout, timeout);
}

inline Message AddRoSpec(const RoSpecShape &shape)
{
    Message message(Msg::ADD_ROSPEC);
    Element &spec = message.Add(Param::ROSpec);
    // LLRP has a spec added in the disabled state, so a test must enable it with SpecCommand
    // before it can run.
    spec.Set(Field::ROSpecID, shape.id)
        .Set(Field::Priority, uint8_t{0})
        .Set(Field::CurrentState, ROSpecState::Disabled);
    Element &boundary = spec.Add(Param::ROBoundarySpec);
    Element &start = boundary.Add(Param::ROSpecStartTrigger);
    start.Set(Field::ROSpecStartTriggerType, shape.start);
    // The value parameter goes in only with the trigger type that needs it, here and for the
    // triggers below; the other types are sent without one.
    if (shape.start == ROSpecStartTriggerType::Periodic)
        start.Add(Param::PeriodicTriggerValue)
            .Set(Field::Offset, uint32_t{0})
            .Set(Field::Period, shape.periodMs);
    // The same port serves start and stop: going high starts the spec and going low ends it. The
    // start has no time-out.
    if (shape.start == ROSpecStartTriggerType::GPI)
        AddGpi(start, shape.gpiPort, true, 0);
    Element &stop = boundary.Add(Param::ROSpecStopTrigger);
    stop.Set(Field::ROSpecStopTriggerType, shape.stop).Set(Field::DurationTriggerValue, shape.durationMs);
    // durationMs goes out twice for this type, as the trigger's duration and as the time-out of
    // the GPI wait.
    if (shape.stop == ROSpecStopTriggerType::GPI_With_Timeout)
        AddGpi(stop, shape.gpiPort, false, shape.durationMs);
    Element &ai = spec.Add(Param::AISpec);
    ai.SetU16s(Field::AntennaIDs, shape.antennas);
    Element &aiStop = ai.Add(Param::AISpecStopTrigger);
    aiStop.Set(Field::AISpecStopTriggerType, shape.aiStop).Set(Field::DurationTrigger, shape.aiDurationMs);
    if (shape.aiStop == AISpecStopTriggerType::GPI_With_Timeout)
        AddGpi(aiStop, shape.gpiPort, false, shape.aiDurationMs);
    // observationN fills both the tag count and the attempt count, and the observation type
    // decides which of them applies.
    if (shape.aiStop == AISpecStopTriggerType::Tag_Observation)
        aiStop.Add(Param::TagObservationTrigger)
            .Set(Field::TriggerType, shape.observation)
            .Set(Field::NumberOfTags, shape.observationN)
            .Set(Field::NumberOfAttempts, shape.observationN)
            .Set(Field::T, uint16_t{0})
            .Set(Field::Timeout, shape.observationTimeoutMs);
    // The ID is 1 because LLRP does not allow 0 here.
    ai.Add(Param::InventoryParameterSpec)
        .Set(Field::InventoryParameterSpecID, uint16_t{1})
        .Set(Field::ProtocolID, AirProtocols::EPCGlobalClass1Gen2);
    Element &report = spec.Add(Param::ROReportSpec);
    report.Set(Field::ROReportTrigger, shape.reportTrigger).Set(Field::N, shape.n);
    Element &content = report.Add(Param::TagReportContentSelector);
    // Each content switch is set explicitly, seven on and three off, so a report's fields do not
    // depend on defaults.
    for (Field f : {Field::EnableROSpecID, Field::EnableAntennaID, Field::EnablePeakRSSI,
                    Field::EnableFirstSeenTimestamp, Field::EnableLastSeenTimestamp,
                    Field::EnableTagSeenCount, Field::EnableAccessSpecID})
        content.Set(f, true);
    for (Field f : {Field::EnableSpecIndex, Field::EnableInventoryParameterSpecID, Field::EnableChannelIndex})
        content.Set(f, false);
    content.Add(Param::C1G2EPCMemorySelector).Set(Field::EnableCRC, true).Set(Field::EnablePCBits, true);
    return message;
}

inline Message SpecCommand(Msg type, uint32_t id)
{
    Message message(type);
    // Only these three types address an AccessSpec; any other type gets its id as a ROSpecID. In
    // LLRP an id of 0 in an enable, disable or delete message means every spec of that kind.
    const bool access =
        type == Msg::ENABLE_ACCESSSPEC || type == Msg::DISABLE_ACCESSSPEC || type == Msg::DELETE_ACCESSSPEC;
    message.Set(access ? Field::AccessSpecID : Field::ROSpecID, id);
    return message;
}

// An AccessSpec for every tag; its OpSpecs go into *command.
inline Message AddAccessSpec(uint32_t id, uint32_t roSpecId, uint16_t operationCount,
                             Element **command = nullptr)
{
    Message message(Msg::ADD_ACCESSSPEC);
    Element &spec = message.Add(Param::AccessSpec);
    // Antenna 0 means all antennas, and a roSpecId of 0 means any ROSpec. CurrentState false adds
    // the spec disabled, so ENABLE_ACCESSSPEC has to follow.
    spec.Set(Field::AccessSpecID, id)
        .Set(Field::AntennaID, uint16_t{0})
        .Set(Field::ProtocolID, AirProtocols::EPCGlobalClass1Gen2)
        .Set(Field::CurrentState, false)
        .Set(Field::ROSpecID, roSpecId);
    // A count of 0 selects the Null trigger, and the spec stays until it is deleted. With a count
    // of 2, LLRP has the reader remove it after two operations.
    spec.Add(Param::AccessSpecStopTrigger)
        .Set(Field::AccessSpecStopTrigger,
             operationCount ? AccessSpecStopTriggerType::Operation_Count : AccessSpecStopTriggerType::Null)
        .Set(Field::OperationCountValue, operationCount);
    Element &cmd = spec.Add(Param::AccessCommand);
    Element &target = cmd.Add(Param::C1G2TagSpec).Add(Param::C1G2TargetTag);
    // The filter compares one bit of the EPC bank, but a mask bit of 0 takes that bit out of the
    // comparison. Nothing is left to differ, so every tag matches.
    const uint8_t zero[1] = {0};
    target.Set(Field::MB, uint8_t{1}).Set(Field::Match, true).Set(Field::Pointer, uint16_t{0});
    target.SetBits(Field::TagMask, zero, 1).SetBits(Field::TagData, zero, 1);
    // The pointer leads into the message being returned, so it is usable only while that message
    // exists. Operations are added through it with AddRead and AddWrite.
    if (command)
        *command = &cmd;
    spec.Add(Param::AccessReportSpec)
        .Set(Field::AccessReportTrigger, AccessReportTriggerType::Whenever_ROReport_Is_Generated);
    return message;
}

inline Element &AddRead(Element &command, uint16_t opId, uint8_t bank, uint16_t pointer, uint16_t count,
                        uint32_t password = 0)
{
    // Banks carry the Gen2 numbers, 3 being user memory, and pointer and count are in 16-bit
    // words: bank 3, pointer 0, count 2 reads the first 32 bits of it. In LLRP a count of 0 reads
    // to the end of the bank. A password of 0 means none is used.
    return command.Add(Param::C1G2Read)
        .Set(Field::OpSpecID, opId)
        .Set(Field::AccessPassword, password)
        .Set(Field::MB, bank)
        .Set(Field::WordPointer, pointer)
        .Set(Field::WordCount, count);
}

inline Element &AddWrite(Element &command, uint16_t opId, uint8_t bank, uint16_t pointer,
                         std::vector<uint16_t> data, uint32_t password = 0)
{
    // The number of words written follows from the size of data; there is no separate count to
    // keep in step.
    return command.Add(Param::C1G2Write)
        .Set(Field::OpSpecID, opId)
        .Set(Field::AccessPassword, password)
        .Set(Field::MB, bank)
        .Set(Field::WordPointer, pointer)
        .SetU16s(Field::WriteData, data);
}

inline Message SetConfig()
{
    Message message(Msg::SET_READER_CONFIG);
    // With the reset off, a request changes only what is added to it, for example by EnableEvents
    // or SetKeepalive.
    message.Set(Field::ResetToFactoryDefault, false);
    return message;
}

inline void EnableEvents(Message &setConfig, std::initializer_list<NotificationEventType> events)
{
    // Only the listed events are named, each switched on; the request says nothing about the
    // others.
    Element &spec = setConfig.Add(Param::ReaderEventNotificationSpec);
    for (NotificationEventType type : events)
        spec.Add(Param::EventNotificationState)
            .Set(Field::EventType, type)
            .Set(Field::NotificationState, true);
}

inline void SetKeepalive(Message &setConfig, uint32_t periodMs)
{
    // A period of 0 switches keep-alives off by sending the Null trigger instead of a periodic one
    // with no interval.
    setConfig.Add(Param::KeepaliveSpec)
        .Set(Field::KeepaliveTriggerType,
             periodMs ? KeepaliveTriggerType::Periodic : KeepaliveTriggerType::Null)
        .Set(Field::PeriodicTriggerValue, periodMs);
}

inline Message GetConfig(GetReaderConfigRequestedData what, uint16_t antenna = 0)
{
    Message message(Msg::GET_READER_CONFIG);
    // Port number 0 asks for all GPIs and all GPOs, as antenna 0 does for antennas.
    message.Set(Field::AntennaID, antenna)
        .Set(Field::RequestedData, what)
        .Set(Field::GPIPortNum, uint16_t{0})
        .Set(Field::GPOPortNum, uint16_t{0});
    return message;
}

// The refused parameter and field an LLRPStatus names: the innermost
// ParameterError's type and its FieldError's number (-1 when absent).
struct StatusDetail {
    // Both numbers are read as 16-bit unsigned values, so -1 can never be mistaken for a real one.
    int parameterType = -1;
    int fieldNum = -1;
};

inline StatusDetail DetailOf(const Message &response)
{
    StatusDetail detail;
    const Element *at = response.Child(Param::LLRPStatus);
    if (!at)
        return detail;
    // ParameterErrors nest from the outer parameter to the inner, and each step overwrites the
    // type, so the last one found remains. A field error directly under the LLRPStatus skips the
    // loop and leaves parameterType at -1.
    while (const Element *inner = at->Child(Param::ParameterError)) {
        detail.parameterType = inner->Get<uint16_t>(Field::ParameterType);
        at = inner;
    }
    // Looked up where the descent ended, so the field number belongs to the parameter type
    // reported with it.
    if (const Element *field = at->Child(Param::FieldError))
        detail.fieldNum = field->Get<uint16_t>(Field::FieldNum);
    return detail;
}

} // namespace rfidlink::sim::testing
