// Parses a posted command document into an RmRequest (see the header).
#include "sim/rm/rm_xml_request_reader.h"

#include "rm/rm_xml_document.h"

#include <cstring>

namespace rfidlink::sim::rm {

namespace xml = rfidlink::rm;

namespace {

// Goes by the namespace URI, not the prefix, so a client may bind whatever prefix it likes. An
// element without a namespace counts as Other, the same as one from an unknown vocabulary.
RmVocab VocabularyOf(const xmlNode *node)
{
    if (node->ns == nullptr || node->ns->href == nullptr)
        return RmVocab::Other;
    if (std::strcmp(xml::CText(node->ns->href), xml::kRmNamespace) == 0)
        return RmVocab::Rm;
    if (std::strcmp(xml::CText(node->ns->href), xml::kQuonRmNamespace) == 0)
        return RmVocab::QuonRm;
    return RmVocab::Other;
}

// Both namespace and local name must agree, so an "id" from the vendor vocabulary is not taken for
// the standard one.
bool Is(const xmlNode *node, RmVocab vocabulary, const char *name)
{
    return VocabularyOf(node) == vocabulary && std::strcmp(xml::CText(node->name), name) == 0;
}

// The next element sibling from `node` on (itself included).
const xmlNode *Element(const xmlNode *node)
{
    // Steps over whitespace text and comments. Since `node` itself may be returned, callers pass
    // `next` to advance; passing the current element again would loop forever.
    while (node != nullptr && node->type != XML_ELEMENT_NODE)
        node = node->next;
    return node;
}

// The element's own text and CDATA children; entity references (never
// substituted) and nested elements add nothing.
std::string Content(const xmlNode *node)
{
    std::string text;
    // Pieces are joined in document order: text "ab", a CDATA section "c" and text "d" give
    // "abcd". An element without text gives an empty string.
    for (const xmlNode *child = node->children; child != nullptr; child = child->next)
        if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) &&
            child->content != nullptr)
            text += xml::CText(child->content);
    return text;
}

// Looks at the local name alone; ReadRmRequest checks the vocabulary separately.
std::optional<RmTargetKind> TargetKind(const xmlNode *node)
{
    const char *name = xml::CText(node->name);
    if (std::strcmp(name, "readerDevice") == 0)
        return RmTargetKind::ReaderDevice;
    if (std::strcmp(name, "readPoint") == 0)
        return RmTargetKind::ReadPoint;
    if (std::strcmp(name, "antennaReadPoint") == 0)
        return RmTargetKind::AntennaReadPoint;
    return std::nullopt;
}

// On false, `error` is set and `command` may be half filled, so the caller drops it. A command of
// any vocabulary is accepted and its vocabulary recorded.
bool ReadCommand(const xmlNode *node, RmRequestCommand &command, std::string &error)
{
    command.vocabulary = VocabularyOf(node);
    command.name = xml::CText(node->name);
    if (command.name.size() > kMaxNameBytes) {
        error = "command name too long";
        return false;
    }
    for (const xmlNode *argument = Element(node->children); argument != nullptr;
         argument = Element(argument->next)) {
        // Tested before the append, so 32 arguments pass and the 33rd refuses the document.
        if (command.arguments.size() == kMaxArgumentsPerCommand) {
            error = "too many arguments";
            return false;
        }
        RmRequestArgument read{xml::CText(argument->name), Content(argument)};
        if (read.name.size() > kMaxNameBytes) {
            error = "argument name too long";
            return false;
        }
        command.arguments.push_back(std::move(read));
    }
    return true;
}

} // namespace

std::string BoundedText(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return std::string(text);
    // With maxBytes 4 and the five bytes of "abcé", text[4] is a continuation byte, so `end` drops
    // to 3, where the character starts, and "abc" is returned. text[end] is in range because the
    // text is longer than maxBytes.
    std::size_t end = maxBytes;
    // Back off continuation bytes (10xxxxxx) to the start of the cut character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0U) == 0x80U)
        --end;
    return std::string(text.substr(0, end));
}

// The pointer leads into `arguments` and lasts until that vector changes. An argument sent empty
// gives a pointer to an empty string, not nullptr.
const std::string *RmRequestCommand::Argument(std::string_view argumentName) const
{
    for (const RmRequestArgument &argument : arguments)
        if (argument.name == argumentName)
            return &argument.value;
    return nullptr;
}

std::optional<RmRequest> ReadRmRequest(std::string_view body, std::string &error)
{
    // Checked before parsing, which also keeps the size within the int that libxml2 takes.
    if (body.size() > kMaxRequestBytes) {
        error = "request too large";
        return std::nullopt;
    }
    xml::XmlParserCtxtPtr context(xmlNewParserCtxt());
    if (!context) {
        error = "out of memory";
        return std::nullopt;
    }
    // No network, no DTD, no entity substitution; libxml2's default depth
    // and size limits stay in force.
    xml::XmlDocPtr doc(xmlCtxtReadMemory(context.get(), body.data(), static_cast<int>(body.size()), nullptr,
                                         nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    // Tested before the root so that it gets its own reason; malformed XML leaves `doc` null and
    // ends as "not a command document".
    if (doc && doc->intSubset != nullptr) {
        error = "document type declaration refused";
        return std::nullopt;
    }
    const xmlNode *root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (root == nullptr || !Is(root, RmVocab::Rm, "command")) {
        error = "not a command document";
        return std::nullopt;
    }
    RmRequest request;
    const xmlNode *target = nullptr;
    // The children may come in any order. A repeated id or targetName overwrites the earlier one,
    // while a second target element is refused.
    for (const xmlNode *child = Element(root->children); child != nullptr; child = Element(child->next)) {
        if (Is(child, RmVocab::Rm, "id")) {
            // Too long an id is cut, not refused: 70 ASCII bytes become the first 64.
            request.id = BoundedText(Content(child), kMaxNameBytes);
        } else if (Is(child, RmVocab::Rm, "targetName")) {
            request.targetName = BoundedText(Content(child), kMaxNameBytes);
        } else if (target == nullptr && VocabularyOf(child) != RmVocab::Other && TargetKind(child)) {
            target = child;
        } else {
            error = "unexpected element in command";
            return std::nullopt;
        }
    }
    if (target == nullptr) {
        error = "no target element";
        return std::nullopt;
    }
    request.target = *TargetKind(target);
    request.targetVocabulary = VocabularyOf(target);
    const xmlNode *node = Element(target->children);
    // The session is recognised only as the target's first child element; the elements after that
    // are read as commands.
    if (node != nullptr && Is(node, RmVocab::QuonRm, "sessionID")) {
        std::string session = Content(node);
        // Refused, not cut, since a shortened identifier would no longer be the one the client
        // sent.
        if (session.size() > kMaxSessionBytes) {
            error = "session identifier too long";
            return std::nullopt;
        }
        // An empty sessionID element still sets the optional, so it stays distinct from a target
        // without one.
        request.session = std::move(session);
        node = Element(node->next);
    }
    for (; node != nullptr; node = Element(node->next)) {
        if (request.commands.size() == kMaxCommandsPerRequest) {
            error = "too many commands";
            return std::nullopt;
        }
        RmRequestCommand command;
        if (!ReadCommand(node, command, error))
            return std::nullopt;
        request.commands.push_back(std::move(command));
    }
    if (request.commands.empty()) {
        error = "no command";
        return std::nullopt;
    }
    return request;
}

} // namespace rfidlink::sim::rm
