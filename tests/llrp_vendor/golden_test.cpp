// Vendor elements against bytes worked out by hand: each case builds the
// element through the model, encodes it to exactly those bytes, and decodes
// the bytes back to the same tree.
#include "llrp_vendor/vendor_types.h"
#include "vendor_frames.h"

#include "llrp/codec/codec.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace rfidlink::llrp_vendor {
namespace {

using llrp::Element;
using llrp::ErrorDetails;
using llrp::Message;
using testing::Bytes;
using testing::Hex;
namespace VF = VendorField;
namespace VP = VendorParam;
namespace VM = VendorMsg;

// Parameter cases sit among the Custom extensions of a SET_READER_CONFIG
// with id 1; their hex is the parameter alone.
struct GoldenCase {
    // Printed with each failure, as all cases run inside one test.
    const char *name;
    // True leaves the prepared SET_READER_CONFIG in place and wraps the hex in the same message;
    // false means that build replaces the whole message and the hex is a complete frame.
    bool parameterOnly;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*build)(Message &);
    // Lengths in the hex count their own header. A Custom parameter spends 12 bytes on type,
    // length, vendor and subtype, so one byte of body gives 000D. A custom message spends 15 bytes
    // up to and including its subtype, so an empty one gives 0000000F.
    const char *hex;
};

