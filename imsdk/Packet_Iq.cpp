/*
 * Assigns an IQ in two steps: Packet copies the stanza part, then the received payload and error
 * details follow.
 */
#include "Packet_Iq.h"

Packet_Iq& Packet_Iq::operator=(const Packet_Iq& other) {
    if (this != &other) {
        Packet::operator=(other);
        m_payloadXmlns = other.m_payloadXmlns;
        m_errorType = other.m_errorType;
        m_errorCondition = other.m_errorCondition;
        m_errorText = other.m_errorText;
    }
    return *this;
}
