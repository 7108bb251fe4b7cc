/*
 * Assigns the IQ base first, then the three request texts, and skips self-assignment.
 */
#include "OrgPresence.h"

OrgPresence& OrgPresence::operator=(const OrgPresence& other) {
    if (this != &other) {
        Packet_Iq::operator=(other);
        m_departId = other.m_departId;
        m_username = other.m_username;
        m_action = other.m_action;
    }
    return *this;
}
