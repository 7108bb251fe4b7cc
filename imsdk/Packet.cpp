/*
 * Copies a whole packet: the Dax_Xml2 part, the four root attributes and the extension list, where
 * both packets then point at the same elements.
 */
#include "Packet.h"

Packet::Packet(const Packet& other)
    : Dax_Xml2(other),
      m_rootTo(other.m_rootTo),
      m_rootFrom(other.m_rootFrom),
      m_rootId(other.m_rootId),
      m_rootType(other.m_rootType) {
    // The extension list refers to elements it does not own; copy the references.
    for (wxList::compatibility_iterator n = other.m_extensions.GetFirst(); n; n = n->GetNext())
        m_extensions.Append(n->GetData());
}

Packet& Packet::operator=(const Packet& other) {
    if (this != &other) {
        Dax_Xml2::operator=(other);
        m_rootTo = other.m_rootTo;
        m_rootFrom = other.m_rootFrom;
        m_rootId = other.m_rootId;
        m_rootType = other.m_rootType;
        // Without this the old entries would stay ahead of the copied ones; on self-assignment it
        // would empty the list about to be read.
        m_extensions.Clear();
        for (wxList::compatibility_iterator n = other.m_extensions.GetFirst(); n; n = n->GetNext())
            m_extensions.Append(n->GetData());
    }
    return *this;
}
