// The public records keep the widths and field order the readers' data and
// older applications rely on; records without pointers or wide characters
// keep their exact sizes and offsets as well.
#include <rfidlink/rfidlink.h>

#include <gtest/gtest.h>

#include <cstddef>

namespace {

// Pins the binary layout of the public records at compile time, so a changed field type, order or
// packing stops the build instead of shifting data. Records of fixed width are held to exact sizes
// and offsets, while those with pointers are compared by order or by distances that hold for any
// pointer size.
static_assert(sizeof(GPI_EVENT_DATA) == 20);
static_assert(sizeof(ANTENNA_EVENT_DATA) == 24 && offsetof(ANTENNA_EVENT_DATA, connected) == 4);
static_assert(sizeof(DISCONNECTION_EVENT_DATA) == 20);
static_assert(sizeof(NXP_EAS_ALARM_DATA) == 32 && offsetof(NXP_EAS_ALARM_DATA, antennaId) == 8);
// The size is a formula because WCHAR differs between platforms. With a MAX_PATH of 260 and
// two-byte characters it gives 4 + 520 + 16 = 540.
static_assert(sizeof(READER_EXCEPTION_EVENT_DATA) == 4 + MAX_PATH * sizeof(WCHAR) + 16);
// The narrow record matches the wide one in size and message offset, so a buffer made for one also
// fits the other.
static_assert(sizeof(READER_EXCEPTION_EVENT_DATAA) == sizeof(READER_EXCEPTION_EVENT_DATA));
static_assert(offsetof(READER_EXCEPTION_EVENT_DATAA, message) ==
              offsetof(READER_EXCEPTION_EVENT_DATA, message));
static_assert(sizeof(HANDHELD_TRIGGER_EVENT_DATA) == 4);

static_assert(sizeof(TAG_STORAGE_SETTINGS) == 28);
static_assert(offsetof(TAG_STORAGE_SETTINGS, tagFieldMask) == 12);
// Offsets 12, 14 and 15 leave two bytes for the mask and one for reportAccessResults; widening
// either breaks these checks.
static_assert(offsetof(TAG_STORAGE_SETTINGS, reportAccessResults) == 14);
static_assert(offsetof(TAG_STORAGE_SETTINGS, discardOnStop) == 15);
static_assert(sizeof(TAG_TIME) == 16 && sizeof(SYSTEMTIME) == 16);
static_assert(sizeof(LOCATION_INFO) == 80);
static_assert(sizeof(ACCESS_OPERATION_RESULT) == 72);
static_assert(sizeof(PORTAL_EVENT_ENTRY) == 20);

static_assert(sizeof(SINGULATION_CONTROL) == 36 && offsetof(SINGULATION_CONTROL, stateAware) == 8);
static_assert(sizeof(READ_ACCESS_PARAMS) == 28);
static_assert(sizeof(LOCK_ACCESS_PARAMS) == 24 && offsetof(LOCK_ACCESS_PARAMS, accessPassword) == 20);
static_assert(offsetof(BLOCK_PERMALOCK_ACCESS_PARAMS, blockPointer) == 6);
static_assert(offsetof(BLOCK_PERMALOCK_ACCESS_PARAMS, accessPassword) == 12);
static_assert(offsetof(FUJITSU_CHANGE_WORDLOCK_PARAMS, payloadAction) == 6);
static_assert(offsetof(FUJITSU_CHANGE_BLOCKLOCK_PARAMS, payloadAction) == 2);
static_assert(offsetof(FUJITSU_CHANGE_BLOCK_OR_AREA_GROUPPASSWORD_PARAMS, newPassword) == 4);
static_assert(offsetof(IMPINJ_QT_PARAMS, QTControlData) == 6);

static_assert(sizeof(RFID_PRIVATE_STATS) == 88);

// PRE_FILTER and TAG_DATA hold pointers: their order is checked, not their size.
static_assert(offsetof(PRE_FILTER, tagPatternBitCount) < offsetof(PRE_FILTER, bitOffset));
static_assert(offsetof(PRE_FILTER, filterActionParams) + 8 == offsetof(PRE_FILTER, truncate));
static_assert(offsetof(TAG_DATA, epc) < offsetof(TAG_DATA, pc) &&
              offsetof(TAG_DATA, pc) < offsetof(TAG_DATA, xpc));
static_assert(offsetof(TAG_DATA, tagEventTime) < offsetof(TAG_DATA, location));
// Using sizeof(void *) keeps this true in 32-bit and 64-bit builds, and rules out a field slipped
// in between.
static_assert(offsetof(TAG_DATA, portalEvents) + sizeof(void *) == offsetof(TAG_DATA, reserved2));
static_assert(sizeof(TAG_DATA::reserved2) == 36);

// Gives the test run a visible entry; the checks have already passed once this compiles.
TEST(RecordLayoutTest, IsCheckedWhenThisFileCompiles)
{
    SUCCEED();
}

} // namespace
