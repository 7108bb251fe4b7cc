/*
 * Steps through a frame one byte at a time; wider reads go through GetByte, so missing bytes count
 * as zeros.
 */
#include "FrameReader.h"

uint8_t FrameReader::GetByte() {
    if (m_pos >= m_size) {
        m_overrun = true;
        return 0;
    }
    return m_data[m_pos++];
}

uint32_t FrameReader::GetUInt32BE() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | GetByte();
    return value;
}

uint16_t FrameReader::GetUInt16BE() {
    const uint16_t high = GetByte();
    return static_cast<uint16_t>((high << 8) | GetByte());
}
