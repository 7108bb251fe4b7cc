/*
 * Copies a stanza holder piece by piece, the wxObject base before the document, node and raw text,
 * and skips self-assignment.
 */
#include "Dax_Xml2.h"

Dax_Xml2::Dax_Xml2(const Dax_Xml2& other)
    : wxObject(other), m_doc(other.m_doc), m_node(other.m_node), m_strValue(other.m_strValue) {}

Dax_Xml2& Dax_Xml2::operator=(const Dax_Xml2& other) {
    if (this != &other) {
        wxObject::operator=(other);
        m_doc = other.m_doc;
        m_node = other.m_node;
        m_strValue = other.m_strValue;
    }
    return *this;
}
