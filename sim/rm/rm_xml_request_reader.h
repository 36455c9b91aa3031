// Reading an RM XML command document that a client posted: the target, the
// session it carries and its commands with their arguments.
//
// The body is untrusted. It is parsed with libxml2 loading nothing from the
// network or from files and substituting no entity; names, counts and the
// session are bounded, and a document outside those bounds is refused as a
// whole.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rfidlink::sim::rm {

inline constexpr std::size_t kMaxRequestBytes = std::size_t{1} << 20; // larger bodies: HTTP 413
inline constexpr std::size_t kMaxCommandsPerRequest = 32;
inline constexpr std::size_t kMaxArgumentsPerCommand = 32;
inline constexpr std::size_t kMaxNameBytes = 64;     // element names (commands, arguments)
inline constexpr std::size_t kMaxSessionBytes = 260; // the session identifier

enum class RmVocab {
    Rm,     // urn:epcglobal:rm:xsd:1
    QuonRm, // urn:quonrfid:rm:xsd:1
    Other,  // any other namespace, or none
};

enum class RmTargetKind { ReaderDevice, ReadPoint, AntennaReadPoint };

struct RmRequestArgument {
    std::string name; // local name
    std::string value;
};

struct RmRequestCommand {
    RmVocab vocabulary = RmVocab::Other;
    std::string name; // local name
    std::vector<RmRequestArgument> arguments;

    // The text of the first argument of that local name, or nullptr.
    const std::string *Argument(std::string_view argumentName) const;
};

struct RmRequest {
    std::string id;
    std::string targetName;
    RmTargetKind target = RmTargetKind::ReaderDevice;
    RmVocab targetVocabulary = RmVocab::Rm; // Rm: standard form, QuonRm: vendor form
    std::optional<std::string> session;     // quonrm:sessionID, when the target holds one
    std::vector<RmRequestCommand> commands;
};

// At most `maxBytes` of `text`, cut at a whole UTF-8 character.
std::string BoundedText(std::string_view text, std::size_t maxBytes);

// The request of `body`, or nothing (with the reason in `error`, a fixed text
// holding nothing of the body) when it is no command document or breaks a bound.
std::optional<RmRequest> ReadRmRequest(std::string_view body, std::string &error);

} // namespace rfidlink::sim::rm
