// RM XML request envelopes: a command document built with libxml2 and
// written out as the body the HTTP client posts to the reader's "Control"
// resource.
//
// Two forms exist. The standard form carries EPCglobal reader-management
// commands:
//
//   <rm:command xmlns:xsi=... xmlns:rm=... xmlns:epcglobal=...
//               xsi:schemaLocation="urn:epcglobal:rm:xsd:1 /Data/RmCommand.xsd">
//     <rm:id>102</rm:id><rm:targetName>Read Point 1</rm:targetName>
//     <rm:readPoint><rm:getAdminStatus/></rm:readPoint>
//   </rm:command>
//
// The vendor form declares UTF-8 as encoding, adds the quonrm vocabulary,
// has no schema location, and holds its commands in quonrm:readerDevice
// (or quonrm:antennaReadPoint), whose first child is quonrm:sessionID when
// the command carries the session.
//
// Every text of the caller (target name, session, argument values) enters the
// document as a text node, so libxml2 escapes it when the document is
// written. The document is written formatted and every carriage return and
// line feed is then removed, so the body is one line; line breaks inside a
// value are kept by writing them as character references (&#10;, &#13;).
// A text that is not valid UTF-8 or holds a character XML 1.0 does not allow
// is refused, and so is an element name that is not an XML name.
#pragma once

#include <rfidlink/status.h>
#include <rfidlink/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace rfidlink::rm {

enum class RmVocabulary {
    Rm,     // urn:epcglobal:rm:xsd:1, prefix "rm"
    QuonRm, // urn:quonrfid:rm:xsd:1, prefix "quonrm"
};

// What the command addresses, and so the element that holds it.
enum class RmTarget {
    ReaderDevice,     // rm:readerDevice / quonrm:readerDevice
    ReadPoint,        // rm:readPoint (standard form only)
    AntennaReadPoint, // rm:antennaReadPoint / quonrm:antennaReadPoint
};

// One argument: a child element of the command, in the command's vocabulary,
// holding `value` as its text.
struct RmXmlArgument {
    std::string_view name;
    std::string_view value; // UTF-8
};

// One command element (a local name, without prefix) and its arguments.
struct RmXmlCommand {
    RmVocabulary vocabulary;
    std::string_view name;
    std::span<const RmXmlArgument> arguments = {};
};

inline std::string_view RmXmlBool(bool value)
{
    return value ? "true" : "false";
}

// How a build ended: RFID_API_SUCCESS with the body; RFID_API_PARAM_ERROR
// when a text or a name cannot go into the document (`element` names the
// element it was meant for, never the text itself, which may be a password);
// RFID_API_CANNOT_ALLOC_MEM when libxml2 fails.
struct RmXmlBuildResult {
    RFID_STATUS status = RFID_API_SUCCESS;
    std::string element;
};

// The standard form. A command of the quonrm vocabulary among the commands
// declares quonrm on the root as well.
RmXmlBuildResult BuildStandardRequest(uint32_t id, RmTarget target, std::string_view targetName,
                                      std::span<const RmXmlCommand> commands, std::string &body);

// The vendor form; `session` (the session identifier, possibly empty) is
// carried when given. A read-point target has no vendor form and is refused.
RmXmlBuildResult BuildVendorRequest(uint32_t id, RmTarget target, std::string_view targetName,
                                    std::optional<std::string_view> session,
                                    std::span<const RmXmlCommand> commands, std::string &body);

} // namespace rfidlink::rm
