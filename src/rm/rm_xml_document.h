// The RM XML vocabularies and the libxml2 objects of requests and replies,
// each owned by a unique_ptr that frees it with the matching libxml2 call.
//
// Requests name the reader-management vocabulary "rm" and the vendor one
// "quonrm"; replies are read through the prefixes g1 (rm) and g3 (quonrm),
// whatever prefixes the reader itself chose.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <memory>

namespace rfidlink::rm {

inline constexpr const char *kRmNamespace = "urn:epcglobal:rm:xsd:1";
inline constexpr const char *kEpcglobalNamespace = "urn:epcglobal:xsd:1";
inline constexpr const char *kQuonRmNamespace = "urn:quonrfid:rm:xsd:1";
inline constexpr const char *kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";

inline constexpr const char *kReplyRmPrefix = "g1";
inline constexpr const char *kReplyQuonRmPrefix = "g3";

struct XmlDocFree {
    void operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }
};
struct XmlParserCtxtFree {
    void operator()(xmlParserCtxt *ctxt) const { xmlFreeParserCtxt(ctxt); }
};
struct XmlXPathContextFree {
    void operator()(xmlXPathContext *context) const { xmlXPathFreeContext(context); }
};
struct XmlXPathObjectFree {
    void operator()(xmlXPathObject *object) const { xmlXPathFreeObject(object); }
};
struct XmlNodeFree {
    void operator()(xmlNode *node) const { xmlFreeNode(node); }
};
struct XmlBufferFree {
    void operator()(xmlChar *buffer) const { xmlFree(buffer); }
};

using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocFree>;
using XmlParserCtxtPtr = std::unique_ptr<xmlParserCtxt, XmlParserCtxtFree>;
using XmlXPathContextPtr = std::unique_ptr<xmlXPathContext, XmlXPathContextFree>;
using XmlXPathObjectPtr = std::unique_ptr<xmlXPathObject, XmlXPathObjectFree>;
using XmlNodePtr = std::unique_ptr<xmlNode, XmlNodeFree>; // a node not (yet) in a document tree
using XmlBufferPtr = std::unique_ptr<xmlChar, XmlBufferFree>;

// libxml2 spells its texts as unsigned bytes; both are UTF-8.
inline const xmlChar *XmlText(const char *text)
{
    return reinterpret_cast<const xmlChar *>(text);
}
inline const char *CText(const xmlChar *text)
{
    return reinterpret_cast<const char *>(text);
}

} // namespace rfidlink::rm