// The hex is written out independently of the encoder. When a layout changes, work out the new
// bytes and the lengths of all enclosing elements by hand; copying the encoder's output would make
// the case prove nothing.
const GoldenCase kCases[] = {
    {"QuonRadioPowerState on: Custom header, then 0x80", true,
     [](Message &m) { m.Add(VP::QuonRadioPowerState).Set(VF::RadioPowerState, true); },
     "03FF 000D 000000A1 000001F4 80"},
    {"QuonFilterList without filter or rules: four zero bytes", true,
     [](Message &m) { m.Add(VP::QuonFilterList).Set(VF::UseFilter, false); },
     "03FF 0010 000000A1 000000FF 00000000"},
    {"QuonLocationCapabilities both flags, version 0: 9-byte body", true,
     [](Message &m) {
         // The flags take the two top bits of their byte, 0x80 and 0x40, which together give C0.
         // The 32-bit words on either side are not set here and go out as zero.
         m.Add(VP::QuonLocationCapabilities)
             .Set(VF::CanSupportQuonFindItem, true)
             .Set(VF::CanSupportQuonPortalDirectionality, true);
     },
     "03FF 0015 000000A1 00000082 00000000 C0 00000000"},
    {"QuonNXPSetQuiet OpSpecID 5, no password: 18 bytes", true,
     [](Message &m) {
         // A 2-byte ID and a 4-byte password after the 12-byte header make 18, the 0012 in the
         // length.
         m.Add(VP::QuonNXPSetQuiet).Set(VF::OpSpecID, uint16_t{5}).Set(VF::AccessPassword, 0u);
     },
     "03FF 0012 000000A1 000001C9 0005 00000000"},
    {"QuonFujitsuBurstErase MB 3, WordPointer 2, WordCount 4", true,
     [](Message &m) {
         // MB fills the top two bits of a byte of its own, so 3 becomes C0. WordCount is a single
         // byte, which gives a length of 12 + 2 + 4 + 1 + 2 + 1 = 22, or 0016.
         m.Add(VP::QuonFujitsuBurstErase)
             .Set(VF::OpSpecID, uint16_t{7})
             .Set(VF::AccessPassword, 0x11223344u)
             .Set(VF::MB, uint8_t{3})
             .Set(VF::WordPointer, uint16_t{2})
             .Set(VF::WordCount, uint8_t{4});
     },
     "03FF 0016 000000A1 000001DD 0007 11223344 C0 0002 04"},
    {"QuonFujitsuBurstWrite pads MB to 16 bits and WordPointer with 16 more", true,
     [](Message &m) {
         // MB 1 in the top two bits of a 16-bit word is 4000. After the pointer 0006 come 16 zero
         // bits, then the word count 0002, which is taken from the array and not set as a field.
         std::array<uint16_t, 2> data{0xABCD, 0x0102};
         // AccessPassword is left out on purpose of the layout: its four bytes still go out, as
         // 00000000 after the OpSpecID.
         m.Add(VP::QuonFujitsuBurstWrite)
             .Set(VF::OpSpecID, uint16_t{8})
             .Set(VF::MB, uint8_t{1})
             .Set(VF::WordPointer, uint16_t{6})
             .SetU16s(VF::BurstWriteData, data);
     },
     "03FF 001E 000000A1 000001DB 0008 00000000 4000 0006 0000 0002 ABCD 0102"},
    {"QuonNXPChangeConfig keeps 8 reserved bits before the word", true,
     [](Message &m) {
         // The 00 between password and word is the reserved byte. Without it the word would start
         // one byte early and the length would be 20 instead of 21.
         m.Add(VP::QuonNXPChangeConfig)
             .Set(VF::OpSpecID, uint16_t{3})
             .Set(VF::AccessPassword, 1u)
             .Set(VF::NXPChangeConfigWord, uint16_t{0x8001});
     },
     "03FF 0015 000000A1 000001E5 0003 00000001 00 8001"},
    {"QuonImpinjQT without QTData ends after its flag byte", true,
     [](Message &m) { m.Add(VP::QuonImpinjQT).Set(VF::OpSpecID, uint16_t{1}).Set(VF::QT_Write, true); },
     "03FF 0013 000000A1 000001E7 0001 00000000 80"},
    {"QuonImpinjQT with QTData: a 14-byte QTData follows", true,
     [](Message &m) {
         // QT_Persist is the second bit of the flag byte, 40, next to QT_Write at 80 in the case
         // before. The reference is kept so that QTData is added under this parameter and not
         // beside it.
         Element &qt = m.Add(VP::QuonImpinjQT).Set(VF::OpSpecID, uint16_t{1}).Set(VF::QT_Persist, true);
         // The outer length covers the nested parameter: 12 + 2 + 4 + 1 for QuonImpinjQT plus 14
         // for QTData is 33, or 0021.
         qt.Add(VP::QTData).Set(VF::QT_Control, uint16_t{0x4000});
     },
     "03FF 0021 000000A1 000001E7 0001 00000000 40"
     "  03FF 000E 000000A1 000001E8 4000"},
    {"QuonTagEventSelector e8/u16 pairs", true,
     [](Message &m) {
         // Three pairs of one byte and one 16-bit timeout, 9 bytes in all. Moderated, Immediate
         // and Never go out as 2, 1 and 0. The timeout of the invisible event is not set and still
         // takes its two bytes as 0000.
         m.Add(VP::QuonTagEventSelector)
             .Set(VF::ReportNewTagEvent, QuonTagEventReporting::Moderated)
             .Set(VF::NewTagEventModeratedTimeout, uint16_t{500})
             .Set(VF::ReportTagInvisibleEvent, QuonTagEventReporting::Immediate)
             .Set(VF::ReportTagVisibilityChangeEvent, QuonTagEventReporting::Never)
             .Set(VF::TagVisibilityChangeEventModeratedTimeout, uint16_t{0xFFFF});
     },
     "03FF 0015 000000A1 00000079 02 01F4 01 0000 00 FFFF"},
    {"QuonLocationResult is signed", true,
     [](Message &m) { m.Add(VP::QuonLocationResult).Set(VF::RelativeDistance, int16_t{-2}); },
     "03FF 000E 000000A1 0000010F FFFE"},
    {"QuonGenericParameter carries a bit count and its bytes", true,
     [](Message &m) {
         // Ten bits need two bytes. The count on the wire is in bits, 000A, and the low six bits
         // of the last byte, C0, are zero padding.
         std::array<uint8_t, 2> bits{0xA5, 0xC0};
         m.Add(VP::QuonGenericParameter)
             .Set(VF::ParamNumber, uint16_t{0x0102})
             .SetBits(VF::QuonParam, bits, 10);
     },
     "03FF 0012 000000A1 00000258 0102 000A A5C0"},
    {"QuonC1G2Recommission: its operation is a byte", true,
     [](Message &m) {
         // The longest enumerator name stands for 7, written as one byte after the password.
         m.Add(VP::QuonC1G2Recommission)
             .Set(VF::OpSpecID, uint16_t{0x11})
             .Set(VF::KillPassword, 0x12345678u)
             .Set(VF::Operation,
                  QuonRecommissionOperation::
                      Disable_User_Memory_And_Undo_Lock_And_Make_Passwords_Unreadable_2ndOption);
     },
     "03FF 0013 000000A1 000001C3 0011 12345678 07"},
    {"QuonC1G2BlockPermalock packs MB 2 and ReadLock into one byte before the pointer", true,
     [](Message &m) {
         // MB 2 is binary 10 in the top two bits and ReadLock is the next bit, so the byte is 1010
         // 0000, or A0.
         std::array<uint16_t, 2> mask{0xF00F, 0x8001};
         // The two equal words 0002 in the hex differ in meaning: the first is ReadBlockRange, set
         // here, and the second is the number of mask words, taken from the array.
         m.Add(VP::QuonC1G2BlockPermalock)
             .Set(VF::OpSpecID, uint16_t{2})
             .Set(VF::AccessPassword, 0xBEEFu)
             .Set(VF::MB, uint8_t{2})
             .Set(VF::ReadLock, true)
             .Set(VF::BlockPointer, uint16_t{3})
             .Set(VF::ReadBlockRange, uint16_t{2})
             .SetU16s(VF::Mask, mask);
     },
     "03FF 001D 000000A1 000001C5 0002 0000BEEF A0 0003 0002 0002 F00F 8001"},
    {"QuonNXPChangeEAS: the state is the top bit of the last byte", true,
     [](Message &m) {
         // A single flag still costs a whole byte: 1 in the top bit with seven zero bits after it
         // gives 80.
         m.Add(VP::QuonNXPChangeEAS)
             .Set(VF::OpSpecID, uint16_t{9})
             .Set(VF::AccessPassword, 0x0A0B0C0Du)
             .Set(VF::EASState, true);
     },
     "03FF 0013 000000A1 000001C7 0009 0A0B0C0D 80"},
    {"QuonNXPResetQuiet: ID and password", true,
     [](Message &m) {
         // The layout is that of QuonNXPSetQuiet; the subtype, 1CB against 1C9, tells the two
         // apart.
         m.Add(VP::QuonNXPResetQuiet)
             .Set(VF::OpSpecID, uint16_t{0x0102})
             .Set(VF::AccessPassword, 0x02020202u);
     },
     "03FF 0012 000000A1 000001CB 0102 02020202"},
    {"QuonNXPCalibrate: ID and password", true,
     [](Message &m) {
         // A password with all bits set checks that the full 32 bits survive the round trip.
         m.Add(VP::QuonNXPCalibrate).Set(VF::OpSpecID, uint16_t{3}).Set(VF::AccessPassword, 0xFFFFFFFFu);
     },
     "03FF 0012 000000A1 000001CD 0003 FFFFFFFF"},
    {"QuonFujitsuChangeWordLock packs MB, mask and action two bits each, then 32 reserved bits", true,
     [](Message &m) {
         // MB 3, mask 1 and action 2 are the bit pairs 11, 01 and 10; with two zero bits after
         // them the byte is 1101 1000, or D8. The pointer comes before this byte, and the 32
         // reserved bits after the password bring the length to 25, or 0019.
         m.Add(VP::QuonFujitsuChangeWordLock)
             .Set(VF::OpSpecID, uint16_t{0x0D})
             .Set(VF::WordPointer, uint16_t{4})
             .Set(VF::MB, uint8_t{3})
             .Set(VF::PayloadMask, uint8_t{1})
             .Set(VF::PayloadAction, uint8_t{2})
             .Set(VF::BlockGroupPassword, 0x99887766u);
     },
     "03FF 0019 000000A1 000001D3 000D 0004 D8 99887766 00000000"},
    {"QuonFujitsuChangeBlockLock: a byte pointer, then mask before action", true,
     [](Message &m) {
         // Here mask and action are full 16-bit words, unlike the two-bit ones of the word lock.
         // Their values differ, so swapping them in the definition would change the bytes.
         m.Add(VP::QuonFujitsuChangeBlockLock)
             .Set(VF::OpSpecID, uint16_t{0x0E})
             .Set(VF::BlockGroupPointer, uint8_t{31})
             .Set(VF::PayloadMask, uint16_t{0x00F0})
             .Set(VF::PayloadAction, uint16_t{0x0F0F})
             .Set(VF::BlockGroupPassword, 0x13572468u);
     },
     "03FF 001B 000000A1 000001D5 000E 1F 00F0 0F0F 13572468 00000000"},
    {"QuonFujitsuReadBlockLock: a byte pointer and 32 reserved bits", true,
     [](Message &m) {
         // There is no password in this one: 12 + 2 + 1 + 4 reserved bytes make 19, or 0013.
         m.Add(VP::QuonFujitsuReadBlockLock)
             .Set(VF::OpSpecID, uint16_t{0x0F})
             .Set(VF::BlockGroupPointer, uint8_t{7});
     },
     "03FF 0013 000000A1 000001D7 000F 07 00000000"},
    {"QuonFujitsuChangeBlockOrAreaGroupPassword: current password before the new one", true,
     [](Message &m) {
         // Two different passwords make their order visible; with equal ones a swap would go
         // unnoticed.
         m.Add(VP::QuonFujitsuChangeBlockOrAreaGroupPassword)
             .Set(VF::OpSpecID, uint16_t{0x10})
             .Set(VF::BlockOrAreaGroupPointer, uint8_t{3})
             .Set(VF::currentPassword, 0x0BADF00Du)
             .Set(VF::newPassword, 0xCAFEBABEu);
     },
     "03FF 001B 000000A1 000001D9 0010 03 0BADF00D CAFEBABE 00000000"},
    {"QuonFujitsuAreaReadLock: mask before action", true,
     [](Message &m) {
         // Mask 8001 and action 0003 are unequal for the same reason as in the block lock. The
         // body is 2 + 1 + 2 + 2 + 4 + 4 = 15 bytes, so the length is 27, or 001B.
         m.Add(VP::QuonFujitsuAreaReadLock)
             .Set(VF::OpSpecID, uint16_t{0x11})
             .Set(VF::AreaGroupPointer, uint8_t{9})
             .Set(VF::AreaReadLockMask, uint16_t{0x8001})
             .Set(VF::AreaReadLockAction, uint16_t{0x0003})
             .Set(VF::AreaGroupPassword, 0x10203040u);
     },
     "03FF 001B 000000A1 000001DF 0011 09 8001 0003 10203040 00000000"},
    {"QuonFujitsuAreaWriteLock: mask before action", true,
     [](Message &m) {
         // Same shape and length as the read lock with its own subtype, 1E1, and its own field
         // names for mask and action.
         m.Add(VP::QuonFujitsuAreaWriteLock)
             .Set(VF::OpSpecID, uint16_t{0x12})
             .Set(VF::AreaGroupPointer, uint8_t{15})
             .Set(VF::AreaWriteLockMask, uint16_t{0x0101})
             .Set(VF::AreaWriteLockAction, uint16_t{0xC000})
             .Set(VF::AreaGroupPassword, 0x50607080u);
     },
     "03FF 001B 000000A1 000001E1 0012 0F 0101 C000 50607080 00000000"},
    {"QuonFujitsuAreaWriteLockWOPassword: the action and 32 reserved bits", true,
     [](Message &m) {
         // Mask and password are both absent here, which takes six bytes off the write lock: 27
         // becomes 21, or 0015.
         m.Add(VP::QuonFujitsuAreaWriteLockWOPassword)
             .Set(VF::OpSpecID, uint16_t{0x13})
             .Set(VF::AreaGroupPointer, uint8_t{12})
             .Set(VF::AreaWriteLockWOPasswordAction, uint16_t{0xFFFF});
     },
     "03FF 0015 000000A1 000001E3 0013 0C FFFF 00000000"},
    {"QuonGenericCustomOpSpec with parameter data, a parameter value and a response spec", true,
     [](Message &m) {
         // One word of 16 bits, so that the bit count and the word count of the parameter data
         // below come out as different numbers.
         std::array<uint16_t, 1> data{0x1234};
         // IsSecureMode is the top bit of a 16-bit word, hence 8000. Two 32-bit fields after
         // GenericData stay unset and go out as zero. The parameter's own part is 36 bytes and its
         // three children take 18 each, so the length is 90, or 005A.
         Element &spec = m.Add(VP::QuonGenericCustomOpSpec)
                             .Set(VF::OpSpecID, uint16_t{0x14})
                             .Set(VF::AccessPassword, 0u)
                             .Set(VF::IsSecureMode, true)
                             .Set(VF::Gen2Command, uint16_t{0xE008})
                             .Set(VF::ManufacturerID, uint16_t{4})
                             .Set(VF::GenericData, 0xDEADBEEFu);
         // NumberOfBits is an ordinary field set by hand, 0010, while the 0001 after it is the
         // word count that SetU16s brings along.
         spec.Add(VP::QuonGenericParamData).Set(VF::NumberOfBits, uint16_t{16}).SetU16s(VF::Data, data);
         // TAG_HANDLE_16 is 1 on the wire; the 32-bit field after it is left at zero.
         spec.Add(VP::QuonGenericParamValue).Set(VF::Parameter, QuonGenericParam::TAG_HANDLE_16);
         // RECV_DATA_16 is 6. The children go out in the order in which they are added here.
         spec.Add(VP::QuonGenericResponseSpec).Set(VF::ResponseParameter, QuonGenericResponse::RECV_DATA_16);
     },
     "03FF 005A 000000A1 000003F2 0014 00000000 8000 E008 0004 DEADBEEF 00000000 00000000"
     "  03FF 0012 000000A1 000003F3 0010 0001 1234"
     "  03FF 0012 000000A1 000003F4 0001 00000000"
     "  03FF 0012 000000A1 000003F5 0006 00000000"},
    {"QuonC1G2RecommissionOpSpecResult: its own outcome numbers go up to 5", true,
     [](Message &m) {
         // Results put the outcome byte before the OpSpecID, the reverse of the order in which the
         // operations start. Nonspecific_Reader_Error is 5 in this enumeration but 4 in
         // QuonAccessResult, so the enumerations cannot stand in for each other.
         m.Add(VP::QuonC1G2RecommissionOpSpecResult)
             .Set(VF::Result, QuonRecommissionResult::Nonspecific_Reader_Error)
             .Set(VF::OpSpecID, uint16_t{0x11});
     },
     "03FF 000F 000000A1 000001C4 05 0011"},
    {"QuonC1G2BlockPermalockOpSpecResult carries the status words", true,
     [](Message &m) {
         // The 0001 between the OpSpecID and F00F is the count of status words.
         std::array<uint16_t, 1> status{0xF00F};
         m.Add(VP::QuonC1G2BlockPermalockOpSpecResult)
             .Set(VF::Result, QuonAccessResult::Success)
             .Set(VF::OpSpecID, uint16_t{2})
             .SetU16s(VF::Status, status);
     },
     "03FF 0013 000000A1 000001C6 00 0002 0001 F00F"},
    {"QuonNXPChangeEASOpSpecResult", true,
     [](Message &m) {
         // In QuonAccessResult this outcome is 4. One byte and a 2-byte ID after the header give
         // 15, the 000F shared by the results that carry nothing more.
         m.Add(VP::QuonNXPChangeEASOpSpecResult)
             .Set(VF::Result, QuonAccessResult::Nonspecific_Reader_Error)
             .Set(VF::OpSpecID, uint16_t{9});
     },
     "03FF 000F 000000A1 000001C8 04 0009"},
    {"QuonNXPSetQuietOpSpecResult", true,
     [](Message &m) {
         // Insufficient_Power goes out as 1.
         m.Add(VP::QuonNXPSetQuietOpSpecResult)
             .Set(VF::Result, QuonAccessResult::Insufficient_Power)
             .Set(VF::OpSpecID, uint16_t{5});
     },
     "03FF 000F 000000A1 000001CA 01 0005"},
    {"QuonNXPResetQuietOpSpecResult", true,
     [](Message &m) {
         // No_Response_From_Tag goes out as 3.
         m.Add(VP::QuonNXPResetQuietOpSpecResult)
             .Set(VF::Result, QuonAccessResult::No_Response_From_Tag)
             .Set(VF::OpSpecID, uint16_t{0x0102});
     },
     "03FF 000F 000000A1 000001CC 03 0102"},
    {"QuonNXPCalibrateOpSpecResult carries the words read", true,
     [](Message &m) {
         // Three words, so the count happens to equal the OpSpecID: the first 0003 is the ID and
         // the second the count.
         std::array<uint16_t, 3> read{0x0102, 0x0304, 0x0506};
         m.Add(VP::QuonNXPCalibrateOpSpecResult)
             .Set(VF::Result, QuonAccessResult::Success)
             .Set(VF::OpSpecID, uint16_t{3})
             .SetU16s(VF::ReadData, read);
     },
     "03FF 0017 000000A1 000001CE 00 0003 0003 0102 0304 0506"},
    {"QuonNXPChangeConfigOpSpecResult: the memory outcomes go up to 6, then the word", true,
     [](Message &m) {
         // The word follows the OpSpecID directly; the reserved byte of the matching operation
         // does not occur in its result.
         m.Add(VP::QuonNXPChangeConfigOpSpecResult)
             .Set(VF::Result, QuonMemoryAccessResult::Tag_Memory_Locked_Error)
             .Set(VF::OpSpecID, uint16_t{3})
             .Set(VF::NXPChangeConfigWord, uint16_t{0x8001});
     },
     "03FF 0011 000000A1 000001E6 06 0003 8001"},
    {"QuonFujitsuChangeWordLockOpSpecResult", true,
     [](Message &m) {
         // Together with the results below, this case pins the numbers of QuonMemoryAccessResult;
         // the overrun is 5.
         m.Add(VP::QuonFujitsuChangeWordLockOpSpecResult)
             .Set(VF::Result, QuonMemoryAccessResult::Tag_Memory_Overrun_Error)
             .Set(VF::OpSpecID, uint16_t{0x0D});
     },
     "03FF 000F 000000A1 000001D4 05 000D"},
    {"QuonFujitsuChangeBlockLockOpSpecResult", true,
     [](Message &m) {
         // Nonspecific_Tag_Error is 2, between Insufficient_Power at 1 and No_Response_From_Tag at
         // 3.
         m.Add(VP::QuonFujitsuChangeBlockLockOpSpecResult)
             .Set(VF::Result, QuonMemoryAccessResult::Nonspecific_Tag_Error)
             .Set(VF::OpSpecID, uint16_t{0x0E});
     },
     "03FF 000F 000000A1 000001D6 02 000E"},
    {"QuonFujitsuReadBlockLockOpSpecResult carries the lock status word", true,
     [](Message &m) {
         // A single word without a count in front, unlike the status words of the block permalock
         // result; the length is 17, or 0011.
         m.Add(VP::QuonFujitsuReadBlockLockOpSpecResult)
             .Set(VF::Result, QuonMemoryAccessResult::Success)
             .Set(VF::OpSpecID, uint16_t{0x0F})
             .Set(VF::BlockLockStatus, uint16_t{0xA5A5});
     },
     "03FF 0011 000000A1 000001D8 00 000F A5A5"},
    {"QuonFujitsuChangeBlockOrAreaGroupPasswordOpSpecResult", true,
     [](Message &m) {
         // The locked error, 6, is the highest outcome used in this table.
         m.Add(VP::QuonFujitsuChangeBlockOrAreaGroupPasswordOpSpecResult)
             .Set(VF::Result, QuonMemoryAccessResult::Tag_Memory_Locked_Error)
             .Set(VF::OpSpecID, uint16_t{0x10});
     },
     "03FF 000F 000000A1 000001DA 06 0010"},
    {"QuonFujitsuBurstWriteOpSpecResult: the words not written are a byte", true,
     [](Message &m) {
         // One byte for the words left over gives a length of 16; a 16-bit field would give 17.
         m.Add(VP::QuonFujitsuBurstWriteOpSpecResult)
             .Set(VF::Result, QuonMemoryAccessResult::Tag_Memory_Overrun_Error)
             .Set(VF::OpSpecID, uint16_t{8})
             .Set(VF::WordsNotWritten, uint8_t{2});
     },
     "03FF 0010 000000A1 000001DC 05 0008 02"},
    {"QuonFujitsuBurstEraseOpSpecResult: the words not erased are a byte", true,
     [](Message &m) {
         // A remainder of 1 next to Success shows that the codec does not relate the two fields to
         // each other.
         m.Add(VP::QuonFujitsuBurstEraseOpSpecResult)
             .Set(VF::Result, QuonMemoryAccessResult::Success)
             .Set(VF::OpSpecID, uint16_t{7})
             .Set(VF::WordsNotErased, uint8_t{1});
     },
     "03FF 0010 000000A1 000001DE 00 0007 01"},
    {"QuonFujitsuAreaReadLockOpSpecResult", true,
     [](Message &m) {
         // No_Response_From_Tag has the same number, 3, as in QuonAccessResult.
         m.Add(VP::QuonFujitsuAreaReadLockOpSpecResult)
             .Set(VF::Result, QuonMemoryAccessResult::No_Response_From_Tag)
             .Set(VF::OpSpecID, uint16_t{0x11});
     },
     "03FF 000F 000000A1 000001E0 03 0011"},
    {"QuonFujitsuAreaWriteLockOpSpecResult", true,
     [](Message &m) {
         // Insufficient_Power is 1 in both enumerations as well.
         m.Add(VP::QuonFujitsuAreaWriteLockOpSpecResult)
             .Set(VF::Result, QuonMemoryAccessResult::Insufficient_Power)
             .Set(VF::OpSpecID, uint16_t{0x12});
     },
     "03FF 000F 000000A1 000001E2 01 0012"},
    {"QuonFujitsuAreaWriteLockWOPasswordOpSpecResult", true,
     [](Message &m) {
         // Nonspecific_Reader_Error is 4 here, as in QuonAccessResult and unlike the recommission
         // outcomes.
         m.Add(VP::QuonFujitsuAreaWriteLockWOPasswordOpSpecResult)
             .Set(VF::Result, QuonMemoryAccessResult::Nonspecific_Reader_Error)
             .Set(VF::OpSpecID, uint16_t{0x13});
     },
     "03FF 000F 000000A1 000001E4 04 0013"},
    {"QuonImpinjQTOpSpecResult of a QT read: flag byte clear, then the QTData read", true,
     [](Message &m) {
         // The flag is set to false explicitly and its byte still goes out as 00, ahead of the
         // nested parameter.
         Element &result = m.Add(VP::QuonImpinjQTOpSpecResult)
                               .Set(VF::Result, QuonMemoryAccessResult::Success)
                               .Set(VF::OpSpecID, uint16_t{1})
                               .Set(VF::QT_Write, false);
         // The QTData is the one used by QuonImpinjQT, with the same subtype 1E8, so one
         // definition serves both parents. It adds 14 bytes to the 16 of the result: 30, or 001E.
         result.Add(VP::QTData).Set(VF::QT_Control, uint16_t{0x8000});
     },
     "03FF 001E 000000A1 000001E9 00 0001 00"
     "  03FF 000E 000000A1 000001E8 8000"},
    {"QuonGenericCustomOpSpecResult carries the words of the answer", true,
     [](Message &m) {
         // The word count 0001 precedes CAFE, as with the other results that carry an array.
         std::array<uint16_t, 1> data{0xCAFE};
         m.Add(VP::QuonGenericCustomOpSpecResult)
             .Set(VF::Result, QuonMemoryAccessResult::Success)
             .Set(VF::OpSpecID, uint16_t{0x14})
             .SetU16s(VF::Data, data);
     },
     "03FF 0013 000000A1 000003F6 00 0014 0001 CAFE"},
    {"QUON_UPDATE_RADIO_FIRMWARE with a 10-byte path and its terminating zero: count 11", false,
     [](Message &m) {
         // Assigning a new Message discards the prepared SET_READER_CONFIG, type and ID included.
         m = Message(VM::QUON_UPDATE_RADIO_FIRMWARE, 42);
         // The explicit length 11 keeps the zero at the end; a view made from the literal alone
         // would stop before it and give a count of 10.
         m.SetText(VF::FirmwareFilePath, std::string_view("/fw/r1.bin\0", 11));
     },
     "07FF 0000001C 0000002A 000000A1 0A 000B 2F66772F72312E62696E00"},
    {"QUON_GET_RADIO_UPDATE_STATUS_RESPONSE: status, then the update progress", false,
     [](Message &m) {
         // 15 bytes of message header, 8 of status and 18 of progress make 41, or 00000029.
         m = Message(VM::QUON_GET_RADIO_UPDATE_STATUS_RESPONSE, 7);
         // Without a description the status still carries a zero text length, hence two words of
         // zeros.
         m.Add(llrp::Param::LLRPStatus).Set(llrp::Field::StatusCode, llrp::StatusCode::M_Success);
         // Must come after the status, because the decoder refuses the two in reverse order. The
         // text brings its own count, 0002, before the bytes of "ok".
         m.Add(VP::QuonRadioUpdateStatusInfo)
             .Set(VF::PercentageComplete, uint8_t{50})
             .Set(VF::RadioUpdateStatusCode, uint8_t{1})
             .SetText(VF::StatusDescription, "ok");
     },
     "07FF 00000029 00000007 000000A1 0F"
     "  011F 0008 0000 0000"
     "  03FF 0012 000000A1 000001F5 32 01 0002 6F6B"},
    {"QUON_PURGE_TAGS of one EPC", false,
     [](Message &m) {
         // The 00 after the subtype 03 belongs to the message's own fields, which are left unset
         // here, and comes before the EPC parameter.
         m = Message(VM::QUON_PURGE_TAGS, 9);
         std::array<uint8_t, 2> epc{0x30, 0x08};
         // The length given is in bits: 16 appears as 0010 in front of the two bytes.
         m.Add(llrp::Param::EPCData).SetBits(llrp::Field::EPC, epc, 16);
     },
     "07FF 00000018 00000009 000000A1 03 00"
     "  00F1 0008 0010 3008"},
    {"QUON_GET_TAG_EVENT_REPORT is the header alone", false,
     [](Message &m) { m = Message(VM::QUON_GET_TAG_EVENT_REPORT, 3); }, "07FF 0000000F 00000003 000000A1 02"},
    {"QUON_PURGE_TAGS_RESPONSE: subtype 4, then the status", false,
     [](Message &m) {
         // The answer reuses the ID of the request case above, 9; the subtype is what tells the
         // two apart.
         m = Message(VM::QUON_PURGE_TAGS_RESPONSE, 9);
         m.Add(llrp::Param::LLRPStatus).Set(llrp::Field::StatusCode, llrp::StatusCode::M_Success);
     },
     "07FF 00000017 00000009 000000A1 04"
     "  011F 0008 0000 0000"},
    {"QUON_TAG_EVENT_NOTIFY is the header alone", false,
     [](Message &m) { m = Message(VM::QUON_TAG_EVENT_NOTIFY, 10); }, "07FF 0000000F 0000000A 000000A1 05"},
    {"QUON_UPDATE_RADIO_FIRMWARE_RESPONSE: subtype 11, then the status", false,
     [](Message &m) {
         // A response with nothing but the status: 15 + 8 = 23, or 00000017.
         m = Message(VM::QUON_UPDATE_RADIO_FIRMWARE_RESPONSE, 42);
         m.Add(llrp::Param::LLRPStatus).Set(llrp::Field::StatusCode, llrp::StatusCode::M_Success);
     },
     "07FF 00000017 0000002A 000000A1 0B"
     "  011F 0008 0000 0000"},
    {"QUON_UPDATE_RADIO_CONFIG with a 10-byte path: count 10", false,
     [](Message &m) {
         // No terminating zero is added by the codec: the ten characters give 000A, while the
         // firmware case had to pass its zero itself.
         m = Message(VM::QUON_UPDATE_RADIO_CONFIG, 43);
         m.SetText(VF::ConfigFilePath, "/cfg/r.cfg");
     },
     "07FF 0000001B 0000002B 000000A1 0C 000A 2F6366672F722E636667"},
    {"QUON_UPDATE_RADIO_CONFIG_RESPONSE refused with a device error and its text", false,
     [](Message &m) {
         m = Message(VM::QUON_UPDATE_RADIO_CONFIG_RESPONSE, 43);
         // R_DeviceError is 401, or 0191. The four characters of the text lengthen the status
         // parameter from 8 to 12 bytes and the message to 27.
         m.Add(llrp::Param::LLRPStatus)
             .Set(llrp::Field::StatusCode, llrp::StatusCode::R_DeviceError)
             .SetText(llrp::Field::ErrorDescription, "busy");
     },
     "07FF 0000001B 0000002B 000000A1 0D"
     "  011F 000C 0191 0004 62757379"},
    {"QUON_GET_RADIO_UPDATE_STATUS is the header alone", false,
     [](Message &m) { m = Message(VM::QUON_GET_RADIO_UPDATE_STATUS, 7); },
     "07FF 0000000F 00000007 000000A1 0E"},
    {"QUON_C2_COMMAND: subtype 16, then the command text", false,
     [](Message &m) {
         // Subtype 16 is 10 in hex, not to be confused with the 0A of the firmware update.
         m = Message(VM::QUON_C2_COMMAND, 100);
         m.SetText(VF::c2Command, "ver");
     },
     "07FF 00000014 00000064 000000A1 10 0003 766572"},
    {"QUON_C2_COMMAND_RESPONSE: the response text before the status", false,
     [](Message &m) {
         // The response text is a field of the message and therefore precedes the status, which is
         // a sub-parameter.
         m = Message(VM::QUON_C2_COMMAND_RESPONSE, 100);
         m.SetText(VF::c2Response, "5.2");
         m.Add(llrp::Param::LLRPStatus).Set(llrp::Field::StatusCode, llrp::StatusCode::M_Success);
     },
     "07FF 0000001C 00000064 000000A1 11 0003 352E32"
     "  011F 0008 0000 0000"},
};

