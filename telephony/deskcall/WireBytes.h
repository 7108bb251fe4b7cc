#pragma once
// Little-endian words and counted fields of the desk-phone wire, read with
// every length checked against what remains (no sum can wrap).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace deskcall {

inline void PutWord(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline void PutCounted(std::vector<uint8_t>& out, const std::string& text) {
    PutWord(out, static_cast<uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

/// Reads forward through one datagram or payload; a read past the end fails
/// and leaves the reader failed.
class WireReader {
public:
    WireReader(const uint8_t* data, size_t length) : m_data(data), m_length(length) {}

    bool Word(uint32_t* value) {
        if (!m_ok || Remaining() < 4) return m_ok = false;
        const uint8_t* p = m_data + m_offset;
        *value = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        m_offset += 4;
        return true;
    }
    /// A 32-bit length and that many bytes; `bytes` points into the input.
    bool Counted(const uint8_t** bytes, uint32_t* length) {
        if (!Word(length)) return false;
        if (*length > Remaining()) return m_ok = false;
        *bytes = m_data + m_offset;
        m_offset += *length;
        return true;
    }
    bool Skip(size_t count) {
        if (!m_ok || count > Remaining()) return m_ok = false;
        m_offset += count;
        return true;
    }
    size_t Remaining() const { return m_length - m_offset; }
    const uint8_t* Here() const { return m_data + m_offset; }

private:
    const uint8_t* m_data;
    size_t m_length;
    size_t m_offset = 0;
    bool m_ok = true;
};

/// The text of a fixed field: up to its first NUL, or the whole field.
inline std::string FieldText(const uint8_t* field, size_t size) {
    size_t n = 0;
    while (n < size && field[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(field), n);
}

}  // namespace deskcall
