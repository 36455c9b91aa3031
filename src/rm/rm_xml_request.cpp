// RM XML request envelopes (see rm_xml_request.h).
#include "rm/rm_xml_request.h"

#include "platform/text.h"
#include "rm/rm_xml_document.h"

#include <libxml/chvalid.h>

#include <algorithm>
#include <string>

namespace rfidlink::rm {
namespace {

// A text libxml2 can write as it is: valid UTF-8 of characters XML 1.0 allows.
bool IsXmlText(std::string_view text)
{
    std::wstring wide;
    if (!platform::Utf8ToWide(text, wide)) {
        return false;
    }
    // A control character such as U+0001 is refused, while tab, carriage return and line feed
    // pass. An empty text passes too and later gives an element without content.
    return std::all_of(wide.begin(), wide.end(),
                       [](wchar_t c) { return xmlIsCharQ(static_cast<unsigned int>(c)) != 0; });
}

bool IsXmlName(std::string_view name)
{
    // The copy supplies the terminator libxml2 needs. An embedded NUL is refused because
    // validation would stop there, and a name with a colon such as "rm:id" fails as an NCName:
    // prefixes come from the namespace alone.
    const std::string terminated(name);
    return !name.empty() && name.find('\0') == std::string_view::npos &&
           xmlValidateNCName(XmlText(terminated.c_str()), 0) == 0;
}

// Builds one document and remembers its first failure. Start must succeed before elements are
// added, since they need the document and the root. After a failure Element, TextElement and Write
// do nothing, so a caller may chain calls and look at Result once at the end.
class RequestBuilder {
public:
    RmXmlBuildResult Failed(RFID_STATUS status, std::string_view element)
    {
        // Only the first failure is stored, so a later one cannot replace the element name that
        // tells where the build went wrong.
        if (m_result.status == RFID_API_SUCCESS) {
            m_result = {status, std::string(element)};
        }
        return m_result;
    }
    bool Ok() const { return m_result.status == RFID_API_SUCCESS; }

    // The document and its root rm:command with the declarations of the form.
    bool Start(bool vendorForm)
    {
        m_doc.reset(xmlNewDoc(XmlText("1.0")));
        if (!m_doc) {
            Failed(RFID_API_CANNOT_ALLOC_MEM, "rm:command");
            return false;
        }
        xmlNode *root = xmlNewDocNode(m_doc.get(), nullptr, XmlText("command"), nullptr);
        if (root == nullptr) {
            Failed(RFID_API_CANNOT_ALLOC_MEM, "rm:command");
            return false;
        }
        // From here the document owns the root and frees it with the rest of the tree; m_root is
        // only a borrowed pointer.
        xmlDocSetRootElement(m_doc.get(), root);
        m_root = root;
        xmlNs *xsi = xmlNewNs(root, XmlText(kXsiNamespace), XmlText("xsi"));
        m_rm = xmlNewNs(root, XmlText(kRmNamespace), XmlText("rm"));
        const xmlNs *epcglobal = xmlNewNs(root, XmlText(kEpcglobalNamespace), XmlText("epcglobal"));
        if (xsi == nullptr || m_rm == nullptr || epcglobal == nullptr) {
            Failed(RFID_API_CANNOT_ALLOC_MEM, "rm:command");
            return false;
        }
        // The root is created without a namespace because the rm declaration needs an existing
        // node to sit on; it can be assigned only now.
        xmlSetNs(root, m_rm);
        if (vendorForm) {
            // The vendor form declares quonrm at once and leaves before the schema location is
            // added.
            return QuonRm() != nullptr;
        }
        if (xmlNewNsProp(root, xsi, XmlText("schemaLocation"),
                         XmlText("urn:epcglobal:rm:xsd:1 /Data/RmCommand.xsd")) == nullptr) {
            Failed(RFID_API_CANNOT_ALLOC_MEM, "rm:command");
            return false;
        }
        return true;
    }