// Each case is checked in both directions. An encoding or decoding error ends the test at that
// case, whereas a mere difference in bytes or text is recorded and the loop goes on.
TEST(VendorGolden, BuiltElementsEncodeToTheirBytesAndDecodeBack)
{
    for (const GoldenCase &c : kCases) {
        // Type and ID match the wrapper used for parameter cases; a message case overwrites them
        // in build.
        Message built(llrp::defs::SET_READER_CONFIG, 1);
        c.build(built);
        Bytes expected = c.parameterOnly ? testing::InSetReaderConfig(Hex(c.hex)) : Hex(c.hex);

        std::vector<uint8_t> encoded;
        ErrorDetails error = llrp::Encode(built, encoded);
        ASSERT_TRUE(error.ok()) << c.name << ": " << error.text;
        EXPECT_EQ(encoded, expected) << c.name;

        Message decoded;
        // Decodes the handwritten bytes rather than the encoder's output, so an error made alike
        // in both directions cannot cancel itself out. The registry must include the vendor
        // definitions for the elements to come back as their own types.
        error = llrp::Decode(expected, decoded, StandardAndVendorRegistry());
        ASSERT_TRUE(error.ok()) << c.name << ": " << error.text;
        // The trees are compared through their text form, which gives a readable difference on
        // failure.
        EXPECT_EQ(llrp::ToText(decoded), llrp::ToText(built)) << c.name;
    }
}

