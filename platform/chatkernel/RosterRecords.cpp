/*
 * Reads a roster result into a set of contacts ordered by JID and empties the query element on the
 * way. TakeRosterReply checks the reply's shape, then walks the query's children once: an item is
 * read into a fresh record, and every child, used or not, is freed before the next, so the tree
 * shrinks as the records grow. The document itself, with its iq and query elements, is not freed
 * here.
 */
#include "RosterRecords.h"

#include <cstring>

#include <libxml/tree.h>

#include "ChatHelpers.h"

namespace chatkernel {

namespace {

const char* const kRosterQueryNs = "jabber:iq:roster";

bool IsRosterElement(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE && node->name && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

std::string AttributeText(const xmlNode* node, const char* name) {
    std::string value;
    // libxml2 hands out a copy that must go back through xmlFree. A missing attribute gives null
    // and so reads the same as an empty one.
    if (xmlChar* v = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(name))) {
        value = reinterpret_cast<const char*>(v);
        xmlFree(v);
    }
    return value;
}

std::string ElementText(const xmlNode* node) {
    std::string value;
    if (xmlChar* v = xmlNodeGetContent(node)) {
        value = reinterpret_cast<const char*>(v);
        xmlFree(v);
    }
    return value;
}

xmlNode* RosterQuery(xmlNode* iq) {
    for (xmlNode* c = iq->children; c; c = c->next)
        if (IsRosterElement(c, "query") && c->ns && c->ns->href &&
            std::strcmp(reinterpret_cast<const char*>(c->ns->href), kRosterQueryNs) == 0)
            return c;
    return nullptr;
}

/// The record of one item; false when the item is unusable or removes its contact.
bool ReadRosterItem(const xmlNode* item, const wxString& defaultGroup, RosterContact* contact) {
    if (AttributeText(item, "subscription") == "remove") return false;
    wxString jid = wxString::FromUTF8(AttributeText(item, "jid"));
    if (jid.empty() || jid.length() > kMaxRosterJidChars) return false;
    // The lower-case form is what orders the records, so JIDs differing only in case meet as one
    // contact.
    jid = GetJidWithoutResource(jid).Lower();
    if (jid.empty()) return false;
    contact->jid = jid;
    contact->name = wxString::FromUTF8(AttributeText(item, "name")).Left(kMaxRosterTextChars);
    if (contact->name.empty()) contact->name = ParseName(jid);
    for (const xmlNode* g = item->children; g && contact->groups.size() < kMaxRosterGroups; g = g->next) {
        if (!IsRosterElement(g, "group")) continue;
        const wxString group = wxString::FromUTF8(ElementText(g)).Left(kMaxRosterTextChars);
        if (!group.empty() && contact->groups.Index(group) == wxNOT_FOUND) contact->groups.Add(group);
    }
    if (contact->groups.empty() && !defaultGroup.empty()) contact->groups.Add(defaultGroup);
    return true;
}

}  // namespace

std::unique_ptr<RosterRecords> TakeRosterReply(_xmlDoc* doc, const wxString& defaultGroup) {
    xmlNode* iq = doc ? xmlDocGetRootElement(doc) : nullptr;
    if (!iq || !IsRosterElement(iq, "iq") || AttributeText(iq, "type") != "result") return nullptr;
    xmlNode* query = RosterQuery(iq);
    if (!query) return nullptr;
    auto records = std::make_unique<RosterRecords>();
    for (xmlNode* item = query->children; item;) {
        // Taken now, because the node and its next pointer are gone once it is freed.
        xmlNode* next = item->next;
        if (IsRosterElement(item, "item")) {
            // The end() hint makes an insert cheap when items come sorted by JID; in any other
            // order it costs a search and still lands in the right place.
            RosterContact contact;
            // A repeated JID keeps its first item (a server sends one per JID).
            if (ReadRosterItem(item, defaultGroup, &contact)) records->insert(records->end(), contact);
        }
        // Unlinked first, since xmlFreeNode does not mend the pointers of the parent and the
        // neighbours.
        xmlUnlinkNode(item);
        xmlFreeNode(item);
        item = next;
    }
    return records;
}

}  // namespace chatkernel
