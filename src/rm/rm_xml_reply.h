// Reading an RM XML reply.
//
// A reply is parsed once, when it is taken, and read through paths of
// element names such as {"g1:reply", "g3:readerDevice", "g3:doLogin",
// "g3:sessionID"}: the names are joined with "/" after a leading "/" and
// evaluated as XPath with g1 bound to the rm vocabulary and g3 to quonrm.
// A value is the text of the first matching element (its text and CDATA
// content, in document order); a list is the texts of all of them.
//
// The reply comes from the network and is read as hostile: the parser loads
// nothing from the network or from files (no DTD, no external entity, no
// XInclude), substitutes no entity (a reference to one reads as nothing),
// keeps libxml2's default depth limit, and a reply of more than
// kMaxReplyBytes is not parsed at all. A reply that does not parse holds no
// value: every reading of it returns false or nothing. Texts copied out are
// bounded by the caller's buffer.
#pragma once

#include "rm/rm_xml_document.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace rfidlink::rm {

inline constexpr std::size_t kMaxReplyBytes = std::size_t{16} << 20; // 16 MiB

enum class RmReplyState {
    Empty,    // no text at all
    Parsed,   // an XML document
    NotXml,   // text that does not parse as XML (or that the parser's limits refused)
    TooLarge, // more than kMaxReplyBytes; not parsed
};

using RmXmlPath = std::initializer_list<std::string_view>;

class CRmXmlReply {
public:
    explicit CRmXmlReply(std::string_view text);

    RmReplyState State() const { return m_state; }
    std::size_t Size() const { return m_size; }

    // The first match's text into `out` (wide, at most capacity - 1
    // characters, cut at a whole character, terminated). False, and `out`
    // empty when there is room for the terminator, when nothing matches.
    bool ReadValue(RmXmlPath path, wchar_t *out, std::size_t capacity) const;
    // The first match's text as UTF-8, at most `maxBytes` of it (cut at a whole character).
    bool ReadValue(RmXmlPath path, std::string &out, std::size_t maxBytes = kMaxReplyBytes) const;
    // The first match's text as a decimal integer (surrounding white space
    // allowed); false, and `out` untouched, when nothing matches or the text
    // is no such number.
    bool ReadNumber(RmXmlPath path, long long &out) const;
    // As ReadNumber, clamped to 0 ... UINT32_MAX (a count, a size, a port).
    bool ReadCount(RmXmlPath path, uint32_t &out) const;
    // As the wide ReadValue, but `field` keeps what it held when nothing
    // matches: for a caller's record, whose values the reply did not carry.
    bool ReadField(RmXmlPath path, wchar_t *field, std::size_t capacity) const;
    // Every match's text, in document order, each as at most `maxCharacters` wide characters.
    std::vector<std::wstring> ReadList(RmXmlPath path, std::size_t maxCharacters) const;

private:
    // The matching elements, in document order (empty when the reply did not parse).
    XmlXPathObjectPtr Evaluate(RmXmlPath path) const;

    RmReplyState m_state = RmReplyState::Empty;
    std::size_t m_size = 0;
    XmlDocPtr m_doc;
};

} // namespace rfidlink::rm
