#pragma once
/// A port of the conference bridge: gives and takes 20 ms frames at 8 kHz.

#include "AudioCodec.h"

#include <cstdint>

namespace sipua {

/// One source and sink of the bridge. Both calls run on the bridge's clock
/// thread and must neither block nor allocate.
class MediaPort {
public:
    virtual ~MediaPort() = default;
    /// Fills kFrameSamples samples; answers false when the port has nothing.
    virtual bool GetFrame(int16_t* out) = 0;
    /// Takes the mixed frame meant for this port.
    virtual void PutFrame(const int16_t* in) = 0;
};

/// A port that gives silence and drops what it is given: slot 0 when the
/// machine has no sound device, so calls still proceed.
class NullPort : public MediaPort {
public:
    bool GetFrame(int16_t*) override { return false; }
    void PutFrame(const int16_t*) override {}
};

} // namespace sipua