    // The quonrm declaration on the root, made when first needed.
    xmlNs *QuonRm()
    {
        // The declaration is kept and reused, because libxml2 refuses a second declaration of the
        // same prefix on one node. A standard request with only rm commands never gets here and
        // stays free of quonrm.
        if (m_quonRm == nullptr) {
            m_quonRm = xmlNewNs(m_root, XmlText(kQuonRmNamespace), XmlText("quonrm"));
            if (m_quonRm == nullptr) {
                Failed(RFID_API_CANNOT_ALLOC_MEM, "rm:command");
            }
        }
        return m_quonRm;
    }

    xmlNs *Namespace(RmVocabulary vocabulary) { return vocabulary == RmVocabulary::Rm ? m_rm : QuonRm(); }

    // A new empty element under `parent`; nullptr (and the failure kept) when it cannot be made.
    xmlNode *Element(xmlNode *parent, RmVocabulary vocabulary, std::string_view name)
    {
        if (!Ok()) {
            return nullptr;
        }
        if (!IsXmlName(name)) {
            Failed(RFID_API_PARAM_ERROR, name);
            return nullptr;
        }
        // A null namespace means that declaring quonrm failed; QuonRm has already recorded that,
        // so nothing is added here.
        xmlNs *ns = Namespace(vocabulary);
        if (ns == nullptr) {
            return nullptr;
        }
        const std::string terminated(name);
        xmlNode *node = xmlNewDocNode(m_doc.get(), ns, XmlText(terminated.c_str()), nullptr);
        if (node == nullptr || !Adopt(parent, node)) {
            Failed(RFID_API_CANNOT_ALLOC_MEM, name);
            return nullptr;
        }
        return node;
    }

    // An element holding `text`; line breaks go in as character references.
    xmlNode *TextElement(xmlNode *parent, RmVocabulary vocabulary, std::string_view name,
                         std::string_view text)
    {
        // The text is checked before the element is made, so a refused value leaves no empty
        // element behind. After an earlier failure the check is skipped and Element returns
        // nullptr.
        if (Ok() && !IsXmlText(text)) {
            Failed(RFID_API_PARAM_ERROR, name);
            return nullptr;
        }
        xmlNode *element = Element(parent, vocabulary, name);
        if (element == nullptr) {
            return nullptr;
        }
        while (!text.empty()) {
            // Write removes every raw line break, so a break inside a value must become a
            // reference to survive. "a\r\nb" gives the text "a", the references &#13; and &#10;,
            // then the text "b"; the empty run between the two breaks adds no node.
            const std::size_t brk = text.find_first_of("\r\n");
            const std::string_view run = text.substr(0, brk);
            // The run points into the caller's text and has no terminator of its own, so its
            // length is passed. Without a further break it is the whole remainder.
            if (!run.empty() && !Adopt(element, xmlNewDocTextLen(m_doc.get(), XmlText(run.data()),
                                                                 static_cast<int>(run.size())))) {
                Failed(RFID_API_CANNOT_ALLOC_MEM, name);
                return nullptr;
            }
            if (brk == std::string_view::npos) {
                break;
            }
            const char *reference = text[brk] == '\n' ? "&#10;" : "&#13;";
            if (!Adopt(element, xmlNewCharRef(m_doc.get(), XmlText(reference)))) {
                Failed(RFID_API_CANNOT_ALLOC_MEM, name);
                return nullptr;
            }
            text.remove_prefix(brk + 1);
        }
        return element;
    }

    // The formatted document without its line breaks.
    void Write(const char *encoding, std::string &body)
    {
        if (!Ok()) {
            return;
        }
        xmlChar *raw = nullptr;
        int size = 0;
        // With a null encoding, and none set on the document, the XML declaration names no
        // encoding; the vendor form passes "UTF-8" to have it named.
        xmlDocDumpFormatMemoryEnc(m_doc.get(), &raw, &size, encoding, 1);
        // Takes the buffer before the checks so that it is freed on each way out.
        const XmlBufferPtr owned(raw);
        if (!owned || size < 0) {
            Failed(RFID_API_CANNOT_ALLOC_MEM, "rm:command");
            return;
        }
        const std::string_view text(CText(owned.get()), static_cast<std::size_t>(size));
        // The caller's body is first touched here, so a failed build leaves its old content in
        // place.
        body.clear();
        body.reserve(text.size());
        // Only line break characters are dropped; any spaces that indent the elements remain in
        // the body.
        std::copy_if(text.begin(), text.end(), std::back_inserter(body),
                     [](char c) { return c != '\r' && c != '\n'; });
    }

