// Builds reply documents with libxml2 (see the header).
#include "sim/rm/rm_xml_reply_writer.h"

#include "rm/rm_xml_document.h"

#include <string_view>

namespace rfidlink::sim::rm {

namespace xml = rfidlink::rm;

namespace {

// Builds a reply as a libxml2 tree and dumps it to a string: the result code first, then either
// the commands' values under their target element or an error element. ReplyDocument owns the
// document, and the nodes added to it are released with it. A node that could not be made is
// passed on as null, and adding below null does nothing, so the two writers need no checks between
// steps. A target that is neither kind of read point is named as the reader device.
const char *TargetName(RmTargetKind target)
{
    switch (target) {
    case RmTargetKind::ReadPoint:
        return "readPoint";
    case RmTargetKind::AntennaReadPoint:
        return "antennaReadPoint";
    case RmTargetKind::ReaderDevice:
        break;
    }
    return "readerDevice";
}

// A reply document with both vocabularies declared on rm:reply.
class ReplyDocument {
public:
    ReplyDocument() : m_doc(xmlNewDoc(xml::XmlText("1.0")))
    {
        // After an early return m_root stays null, and Write then gives an empty string.
        if (!m_doc)
            return;
        m_root = xmlNewDocNode(m_doc.get(), nullptr, xml::XmlText("reply"), nullptr);
        if (m_root == nullptr)
            return;
        xmlDocSetRootElement(m_doc.get(), m_root);
        // A namespace is declared on a node, so the root has to exist first and gets its own
        // prefix only afterwards, through xmlSetNs.
        m_rm = xmlNewNs(m_root, xml::XmlText(xml::kRmNamespace), xml::XmlText("rm"));
        m_quonRm = xmlNewNs(m_root, xml::XmlText(xml::kQuonRmNamespace), xml::XmlText("quonrm"));
        xmlSetNs(m_root, m_rm);
    }

    xmlNode *Root() const { return m_root; }
    // A vocabulary other than Rm falls to the vendor namespace.
    xmlNs *Namespace(RmVocab vocabulary) const { return vocabulary == RmVocab::Rm ? m_rm : m_quonRm; }

    // A new child element holding `text` as a text node (none when empty).
    xmlNode *Add(xmlNode *parent, xmlNs *ns, const std::string &name, const std::string &text = {}) const
    {
        if (parent == nullptr)
            return nullptr;
        // The text is not passed here because xmlNewChild would take an "&" in it for the start of
        // an entity reference. A separate text node holds it literally, and the dump escapes it.
        xmlNode *node = xmlNewChild(parent, ns, xml::XmlText(name.c_str()), nullptr);
        if (node != nullptr && !text.empty())
            xmlAddChild(node, xmlNewDocTextLen(m_doc.get(), xml::XmlText(text.data()),
                                               static_cast<int>(text.size())));
        return node;
    }

    // The text as CDATA; a "]]>" inside it is split across two sections, so
    // the sections' contents joined are the text again.
    void AddCData(xmlNode *node, std::string_view text) const
    {
        if (node == nullptr)
            return;
        while (true) {
            // For "a]]>b" the match is at 1, so the first section is "a]]" and the rest, ">b",
            // becomes the second. Neither holds the closing mark. An empty text still makes one
            // empty section.
            const auto end = text.find("]]>");
            const std::string_view part =
                text.substr(0, end == std::string_view::npos ? text.size() : end + 2);
            xmlAddChild(node, xmlNewCDataBlock(m_doc.get(), xml::XmlText(part.data()),
                                               static_cast<int>(part.size())));
            if (end == std::string_view::npos)
                return;
            text.remove_prefix(end + 2);
        }
    }

    void AddValue(xmlNode *parent, xmlNs *ns, const RmValue &value) const
    {
        // A CDATA value is added with no text here, or its content would appear twice.
        xmlNode *node = Add(parent, ns, value.name, value.cdata ? std::string() : value.text);
        if (value.cdata)
            AddCData(node, value.text);
        for (const RmValue &child : value.children)
            AddValue(node, ns, child);
    }

    std::string Write() const
    {
        if (!m_doc || m_root == nullptr)
            return {};
        xmlChar *raw = nullptr;
        int size = 0;
        // Format 0 adds no line breaks or indentation, so the reply holds no whitespace that the
        // values did not bring.
        xmlDocDumpFormatMemoryEnc(m_doc.get(), &raw, &size, "UTF-8", 0);
        // The dump hands over a buffer that the caller must free, so it gets an owner before the
        // string is copied from it.
        const xml::XmlBufferPtr buffer(raw);
        return buffer ? std::string(xml::CText(buffer.get()), static_cast<std::size_t>(size)) : std::string();
    }

private:
    // Owns the whole tree; the raw pointers below lead into it and are not freed on their own.
    xml::XmlDocPtr m_doc;
    xmlNode *m_root = nullptr;
    xmlNs *m_rm = nullptr;
    xmlNs *m_quonRm = nullptr;
};

} // namespace

std::string WriteRmSuccess(RmTargetKind target, const std::vector<RmCommandResult> &results)
{
    ReplyDocument reply;
    reply.Add(reply.Root(), reply.Namespace(RmVocab::Rm), "resultCode", "0");
    // One target element per vocabulary, made when a command of it first answers.
    xmlNode *targets[2] = {nullptr, nullptr};
    for (const RmCommandResult &result : results) {
        const RmVocab vocabulary = result.vocabulary == RmVocab::Rm ? RmVocab::Rm : RmVocab::QuonRm;
        xmlNs *ns = reply.Namespace(vocabulary);
        // A reference to the slot, so the element made below is found again by later commands.
        // Commands in the order rm A, vendor B, rm C give one rm target with A and C, then a
        // vendor target with B, so the reply can differ from the request's order.
        xmlNode *&holder = targets[vocabulary == RmVocab::Rm ? 0 : 1];
        if (holder == nullptr)
            holder = reply.Add(reply.Root(), ns, TargetName(target));
        xmlNode *command = reply.Add(holder, ns, result.command);
        for (const RmValue &value : result.values)
            reply.AddValue(command, ns, value);
    }
    return reply.Write();
}

std::string WriteRmError(long resultCode, long customErrorCode, const std::string &description)
{
    ReplyDocument reply;
    xmlNs *rm = reply.Namespace(RmVocab::Rm);
    reply.Add(reply.Root(), rm, "resultCode", std::to_string(resultCode));
    // An injected reply may carry result code 0. It then has no error element, and the description
    // and custom code are dropped.
    if (resultCode == kRmResultOk)
        return reply.Write();
    xmlNode *error = reply.Add(reply.Root(), rm, "error");
    reply.Add(error, rm, "description", description);
    // The custom code goes into the vendor namespace, unlike the error element and description
    // around it.
    if (customErrorCode != 0)
        reply.Add(error, reply.Namespace(RmVocab::QuonRm), "customErrorCode",
                  std::to_string(customErrorCode));
    return reply.Write();
}

} // namespace rfidlink::sim::rm
