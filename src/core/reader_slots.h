// The operations of a reader object, in slot order, as one table.
//
// Slot 0 is the virtual destructor; slots 1 to 45 are listed here. Each row
// names the operation and its parameter types; every operation returns an
// RFID_STATUS. CReaderBase declares every row as a pure virtual operation,
// so the slot order is the table order; CGenericReader overrides each. The
// comments name the parameters.
#pragma once

#include "core/pending_records.h"

#include <rfidlink/rfidlink.h>

// clang-format off
#define RFIDLINK_READER_SLOTS(SLOT)                                                                      \
    /*  1 */ SLOT(IsValidAccessParams, (ACCESS_OPERATION_CODE /*operationCode*/, const void * /*params*/))     \
    /*  2 */ SLOT(Connect, (const wchar_t * /*host*/, uint32_t /*port*/, uint32_t /*version*/))                 \
    /*  3 */ SLOT(Reconnect, ())                                                                                \
    /*  4 */ SLOT(Disconnect, ())                                                                               \
    /*  5 */ SLOT(GetAntennaConfig, (uint16_t /*antenna*/, uint16_t * /*receiveSensitivityIndex*/,            \
                                      uint16_t * /*transmitPowerIndex*/, uint16_t * /*transmitFrequencyIndex*/)) \
    /*  6 */ SLOT(SetAntennaConfig, (uint16_t /*antenna*/, uint16_t /*receiveSensitivityIndex*/,              \
                                      uint16_t /*transmitPowerIndex*/, uint16_t /*transmitFrequencyIndex*/))   \
    /*  7 */ SLOT(RegisterEventNotification, (RFID_EVENT_TYPE /*type*/, RFID_EVENT_HANDLE /*handle*/))          \
    /*  8 */ SLOT(ResetConfigToFactoryDefaults, ())                                                           \
    /*  9 */ SLOT(SetGPOState, (uint16_t /*port*/, BOOLEAN /*state*/))                                          \
    /* 10 */ SLOT(GetGPOState, (uint16_t /*port*/, BOOLEAN * /*state*/))                                        \
    /* 11 */ SLOT(GetGPIState, (uint16_t /*port*/, BOOLEAN * /*enable*/, ::rfidlink::core::GpiPortStateOut))    \
    /* 12 */ SLOT(EnableGPIPort, (uint16_t /*port*/, BOOLEAN /*enable*/))                                       \
    /* 13 */ SLOT(GetReaderCaps, (::rfidlink::core::ReaderCapsOut))                                           \
    /* 14 */ SLOT(GetRfidPrivateStats, (RFID_PRIVATE_STATS *))                                                  \
    /* 15 */ SLOT(GetRFMode, (uint16_t /*antenna*/, uint32_t * /*rfModeTableIndex*/, uint32_t * /*tari*/))    \
    /* 16 */ SLOT(SetRFMode, (uint16_t /*antenna*/, uint32_t /*rfModeTableIndex*/, uint32_t /*tari*/))        \
    /* 17 */ SLOT(SetTagStorageSettings, (TAG_STORAGE_SETTINGS *))                                              \
    /* 18 */ SLOT(GetTagStorageSettings, (TAG_STORAGE_SETTINGS *))                                              \
    /* 19 */ SLOT(AllocateTag, (TAG_DATA ** /*out*/))                                                           \
    /* 20 */ SLOT(DeallocateTag, (TAG_DATA *))                                                                  \
    /* 21 */ SLOT(GetEventData, (RFID_EVENT_TYPE /*type*/, void * /*record*/))                                  \
    /* 22 */ SLOT(GetReadTags, (uint32_t /*wanted*/, TAG_DATA ** /*tags*/, uint32_t * /*count*/))               \
    /* 23 */ SLOT(DeallocateTags, (TAG_DATA *const * /*tags*/, uint32_t /*count*/))                             \
    /* 24 */ SLOT(PurgeTags, ())                                                                                \
    /* 25 */ SLOT(AddPreFilter, (uint16_t /*antenna*/, PRE_FILTER *, uint32_t * /*index*/))                     \
    /* 26 */ SLOT(DeletePreFilter, (uint16_t /*antenna*/, uint32_t /*index*/))                                  \
    /* 27 */ SLOT(GetPreFilter, (uint16_t /*antenna*/, uint32_t /*index*/, PRE_FILTER * /*out*/))               \
    /* 28 */ SLOT(GetNumPreFilter, (uint16_t /*antenna*/, uint32_t * /*count*/))                                \
    /* 29 */ SLOT(SetSingulationControl, (uint16_t /*antenna*/, const SINGULATION_CONTROL *))                   \
    /* 30 */ SLOT(GetSingulationControl, (uint16_t /*antenna*/, SINGULATION_CONTROL * /*out*/))                 \
    /* 31 */ SLOT(GetDutyCycle, (uint16_t * /*index*/))                                                       \
    /* 32 */ SLOT(SetDutyCycle, (uint16_t /*index*/))                                                         \
    /* 33 */ SLOT(PerformOperation, \
                   (uint32_t /*type*/, const uint8_t * /*tagId*/, uint32_t /*tagIdLength*/,                    \
                    ::rfidlink::core::PostFilterRef, ::rfidlink::core::AccessFilterRef,                        \
                    ::rfidlink::core::AntennaInfoRef, ::rfidlink::core::TriggerInfoRef,                        \
                    ::rfidlink::core::PortalParamsRef))                                                        \
    /* 34 */ SLOT(StopOperation, (uint32_t /*type*/))                                                           \
    /* 35 */ SLOT(C1G2AccessOperation, \
                 (ACCESS_OPERATION_CODE /*operationCode*/, const uint8_t * /*tagId*/, uint32_t /*tagIdLength*/,     \
                  const void * /*params*/, ::rfidlink::core::AccessFilterRef, ::rfidlink::core::AntennaInfoRef,      \
                  TAG_DATA * /*resultTag*/))                                                                         \
    /* 36 */ SLOT(GetLastAccessResult, (uint32_t * /*successCount*/, uint32_t * /*failureCount*/))              \
    /* 37 */ SLOT(InitializeAccessSequence, ())                                                                 \
    /* 38 */ SLOT(DeinitializeAccessSequence, ())                                                               \
    /* 39 */ SLOT(AddOperationToAccessSequence, (const ACCESS_SEQUENCE_OPERATION *, uint32_t * /*index*/))      \
    /* 40 */ SLOT(DeleteOperationFromAccessSequence, (uint32_t /*index*/))                                      \
    /* 41 */ SLOT(GetRadioPowerState, (BOOLEAN * /*state*/))                                                  \
    /* 42 */ SLOT(SetRadioPowerState, (BOOLEAN /*state*/))                                                    \
    /* 43 */ SLOT(SetTraceLevel, (uint32_t /*mask*/))                                                           \
    /* 44 */ SLOT(Reserved, ())                                                                                 \
    /* 45 */ SLOT(GetLastErrorInfo, (ERROR_INFO * /*out*/))
// clang-format on