    xmlNode *Root() const { return m_root; }
    RmXmlBuildResult Result() const { return m_result; }

private:
    // Puts a fresh node under `parent`; a node libxml2 did not take is freed.
    static bool Adopt(xmlNode *parent, xmlNode *child)
    {
        if (child == nullptr) {
            return false;
        }
        // libxml2 may merge a text node into a neighbouring one and free it, so a text child must
        // not be used after this call. Element returns its node afterwards, which holds because
        // elements are not merged.
        if (xmlAddChild(parent, child) == nullptr) {
            xmlFreeNode(child);
            return false;
        }
        return true;
    }

    // Owns the whole tree; the node and namespace pointers below point into it and are valid only
    // as long as it lives.
    XmlDocPtr m_doc;
    xmlNode *m_root = nullptr;
    xmlNs *m_rm = nullptr;
    xmlNs *m_quonRm = nullptr;
    RmXmlBuildResult m_result;
};

const char *TargetElement(RmTarget target)
{
    switch (target) {
    case RmTarget::ReadPoint:
        return "readPoint";
    case RmTarget::AntennaReadPoint:
        return "antennaReadPoint";
    case RmTarget::ReaderDevice:
        break;
    }
    // Reached for ReaderDevice, and for a value outside the enumeration as well.
    return "readerDevice";
}

// rm:id, rm:targetName and the target element with its commands.
void AddBody(RequestBuilder &builder, uint32_t id, RmTarget target, RmVocabulary targetVocabulary,
             std::string_view targetName, std::optional<std::string_view> session,
             std::span<const RmXmlCommand> commands)
{
    // The results of these two calls are not checked: if either fails, Element below returns
    // nullptr and the function ends with the first failure recorded.
    builder.TextElement(builder.Root(), RmVocabulary::Rm, "id", std::to_string(id));
    builder.TextElement(builder.Root(), RmVocabulary::Rm, "targetName", targetName);
    xmlNode *holder = builder.Element(builder.Root(), targetVocabulary, TargetElement(target));
    if (holder == nullptr) {
        return;
    }
    // Added before the commands so that it is the first child of the target. A session that is
    // given but empty still produces a sessionID element; only an absent one leaves it out.
    if (session) {
        builder.TextElement(holder, RmVocabulary::QuonRm, "sessionID", *session);
    }
    for (const RmXmlCommand &command : commands) {
        xmlNode *element = builder.Element(holder, command.vocabulary, command.name);
        if (element == nullptr) {
            return;
        }
        for (const RmXmlArgument &argument : command.arguments) {
            // A failed argument makes the remaining ones do nothing, and the next command's
            // Element call then ends the loop.
            builder.TextElement(element, command.vocabulary, argument.name, argument.value);
        }
    }
}

} // namespace

RmXmlBuildResult BuildStandardRequest(uint32_t id, RmTarget target, std::string_view targetName,
                                      std::span<const RmXmlCommand> commands, std::string &body)
{
    RequestBuilder builder;
    if (builder.Start(false)) {
        AddBody(builder, id, target, RmVocabulary::Rm, targetName, std::nullopt, commands);
        // Does nothing if AddBody recorded a failure, so the result returned below is still that
        // failure.
        builder.Write(nullptr, body);
    }
    return builder.Result();
}

RmXmlBuildResult BuildVendorRequest(uint32_t id, RmTarget target, std::string_view targetName,
                                    std::optional<std::string_view> session,
                                    std::span<const RmXmlCommand> commands, std::string &body)
{
    RequestBuilder builder;
    // Refused before Start, so no document is created and `body` is unchanged.
    if (target == RmTarget::ReadPoint) {
        return builder.Failed(RFID_API_PARAM_ERROR, "quonrm:readPoint");
    }
    if (builder.Start(true)) {
        AddBody(builder, id, target, RmVocabulary::QuonRm, targetName, session, commands);
        builder.Write("UTF-8", body);
    }
    return builder.Result();
}

} // namespace rfidlink::rm
