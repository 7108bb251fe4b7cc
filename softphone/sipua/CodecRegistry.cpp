// Codec registry: priorities and enumeration order.
#include "CodecRegistry.h"

#include <algorithm>
#include <strings.h>

namespace sipua {

CodecRegistry CodecRegistry::Defaults()
{
    CodecRegistry reg;
    // Registration order and the two raised speex priorities are the stack's.
    reg.Register({"speex/16000/1", "speex", 16000, 103, kPrioNormal + 2});
    reg.Register({"speex/8000/1", "speex", 8000, 102, kPrioNormal + 1});
    reg.Register({"speex/32000/1", "speex", 32000, 104, kPrioNormal});
    reg.Register({"GSM/8000/1", "GSM", 8000, 3, kPrioNormal});
    reg.Register({"PCMU/8000/1", "PCMU", 8000, 0, kPrioNormal});
    reg.Register({"PCMA/8000/1", "PCMA", 8000, 8, kPrioNormal});
    // The peer video codec, registered after the audio codecs; offers keep it
    // out of the audio line.
    reg.Register({"H264/9000/1", "H264", 9000, 98, kPrioNormal});
    return reg;
}

void CodecRegistry::Register(const CodecEntry& entry)
{
    if (m_codecs.size() < kMaxCodecs)
        m_codecs.push_back(entry);
}

std::vector<CodecEntry> CodecRegistry::Enumerate() const
{
    std::vector<CodecEntry> out = m_codecs;
    std::stable_sort(out.begin(), out.end(),
        [](const CodecEntry& a, const CodecEntry& b) { return a.priority > b.priority; });
    return out;
}

int CodecRegistry::SetPriority(const std::string& idPrefix, int priority)
{
    int changed = 0;
    for (auto& c : m_codecs) {
        if (idPrefix.empty() || strncasecmp(c.id.c_str(), idPrefix.c_str(), idPrefix.size()) == 0) {
            c.priority = priority & 0xff;
            ++changed;
        }
    }
    return changed;
}

std::vector<CodecEntry> CodecRegistry::Enabled() const
{
    std::vector<CodecEntry> out;
    for (auto& c : Enumerate())
        if (c.priority >= kPrioNormal)
            out.push_back(c);
    return out;
}

const CodecEntry* CodecRegistry::FindByPayloadType(int pt) const
{
    for (auto& c : m_codecs)
        if (c.payloadType == pt)
            return &c;
    return nullptr;
}

} // namespace sipua