// Reads decoded values through their typed getters, which the text comparison above does not
// exercise.
TEST(VendorGolden, DecodedFieldsReadBackTyped)
{
    Message message;
    // The flag byte C0 sets both QT_Write and QT_Persist, a combination that the golden cases do
    // not have.
    Bytes frame = testing::InSetReaderConfig(Hex("03FF 0021 000000A1 000001E7 0001 00000000 C0"
                                                 "  03FF 000E 000000A1 000001E8 4000"));
    ASSERT_TRUE(llrp::Decode(frame, message, StandardAndVendorRegistry()).ok());
    const Element *qt = message.Child(VP::QuonImpinjQT);
    ASSERT_NE(qt, nullptr);
    EXPECT_TRUE(qt->Get<bool>(VF::QT_Write));
    EXPECT_TRUE(qt->Get<bool>(VF::QT_Persist));
    ASSERT_NE(qt->Child(VP::QTData), nullptr);
    EXPECT_EQ(qt->Child(VP::QTData)->Get<uint16_t>(VF::QT_Control), 0x4000);

    Bytes status = Hex("07FF 00000029 00000007 000000A1 0F 011F 0008 0000 0000"
                       "  03FF 0012 000000A1 000001F5 32 01 0002 6F6B");
    // Decodes into the Message used before; the checks from here on look up their elements afresh,
    // since qt belongs to the previous tree.
    ASSERT_TRUE(llrp::Decode(status, message, StandardAndVendorRegistry()).ok());
    EXPECT_TRUE(message.Is(VM::QUON_GET_RADIO_UPDATE_STATUS_RESPONSE));
    EXPECT_EQ(message.Id(), 7u);
    const Element *info = message.Child(VP::QuonRadioUpdateStatusInfo);
    ASSERT_NE(info, nullptr);
    // The byte 32 is hexadecimal, so the percentage is 50.
    EXPECT_EQ(info->Get<uint8_t>(VF::PercentageComplete), 50);
    EXPECT_EQ(info->Text(VF::StatusDescription), "ok");
}

} // namespace
} // namespace rfidlink::llrp_vendor
