// The vendor (161) configuration parameters a reader with vendor
// capabilities keeps: which ones there are and their values after a factory
// reset, their checks, the settings among them that change an inventory (radio
// power, the RSSI filter) and the GET_READER_CONFIG answer that returns them.
//
// SET_READER_CONFIG reaches the reader with them as plain Custom parameters;
// each is kept as its encoded body, returned as it was sent, and read as its
// vendor type by decoding that body (DecodeVendorBody).
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "llrp/codec/codec.h"
#include "sim/config_checks.h"
#include "sim/sim_config.h"

namespace rfidlink::sim {

using VendorBodies = std::map<uint32_t, std::vector<uint8_t>>; // by subtype

// What the kept bodies mean for an inventory.
struct RssiRule {
    uint8_t ruleType = 0; // QuonFilterRuleType: 0 inclusive, 1 exclusive, 2 continue
    uint8_t match = 0;    // QuonFilterMatch
    int8_t lower = -128, upper = 127;
};
struct VendorSettings {
    bool radioOn = true;
    std::vector<RssiRule> rssiRules; // empty: no RSSI filter in use
    // Whether the filter lets a tag seen at this RSSI be reported.
    bool Reports(int8_t rssi) const;
};

// The bodies of a reader just out of the factory.
VendorBodies DefaultVendorBodies();

// Whether the Custom parameter is a vendor parameter of this vendor.
bool IsVendor161(const llrp::Element &custom);

// The parameter of that subtype decoded from its body; it lives in holder.
// nullptr when the body is not a valid parameter of the type.
const llrp::Element *DecodeVendorBody(uint32_t subtype, std::span<const uint8_t> body, llrp::Message &holder);

// One Custom parameter of a SET_READER_CONFIG.
ConfigRefusal CheckVendorConfig(const Capabilities &caps, const llrp::Element &custom);

VendorSettings ReadVendorSettings(const Capabilities &caps, const VendorBodies &bodies);

// The kept parameters a GET_READER_CONFIG asks for: the ones its
// QuonGeneralGetParams name, or all of them when it asks for everything.
void AddVendorConfig(const VendorBodies &bodies, const llrp::Message &request, llrp::Element &response);

} // namespace rfidlink::sim
