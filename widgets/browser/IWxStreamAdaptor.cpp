/*
 * Reads from the owned wxInputStream and reports LastRead(), the bytes actually delivered.
 */
#include "IWxStreamAdaptor.h"

int IWxStreamAdaptor::Read(char* buf, int bufLen) {
    if (!m_is) return 0;
    m_is->Read(buf, bufLen);
    return static_cast<int>(m_is->LastRead());
}
