#pragma once
/// A small audio conference bridge; slot 0 is the sound device.

#include "MediaPort.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace sipua {

/// Mixes 20 ms frames between ports on its own clock thread. Slot 0 is the
/// PortAudio sound device, or a null port when none can be opened.
class ConferenceBridge {
public:
    enum { kMaxSlots = 16 };

    ConferenceBridge();
    ~ConferenceBridge();
    ConferenceBridge(const ConferenceBridge&) = delete;
    ConferenceBridge& operator=(const ConferenceBridge&) = delete;

    /// Starts the clock; opens the default sound devices when asked
    /// (capture latency 100 ms, playback 140 ms), else uses a null port.
    void Start(bool openSoundDevice);
    void Stop();
    bool HasSoundDevice() const { return m_hasSound; }

    /// Adds a port; answers its slot, or -1 when the bridge is full.
    int AddPort(std::shared_ptr<MediaPort> port);
    /// Removes a port; once this returns the clock no longer touches it.
    void RemovePort(int slot);
    bool Connect(int source, int sink);
    bool Disconnect(int source, int sink);
    /// Level of the signal taken from the port (1.0 unchanged, 0.0 mute).
    bool AdjustRxLevel(int slot, float level);
    /// Level of the signal sent to the port.
    bool AdjustTxLevel(int slot, float level);
    bool IsConnected(int source, int sink) const;

private:
    struct Slot {
        std::shared_ptr<MediaPort> port;
        float rxLevel = 1.0f;
        float txLevel = 1.0f;
        bool hasFrame = false;
    };
    class SoundDevicePort;

    void Tick();
    void ClockLoop();

    mutable std::mutex m_lock;
    std::array<Slot, kMaxSlots> m_slots;
    std::array<std::array<bool, kMaxSlots>, kMaxSlots> m_conn{}; // [source][sink]
    std::array<std::array<int16_t, kFrameSamples>, kMaxSlots> m_frames{};
    std::array<int32_t, kFrameSamples> m_mix{};
    std::array<int16_t, kFrameSamples> m_out{};
    std::thread m_clock;
    std::atomic<bool> m_stop{false};
    bool m_hasSound = false;
    bool m_running = false;
};

} // namespace sipua
