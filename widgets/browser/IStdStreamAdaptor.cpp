/*
 * Reads from the owned std::istream and reports gcount(), which stays right for a short last read.
 */
#include "IStdStreamAdaptor.h"

int IStdStreamAdaptor::Read(char* buf, int bufLen) {
    if (!m_is) return 0;
    m_is->read(buf, bufLen);
    return static_cast<int>(m_is->gcount());
}
