// Reading an RM XML reply (see rm_xml_reply.h).
#include "rm/rm_xml_reply.h"

#include "platform/text.h"

#include <libxml/xpathInternals.h>

#include <algorithm>
#include <charconv>
#include <limits>

namespace rfidlink::rm {
namespace {

// Never XML_PARSE_NOENT (entity substitution), XML_PARSE_DTDLOAD,
// XML_PARSE_DTDATTR, XML_PARSE_XINCLUDE or XML_PARSE_HUGE; errors are not
// printed, the document is just refused.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// The last whole-character boundary at or before `size` in UTF-8 `text`.
std::size_t WholeCharacters(std::string_view text, std::size_t size)
{
    // A byte of the form 10xxxxxx continues a character, so the cut moves back until the first
    // byte left out starts one. For "aé" (61 C3 A9) and size 2, text[2] is A9, so the size drops
    // to 1 and the half character goes too.
    while (size > 0 && size < text.size() && (static_cast<unsigned char>(text[size]) & 0xC0U) == 0x80U) {
        --size;
    }
    return size;
}

// Appends the text and CDATA content under `element`, in document order, up
// to `maxBytes` in all. Entity references are not followed. Returns false
// when the text was cut.
bool CollectText(const xmlNode *element, std::string &out, std::size_t maxBytes)
{
    // The walk uses the tree's own links instead of recursion, so deeply nested replies cost no
    // stack. An element without children leaves the text as it was.
    const xmlNode *node = element->children;
    while (node != nullptr) {
        if ((node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) &&
            node->content != nullptr) {
            const std::string_view piece(CText(node->content));
            // This subtraction relies on the text never being longer than maxBytes on entry;
            // callers clear it first.
            const std::size_t room = maxBytes - out.size();
            if (piece.size() > room) {
                out.append(piece.substr(0, WholeCharacters(piece, room)));
                return false;
            }
            out.append(piece);
        }
        // Only elements are descended into, which is what keeps the content behind an entity
        // reference node out of the text.
        if (node->type == XML_ELEMENT_NODE && node->children != nullptr) {
            node = node->children;
            continue;
        }
        // With no sibling left, climb to the nearest ancestor that has one. Stopping at the
        // starting element keeps its own siblings out of the result.
        while (node != element && node->next == nullptr) {
            node = node->parent;
        }
        if (node == element) {
            break;
        }
        node = node->next;
    }
    return true;
}

bool IsXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

CRmXmlReply::CRmXmlReply(std::string_view text) : m_size(text.size())
{
    if (text.empty()) {
        m_state = RmReplyState::Empty;
        return;
    }
    if (text.size() > kMaxReplyBytes) {
        m_state = RmReplyState::TooLarge;
        return;
    }
    // Set before parsing, so a parser that can't be created and a text that is refused both end in
    // this state.
    m_state = RmReplyState::NotXml;
    const XmlParserCtxtPtr parser(xmlNewParserCtxt());
    if (!parser) {
        return;
    }
    m_doc.reset(xmlCtxtReadMemory(parser.get(), text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                  kParseOptions));
    if (m_doc && xmlDocGetRootElement(m_doc.get()) != nullptr) {
        m_state = RmReplyState::Parsed;
    } else {
        m_doc.reset();
    }
}

// Builds an absolute path from the steps, so {"g1:a", "g1:b"} becomes "/g1:a/g1:b". A non-null
// result holds at least one node, which lets callers take nodeTab[0] unchecked. The nodes belong
// to m_doc, not to the result.
XmlXPathObjectPtr CRmXmlReply::Evaluate(RmXmlPath path) const
{
    if (!m_doc || path.size() == 0) {
        return nullptr;
    }
    std::string expression;
    for (const std::string_view step : path) {
        const std::string name(step);
        // Each step must be a plain qualified name, so predicates, wildcards and extra slashes
        // can't enter the expression. An embedded NUL is refused separately because the name check
        // would stop reading there.
        if (step.empty() || step.find('\0') != std::string_view::npos ||
            xmlValidateQName(XmlText(name.c_str()), 0) != 0) {
            return nullptr;
        }
        expression += '/';
        expression += name;
    }
    const XmlXPathContextPtr context(xmlXPathNewContext(m_doc.get()));
    if (context) {
        context->error = [](void *, xmlError *) {}; // a path that does not evaluate just reads as nothing
    }
    if (!context || xmlXPathRegisterNs(context.get(), XmlText(kReplyRmPrefix), XmlText(kRmNamespace)) != 0 ||
        xmlXPathRegisterNs(context.get(), XmlText(kReplyQuonRmPrefix), XmlText(kQuonRmNamespace)) != 0) {
        return nullptr;
    }
    XmlXPathObjectPtr result(xmlXPathEvalExpression(XmlText(expression.c_str()), context.get()));
    if (!result || result->type != XPATH_NODESET || xmlXPathNodeSetIsEmpty(result->nodesetval)) {
        return nullptr;
    }
    return result;
}

// An element that exists but is empty gives true with an empty text, and a text cut at maxBytes
// also counts as read.
bool CRmXmlReply::ReadValue(RmXmlPath path, std::string &out, std::size_t maxBytes) const
{
    out.clear();
    const XmlXPathObjectPtr result = Evaluate(path);
    if (!result) {
        return false;
    }
    const xmlNode *node = result->nodesetval->nodeTab[0];
    if (node->type != XML_ELEMENT_NODE) {
        return false;
    }
    CollectText(node, out, maxBytes);
    return true;
}

bool CRmXmlReply::ReadValue(RmXmlPath path, wchar_t *out, std::size_t capacity) const
{
    // Terminating the buffer first makes a failed read yield an empty string, whereas ReadField
    // alone leaves the field as it was.
    if (out != nullptr && capacity > 0) {
        out[0] = L'\0';
    }
    return ReadField(path, out, capacity);
}

bool CRmXmlReply::ReadNumber(RmXmlPath path, long long &out) const
{
    constexpr std::size_t kLongestNumber = 64;
    std::string text;
    // Asking for one byte beyond the limit reveals an overlong text: 70 digits arrive as 65 and
    // are refused, not read as a shorter number.
    if (!ReadValue(path, text, kLongestNumber + 1) || text.size() > kLongestNumber) {
        return false;
    }
    std::string_view digits(text);
    while (!digits.empty() && IsXmlSpace(digits.front())) {
        digits.remove_prefix(1);
    }
    while (!digits.empty() && IsXmlSpace(digits.back())) {
        digits.remove_suffix(1);
    }
    long long value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole trimmed text must be the number: " 42 " gives 42, while "42x" or a value outside
    // long long fails and leaves the output untouched.
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) {
        return false;
    }
    out = value;
    return true;
}

bool CRmXmlReply::ReadCount(RmXmlPath path, uint32_t &out) const
{
    long long value = 0;
    if (!ReadNumber(path, value)) {
        return false;
    }
    // Out-of-range values are clamped, not refused: -5 becomes 0 and 5000000000 becomes
    // 4294967295.
    out = static_cast<uint32_t>(std::clamp<long long>(value, 0, std::numeric_limits<uint32_t>::max()));
    return true;
}

bool CRmXmlReply::ReadField(RmXmlPath path, wchar_t *field, std::size_t capacity) const
{
    std::string text;
    // A wide character takes at most four UTF-8 bytes.
    if (field == nullptr || capacity == 0 || !ReadValue(path, text, (capacity - 1) * 4)) {
        return false;
    }
    platform::Utf8ToWide(text, field, capacity); // cut to the buffer; libxml2 gave valid UTF-8
    return true;
}

std::vector<std::wstring> CRmXmlReply::ReadList(RmXmlPath path, std::size_t maxCharacters) const
{
    std::vector<std::wstring> texts;
    const XmlXPathObjectPtr result = Evaluate(path);
    if (!result) {
        return texts;
    }
    const xmlNodeSet *nodes = result->nodesetval;
    std::string text;
    std::wstring wide;
    for (int i = 0; i < nodes->nodeNr; ++i) {
        const xmlNode *node = nodes->nodeTab[i];
        if (node->type != XML_ELEMENT_NODE) {
            continue;
        }
        // CollectText appends and counts what is already there against its limit, so the reused
        // buffer must be emptied for each node.
        text.clear();
        // Capping the character count before multiplying keeps a huge maxCharacters from
        // overflowing.
        CollectText(node, text, std::min(maxCharacters, kMaxReplyBytes) * 4);
        platform::Utf8ToWide(text, wide);
        // The byte limit allows four bytes per character, so ASCII text can still come out up to
        // four times too long and is cut here.
        if (wide.size() > maxCharacters) {
            wide.resize(maxCharacters);
        }
        texts.push_back(wide);
    }
    return texts;
}

} // namespace rfidlink::rm
