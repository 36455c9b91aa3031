// The vendor configuration parameters a reader keeps (see vendor_config.h).
#include "sim/vendor_config.h"

#include <algorithm>

#include "llrp_vendor/vendor_defs.h"
#include "llrp_vendor/vendor_types.h"

namespace rfidlink::sim {

using namespace rfidlink::llrp;

namespace {

namespace VP = llrp_vendor::VendorParam;
namespace VF = llrp_vendor::VendorField;

// A kept parameter: the QuonGeneralGetParams.RequestedData that names it and
// its body after a factory reset (none: absent until a client sets it).
struct VendorConfigItem {
    // Its subtype is the key of VendorBodies and what FindItem searches for.
    const TypeDef *type;
    // Numbers need not be unique: 8 names both portal parameters, so asking for 8 returns
    // whichever of the two are kept. An item with 0 has no number of its own and comes back only
    // when everything is asked for.
    uint8_t requestedData;
    std::vector<uint8_t> defaultBody;
};

// Built once, on the first call, and alive until the program ends, so the pointers FindItem hands
// out into it stay valid.
const std::vector<VendorConfigItem> &VendorConfigItems()
{
    // The portal's engineering parameters come with its configuration.
    static const std::vector<VendorConfigItem> items = {
        {&VP::QuonAutonomousState, 1, {0x00}},
        {&VP::QuonFilterList, 2, {0x00, 0x00, 0x00, 0x00}},
        {&VP::QuonPersistenceSaveParams, 3, {0x00}},
        {&VP::QuonDefaultSpec, 4, {}},
        {&VP::QuonRadioPowerState, 5, {0x80}},
        {&VP::QuonRadioDutyCycle, 6, {0x00}},
        {&VP::QuonCustomCommandOptions, 7, {0x00, 0x00, 0x00, 0x00}},
        {&VP::QuonPortalDirectionalityConfiguration, 8, {0x00}},
        {&VP::QuonPortalDirectionalityEngineerParameter, 8, std::vector<uint8_t>(12, 0x00)},
        {&VP::QuonGenericParameter, 0, {}},
    };
    return items;
}

const VendorConfigItem *FindItem(uint32_t subtype)
{
    for (const VendorConfigItem &item : VendorConfigItems())
        if (item.type->subtype == subtype)
            return &item;
    return nullptr;
}

// Appends v most significant byte first, the byte order of LLRP: 24 becomes 00 00 00 18. The shift
// is signed because the loop ends when it drops to -8.
void Put32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

// The range of match 0 includes its limits, while 2 and 3 leave theirs out: with lower -70, an
// RSSI of -70 matches under 0 but not under 2. An unknown match value matches every tag.
bool Matches(const RssiRule &rule, int8_t rssi)
{
    switch (rule.match) {
    case 0:
        return rssi >= rule.lower && rssi <= rule.upper;
    case 1:
        return rssi < rule.lower || rssi > rule.upper;
    case 2:
        return rssi > rule.lower;
    case 3:
        return rssi < rule.upper;
    default:
        return true;
    }
}

} // namespace

// A tag has to pass every rule, so their order does not matter. An inclusive rule drops the tags
// it does not match, an exclusive one those it does; other rule types drop nothing. With one
// inclusive rule for -70 to -50, a tag at -80 is not reported.
bool VendorSettings::Reports(int8_t rssi) const
{
    for (const RssiRule &rule : rssiRules) {
        const bool matched = Matches(rule, rssi);
        if ((rule.ruleType == 0 && !matched) || (rule.ruleType == 1 && matched))
            return false;
    }
    return true;
}

// Items without a default body get no entry at all, so AddVendorConfig, which walks the entries,
// does not return them until one is stored.
VendorBodies DefaultVendorBodies()
{
    VendorBodies bodies;
    for (const VendorConfigItem &item : VendorConfigItems())
        if (!item.defaultBody.empty())
            bodies[item.type->subtype] = item.defaultBody;
    return bodies;
}

bool IsVendor161(const Element &custom)
{
    return custom.Def().IsCustom() && custom.Has(Field::VendorIdentifier) &&
           custom.Get<uint32_t>(Field::VendorIdentifier) == llrp_vendor::kVendorId;
}

const Element *DecodeVendorBody(uint32_t subtype, std::span<const uint8_t> body, Message &holder)
{
    // Type and length of two bytes each, then vendor identifier and subtype of four bytes each.
    constexpr std::size_t kCustomHeader = 12;
    // The parameter's length field has 16 bits and counts the header too, so a body may have at
    // most 65523 bytes; a longer one would wrap the cast to uint16_t below.
    if (body.size() > 0xFFFF - kCustomHeader)
        return nullptr;
    // The body goes back inside a SET_READER_CONFIG of its own, where the
    // decoder reads it as the vendor type with every check of that type.
    std::vector<uint8_t> frame = {0x04, 0x03};
    // The message length covers the 10-byte message header, the ResetToFactoryDefault byte and the
    // whole Custom parameter: 24 for a one-byte body.
    Put32(frame, static_cast<uint32_t>(10 + 1 + kCustomHeader + body.size()));
    Put32(frame, 0);
    frame.push_back(0); // ResetToFactoryDefault
    const auto length = static_cast<uint16_t>(kCustomHeader + body.size());
    // 0x03FF is type 1023, LLRP's Custom parameter; its length follows high byte first.
    frame.insert(frame.end(), {0x03, 0xFF, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
    Put32(frame, llrp_vendor::kVendorId);
    Put32(frame, subtype);
    frame.insert(frame.end(), body.begin(), body.end());
    DecodeOptions checked;
    checked.checkEnumerations = true;
    if (!Decode(frame, holder, llrp_vendor::StandardAndVendorRegistry(), checked).ok())
        return nullptr;
    for (const Element &child : holder.Children())
        if (child.Def().vendorDefined && child.Def().subtype == subtype)
            return &child;
    return nullptr;
}

// Runs from the general to the particular: vendor support, known subtype, decodable body, then
// what this reader's capabilities allow. It only judges the parameter and stores nothing; an empty
// ConfigRefusal means accepted.
ConfigRefusal CheckVendorConfig(const Capabilities &caps, const Element &custom)
{
    if (!caps.vendor)
        return ParameterRefusal(StatusCode::P_UnsupportedParameter, "no vendor extensions on this reader",
                                {&custom.Def()});
    // A Custom that is not of this vendor is looked up as 0, so that its own subtype, which may
    // equal one in the table, is not mistaken for ours.
    const uint32_t subtype = IsVendor161(custom) ? custom.Get<uint32_t>(Field::ParameterSubtype) : 0;
    const VendorConfigItem *item = FindItem(subtype);
    if (!item)
        return ParameterRefusal(StatusCode::P_UnsupportedParameter,
                                "not a vendor configuration parameter of this reader", {&custom.Def()});
    // Has to outlive param, which points into it.
    Message holder;
    const Element *param = DecodeVendorBody(subtype, custom.Bytes(Field::Data), holder);
    if (!param)
        return ParameterRefusal(StatusCode::P_ParameterError,
                                std::string(item->type->name) + " is not a valid parameter", {item->type});
    const VendorCapabilities &vendor = *caps.vendor;
    if (param->Is(VP::QuonRadioPowerState) && !vendor.radioPowerState)
        return ParameterRefusal(StatusCode::P_ParameterError, "this reader has no radio power control",
                                {item->type});
    if (param->Is(VP::QuonRadioDutyCycle)) {
        if (vendor.dutyCycles.empty())
            return ParameterRefusal(StatusCode::P_ParameterError, "this reader has no duty cycle table",
                                    {item->type});
        // The index counts from 0: with four entries, 3 is accepted and 4 refused.
        if (param->Get<uint8_t>(VF::DutyCycleIndex) >= vendor.dutyCycles.size())
            return FieldRefusal("DutyCycleIndex is not an index of the duty cycle table", {item->type},
                                VF::DutyCycleIndex);
    }
    // A list that leaves the filter off is accepted even by a reader without RSSI filtering.
    if (param->Is(VP::QuonFilterList) && param->Get<bool>(VF::UseFilter) && !vendor.rssiFilter)
        return ParameterRefusal(StatusCode::P_ParameterError, "this reader cannot filter tags on RSSI",
                                {item->type});
    if (param->Is(VP::QuonPortalDirectionalityConfiguration))
        for (const Element &source : param->Children(VP::QuonPortalDirectionalitySource))
            for (const Element &antenna : source.Children(VP::QuonPortalDirectionalityAntenna)) {
                // Antenna IDs count from 1, so 0 is refused as well as anything above the antenna
                // count.
                const uint16_t id = antenna.Get<uint16_t>(VF::AntennaID);
                if (id < 1 || id > caps.antennas)
                    return FieldRefusal("a portal source names an antenna the reader does not have",
                                        {item->type, &source.Def(), &antenna.Def()}, VF::AntennaID);
            }
    return {};
}

// Starts from the defaults, radio on and no rules, and changes only what a kept body and the
// capabilities both support.
VendorSettings ReadVendorSettings(const Capabilities &caps, const VendorBodies &bodies)
{
    VendorSettings settings;
    if (!caps.vendor)
        return settings;
    // An absent body and one that does not decode both give nullptr, which leaves the default in
    // place.
    auto decoded = [&](const TypeDef &type, Message &holder) -> const Element * {
        const auto it = bodies.find(type.subtype);
        return it == bodies.end() ? nullptr : DecodeVendorBody(type.subtype, it->second, holder);
    };
    Message powerHolder;
    if (const Element *power = decoded(VP::QuonRadioPowerState, powerHolder);
        power && caps.vendor->radioPowerState)
        settings.radioOn = power->Get<bool>(VF::RadioPowerState);
    Message filterHolder;
    const Element *list = decoded(VP::QuonFilterList, filterHolder);
    // Returning here keeps radioOn as read above, so the power state has to be read before the
    // filter.
    if (!list || !list->Get<bool>(VF::UseFilter) || !caps.vendor->rssiFilter)
        return settings;
    for (const Element &rule : list->Children(VP::QuonFilterRule)) {
        const Element *range = rule.Child(VP::QuonFilterRSSIRange);
        if (!range)
            continue; // a time range: the emulator's tags are always in time
        RssiRule entry;
        entry.ruleType = rule.Get<uint8_t>(VF::RuleType);
        entry.match = range->Get<uint8_t>(VF::Match);
        std::vector<int8_t> limits;
        for (const Element &peak : range->Children(Param::PeakRSSI))
            limits.push_back(peak.Get<int8_t>(Field::PeakRSSI));
        // The first limit is the lower one and the second the upper; further ones are ignored. A
        // single -60 becomes both, so match 0 then accepts only -60. Without limits the full range
        // -128 to 127 stays.
        if (!limits.empty()) {
            entry.lower = limits.front();
            entry.upper = limits.size() > 1 ? limits[1] : limits.front();
        }
        settings.rssiRules.push_back(entry);
    }
    return settings;
}

// Collects the requested numbers first, then walks the bodies once, so a parameter named by
// several requests is still added only once, in ascending order of subtype.
void AddVendorConfig(const VendorBodies &bodies, const Message &request, Element &response)
{
    std::vector<uint8_t> asked;
    for (const Element &custom : request.Children())
        if (IsVendor161(custom) &&
            custom.Get<uint32_t>(Field::ParameterSubtype) == VP::QuonGeneralGetParams.subtype) {
            // The number is read straight from the first byte of the undecoded body; an empty body
            // counts as 0, everything.
            const std::span<const uint8_t> data = custom.Bytes(Field::Data);
            asked.push_back(data.empty() ? 0 : data[0]);
        }
    // Asked for everything, the reader answers with its vendor parameters unasked.
    if (asked.empty() && request.Get<uint8_t>(Field::RequestedData) == 0)
        asked.push_back(0);
    for (const auto &[subtype, body] : bodies) {
        // A kept subtype outside the table gives nullptr here and is returned only when 0 was
        // asked for.
        const VendorConfigItem *item = FindItem(subtype);
        const bool wanted = std::any_of(asked.begin(), asked.end(), [&](uint8_t requested) {
            return requested == 0 || (item != nullptr && item->requestedData == requested);
        });
        if (wanted)
            response.Add(Param::Custom)
                .Set(Field::VendorIdentifier, llrp_vendor::kVendorId)
                .Set(Field::ParameterSubtype, subtype)
                .SetBytes(Field::Data, body);
    }
}

} // namespace rfidlink::sim
