// The operations of a reader object, in slot order, as one table.
//
// Slot 0 is the virtual destructor; slots 1 to 45 are listed here. Each row
// names the operation and its parameter types; every operation returns an
// RFID_STATUS. The row's macro says who provides the body in CGenericReader:
//   OWN   - written by hand in the reader core;
//   LATER - not available yet: one generated body records and returns
//           RFID_API_FEATURE_NOT_SUPPORTED (see generic_reader.h).
// CReaderBase declares every row as a pure virtual operation, so the slot
// order is the table order and moving a row from LATER to OWN changes
// nothing for callers. The comments name the parameters.
#pragma once

#include "core/pending_records.h"

#include <rfidlink/rfidlink.h>

// clang-format off
#define RFIDLINK_READER_SLOTS(OWN, LATER)                                                                      \
    /*  1 */ OWN(IsValidAccessParams,   (ACCESS_OPERATION_CODE /*operationCode*/, const void * /*params*/))     \
    /*  2 */ OWN(Connect, (const wchar_t * /*host*/, uint32_t /*port*/, uint32_t /*version*/))                 \
    /*  3 */ OWN(Reconnect, ())                                                                                \
    /*  4 */ OWN(Disconnect, ())                                                                               \
    /*  5 */ LATER(GetAntennaConfig, (uint16_t /*antenna*/, uint16_t * /*receiveSensitivityIndex*/,            \
                                      uint16_t * /*transmitPowerIndex*/, uint16_t * /*transmitFrequencyIndex*/)) \
    /*  6 */ LATER(SetAntennaConfig, (uint16_t /*antenna*/, uint16_t /*receiveSensitivityIndex*/,              \
                                      uint16_t /*transmitPowerIndex*/, uint16_t /*transmitFrequencyIndex*/))   \
    /*  7 */ OWN(RegisterEventNotification, (RFID_EVENT_TYPE /*type*/, RFID_EVENT_HANDLE /*handle*/))          \
    /*  8 */ LATER(ResetConfigToFactoryDefaults, ())                                                           \
    /*  9 */ OWN(SetGPOState, (uint16_t /*port*/, BOOLEAN /*state*/))                                          \
    /* 10 */ OWN(GetGPOState, (uint16_t /*port*/, BOOLEAN * /*state*/))                                        \
    /* 11 */ OWN(GetGPIState, (uint16_t /*port*/, BOOLEAN * /*enable*/, ::rfidlink::core::GpiPortStateOut))    \
    /* 12 */ OWN(EnableGPIPort, (uint16_t /*port*/, BOOLEAN /*enable*/))                                       \
    /* 13 */ OWN(GetReaderCaps, (::rfidlink::core::ReaderCapsOut))                                           \
    /* 14 */ OWN(GetRfidPrivateStats, (RFID_PRIVATE_STATS *))                                                  \
    /* 15 */ LATER(GetRFMode, (uint16_t /*antenna*/, uint32_t * /*rfModeTableIndex*/, uint32_t * /*tari*/))    \
    /* 16 */ LATER(SetRFMode, (uint16_t /*antenna*/, uint32_t /*rfModeTableIndex*/, uint32_t /*tari*/))        \
    /* 17 */ OWN(SetTagStorageSettings, (TAG_STORAGE_SETTINGS *))                                              \
    /* 18 */ OWN(GetTagStorageSettings, (TAG_STORAGE_SETTINGS *))                                              \
    /* 19 */ OWN(AllocateTag, (TAG_DATA ** /*out*/))                                                           \
    /* 20 */ OWN(DeallocateTag, (TAG_DATA *))                                                                  \
    /* 21 */ OWN(GetEventData, (RFID_EVENT_TYPE /*type*/, void * /*record*/))                                  \
    /* 22 */ OWN(GetReadTags, (uint32_t /*wanted*/, TAG_DATA ** /*tags*/, uint32_t * /*count*/))               \
    /* 23 */ OWN(DeallocateTags, (TAG_DATA *const * /*tags*/, uint32_t /*count*/))                             \
    /* 24 */ OWN(PurgeTags, ())                                                                                \
    /* 25 */ OWN(AddPreFilter, (uint16_t /*antenna*/, PRE_FILTER *, uint32_t * /*index*/))                     \
    /* 26 */ OWN(DeletePreFilter, (uint16_t /*antenna*/, uint32_t /*index*/))                                  \
    /* 27 */ OWN(GetPreFilter, (uint16_t /*antenna*/, uint32_t /*index*/, PRE_FILTER * /*out*/))               \
    /* 28 */ OWN(GetNumPreFilter, (uint16_t /*antenna*/, uint32_t * /*count*/))                                \
    /* 29 */ OWN(SetSingulationControl, (uint16_t /*antenna*/, const SINGULATION_CONTROL *))                   \
    /* 30 */ OWN(GetSingulationControl, (uint16_t /*antenna*/, SINGULATION_CONTROL * /*out*/))                 \
    /* 31 */ LATER(GetDutyCycle, (uint16_t * /*index*/))                                                       \
    /* 32 */ LATER(SetDutyCycle, (uint16_t /*index*/))                                                         \
    /* 33 */ OWN(PerformOperation,                                                                             \
                   (uint32_t /*type*/, const uint8_t * /*tagId*/, uint32_t /*tagIdLength*/,                    \
                    ::rfidlink::core::PostFilterRef, ::rfidlink::core::AccessFilterRef,                        \
                    ::rfidlink::core::AntennaInfoRef, ::rfidlink::core::TriggerInfoRef,                        \
                    ::rfidlink::core::PortalParamsRef))                                                        \
    /* 34 */ OWN(StopOperation, (uint32_t /*type*/))                                                           \
    /* 35 */ OWN(C1G2AccessOperation,                                                                          \
                 (ACCESS_OPERATION_CODE /*operationCode*/, const uint8_t * /*tagId*/, uint32_t /*tagIdLength*/,     \
                  const void * /*params*/, ::rfidlink::core::AccessFilterRef, ::rfidlink::core::AntennaInfoRef,      \
                  TAG_DATA * /*resultTag*/))                                                                         \
    /* 36 */ OWN(GetLastAccessResult, (uint32_t * /*successCount*/, uint32_t * /*failureCount*/))              \
    /* 37 */ OWN(InitializeAccessSequence, ())                                                                 \
    /* 38 */ OWN(DeinitializeAccessSequence, ())                                                               \
    /* 39 */ OWN(AddOperationToAccessSequence, (const ACCESS_SEQUENCE_OPERATION *, uint32_t * /*index*/))      \
    /* 40 */ OWN(DeleteOperationFromAccessSequence, (uint32_t /*index*/))                                      \
    /* 41 */ LATER(GetRadioPowerState, (BOOLEAN * /*state*/))                                                  \
    /* 42 */ LATER(SetRadioPowerState, (BOOLEAN /*state*/))                                                    \
    /* 43 */ OWN(SetTraceLevel, (uint32_t /*mask*/))                                                           \
    /* 44 */ OWN(Reserved, ())                                                                                 \
    /* 45 */ OWN(GetLastErrorInfo, (ERROR_INFO * /*out*/))
// clang-format on
