#pragma once
/// The stack's audio codecs with their priorities, enumerated best first.

#include <cstdint>
#include <string>
#include <vector>

namespace sipua {

/// One codec as the stack knows it: id "name/clock/channels", its RTP payload
/// type and its priority (0 disabled, 128 and more enabled).
struct CodecEntry {
    std::string id;
    std::string name;
    uint32_t clockRate = 8000;
    int payloadType = 0;
    int priority = 128;
};

/// Codec priorities the way the stack orders them: highest priority first,
/// codecs of equal priority in registration order.
class CodecRegistry {
public:
    enum { kPrioDisabled = 0, kPrioNormal = 128, kMaxCodecs = 32 };

    /// The codecs this build can encode, with the stack's default priorities.
    static CodecRegistry Defaults();

    void Register(const CodecEntry& entry);
    /// Codecs in enumeration order (priority descending, then registration).
    std::vector<CodecEntry> Enumerate() const;
    /// Sets the priority of every codec whose id starts with `idPrefix`
    /// (case-insensitive, as the stack matches ids). Answers how many changed.
    int SetPriority(const std::string& idPrefix, int priority);
    /// The enabled codecs in enumeration order.
    std::vector<CodecEntry> Enabled() const;
    const CodecEntry* FindByPayloadType(int pt) const;

private:
    std::vector<CodecEntry> m_codecs; // registration order
};

} // namespace sipua
