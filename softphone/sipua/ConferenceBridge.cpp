// Conference bridge: a clocked mixer with the sound device on slot 0.
#include "ConferenceBridge.h"

#include "SampleRing.h"
#include "SoundStart.h"
#include "UaLog.h"

#include <portaudio.h>

#include <algorithm>
#include <chrono>

namespace sipua {

/// The default PortAudio input and output at 8 kHz, buffered both ways so
/// the device callback never waits for the bridge.
class ConferenceBridge::SoundDevicePort : public MediaPort {
public:
    // Each ring is sized for 20 frames, 3200 samples or 400 ms.
    SoundDevicePort() : m_capture(kFrameSamples * 20), m_playback(kFrameSamples * 20) {}
    ~SoundDevicePort() override { Close(); }

    bool Open()
    {
        if (!StartPortAudioWithin())
            return false;
        // Set before the steps that can still fail, so that Close, run at the latest by the
        // destructor, terminates PortAudio after a partial Open as well.
        m_initialised = true;
        const PaDeviceIndex in = Pa_GetDefaultInputDevice();
        const PaDeviceIndex out = Pa_GetDefaultOutputDevice();
        // One direction is enough. A missing device is passed as null parameters below, and
        // Callback then gets a null buffer for that side.
        if (in == paNoDevice && out == paNoDevice)
            return false;
        PaStreamParameters inParams{}, outParams{};
        inParams.device = in;
        inParams.channelCount = 1;
        inParams.sampleFormat = paInt16;
        inParams.suggestedLatency = 0.100;
        outParams.device = out;
        outParams.channelCount = 1;
        outParams.sampleFormat = paInt16;
        outParams.suggestedLatency = 0.140;
        const PaError err = Pa_OpenStream(&m_stream, in == paNoDevice ? nullptr : &inParams,
            out == paNoDevice ? nullptr : &outParams, kBridgeRate, kFrameSamples, paClipOff,
            &SoundDevicePort::Callback, this);
        if (err != paNoError) {
            m_stream = nullptr;
            UaLog(3, "sound device: %s", Pa_GetErrorText(err));
            return false;
        }
        if (Pa_StartStream(m_stream) != paNoError) {
            Pa_CloseStream(m_stream);
            m_stream = nullptr;
            return false;
        }
        return true;
    }

    // The stream is stopped first, so Callback no longer touches the rings when they are
    // destroyed. Clearing the pointer and the flag makes a second call do nothing.
    void Close()
    {
        if (m_stream) {
            Pa_StopStream(m_stream);
            Pa_CloseStream(m_stream);
            m_stream = nullptr;
        }
        if (m_initialised) {
            Pa_Terminate();
            m_initialised = false;
        }
    }

    bool GetFrame(int16_t* out) override
    {
        // Less than a full frame stays in the ring for a later tick, and the bridge treats this
        // port as silent for now.
        if (m_capture.Available() < kFrameSamples)
            return false;
        m_capture.Read(out, kFrameSamples);
        return true;
    }

    // At 1600 waiting samples, 200 ms, the new frame is dropped. With 1599 waiting it is still
    // written, so the backlog peaks at 1759.
    void PutFrame(const int16_t* in) override
    {
        // Keep the speaker's backlog short so the device stays near real time.
        if (m_playback.Available() < kFrameSamples * 10)
            m_playback.Write(in, kFrameSamples);
    }

private:
    // Runs on PortAudio's thread and meets the bridge only through the two rings.
    static int Callback(const void* input, void* output, unsigned long frames,
        const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* user)
    {
        auto* self = static_cast<SoundDevicePort*>(user);
        if (input)
            self->m_capture.Write(static_cast<const int16_t*>(input), frames);
        if (output) {
            auto* out = static_cast<int16_t*>(output);
            const size_t got = self->m_playback.Read(out, frames);
            // Whatever the ring could not supply is filled with silence: with 100 of 160 samples
            // read, the last 60 become zero. Otherwise the device would play leftover memory.
            std::fill(out + got, out + frames, int16_t{0});
        }
        return paContinue;
    }

    PaStream* m_stream = nullptr;
    bool m_initialised = false;
    SampleRing m_capture;
    SampleRing m_playback;
};

ConferenceBridge::ConferenceBridge() = default;

ConferenceBridge::~ConferenceBridge()
{
    // The clock thread must be joined before its std::thread member is destroyed, or the program
    // would terminate.
    Stop();
}

void ConferenceBridge::Start(bool openSoundDevice)
{
    if (m_running)
        return;
    std::shared_ptr<MediaPort> device;
    m_hasSound = false;
    if (openSoundDevice) {
        auto sound = std::make_shared<SoundDevicePort>();
        if (sound->Open()) {
            device = sound;
            m_hasSound = true;
        } else {
            UaLog(2, "No sound device: calls carry no sound (media goes to a null port)");
        }
    }
    // Slot 0 is filled in either case, so calls can be connected to it without asking whether
    // there is a sound device.
    if (!device)
        device = std::make_shared<NullPort>();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_slots = {};
        m_conn = {};
        m_slots[0].port = device;
    }
    // Must be cleared before the thread starts, or ClockLoop could see the value left by an
    // earlier Stop and end at once.
    m_stop = false;
    m_running = true;
    m_clock = std::thread([this] { ClockLoop(); });
}

void ConferenceBridge::Stop()
{
    if (!m_running)
        return;
    m_stop = true;
    // Joined without holding m_lock, because Tick needs that lock to finish. For the same reason
    // Stop must not be called from a port's GetFrame or PutFrame, which run on the clock thread.
    m_clock.join();
    m_running = false;
    std::lock_guard<std::mutex> guard(m_lock);
    m_slots = {};
    m_conn = {};
}

int ConferenceBridge::AddPort(std::shared_ptr<MediaPort> port)
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (int i = 1; i < kMaxSlots; ++i) {
        if (!m_slots[i].port) {
            m_slots[i] = Slot{};
            m_slots[i].port = std::move(port);
            // Row and column are both cleared, so a new port inherits no connection to or from
            // others.
            for (int j = 0; j < kMaxSlots; ++j)
                m_conn[i][j] = m_conn[j][i] = false;
            return i;
        }
    }
    return -1;
}

void ConferenceBridge::RemovePort(int slot)
{
    if (slot <= 0 || slot >= kMaxSlots)
        return;
    // Declared outside the locked block so that, if this was the last reference, the port is
    // destroyed after m_lock is released and cannot stall or deadlock the mixer.
    std::shared_ptr<MediaPort> old;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        old = std::move(m_slots[slot].port);
        m_slots[slot] = Slot{};
        for (int j = 0; j < kMaxSlots; ++j)
            m_conn[slot][j] = m_conn[j][slot] = false;
    }
}

// Connections are one-way: two parties who should hear each other need a call for each direction.
bool ConferenceBridge::Connect(int source, int sink)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (source < 0 || sink < 0 || source >= kMaxSlots || sink >= kMaxSlots
        || !m_slots[source].port || !m_slots[sink].port)
        return false;
    m_conn[source][sink] = true;
    return true;
}

bool ConferenceBridge::Disconnect(int source, int sink)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (source < 0 || sink < 0 || source >= kMaxSlots || sink >= kMaxSlots)
        return false;
    m_conn[source][sink] = false;
    return true;
}

bool ConferenceBridge::IsConnected(int source, int sink) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (source < 0 || sink < 0 || source >= kMaxSlots || sink >= kMaxSlots)
        return false;
    return m_conn[source][sink];
}

bool ConferenceBridge::AdjustRxLevel(int slot, float level)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (slot < 0 || slot >= kMaxSlots || !m_slots[slot].port)
        return false;
    // A negative level becomes 0, which is silence; a level above 1 amplifies.
    m_slots[slot].rxLevel = std::max(0.0f, level);
    return true;
}

bool ConferenceBridge::AdjustTxLevel(int slot, float level)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (slot < 0 || slot >= kMaxSlots || !m_slots[slot].port)
        return false;
    m_slots[slot].txLevel = std::max(0.0f, level);
    return true;
}

void ConferenceBridge::Tick()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // All sources are read before anything is mixed, so each port is read once per tick however
    // many sinks it feeds. Ports without a connection are read too, which keeps their buffers from
    // filling up. m_lock is held throughout, so a port must not call back into the bridge.
    for (int i = 0; i < kMaxSlots; ++i) {
        Slot& s = m_slots[i];
        s.hasFrame = s.port && s.port->GetFrame(m_frames[i].data());
    }
    for (int sink = 0; sink < kMaxSlots; ++sink) {
        Slot& out = m_slots[sink];
        if (!out.port)
            continue;
        m_mix.fill(0);
        for (int src = 0; src < kMaxSlots; ++src) {
            // A port is never mixed into its own output, even if it was connected to itself.
            if (!m_conn[src][sink] || !m_slots[src].hasFrame || src == sink)
                continue;
            const float level = m_slots[src].rxLevel;
            for (size_t k = 0; k < kFrameSamples; ++k)
                m_mix[k] += static_cast<int32_t>(m_frames[src][k] * level);
        }
        for (size_t k = 0; k < kFrameSamples; ++k) {
            // The sum is kept in 32 bits and limited only after the output level. Sources of 30000
            // and 10000 make 40000, which is clipped to 32767 at level 1 but passes as 20000 at
            // level 0.5.
            const int32_t v = static_cast<int32_t>(m_mix[k] * out.txLevel);
            m_out[k] = static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767));
        }
        // Sinks without an active source get a frame of silence, so each port is served at the
        // same steady pace.
        out.port->PutFrame(m_out.data());
    }
}

void ConferenceBridge::ClockLoop()
{
    using clock = std::chrono::steady_clock;
    auto next = clock::now();
    while (!m_stop) {
        Tick();
        // The deadline advances by a fixed step instead of being counted from now, so the time
        // spent in Tick does not add up: after a 5 ms tick the thread sleeps about 15 ms.
        next += std::chrono::milliseconds(20);
        const auto now = clock::now();
        // Shorter delays are made up by ticks without sleep. Beyond 200 ms that would be a burst
        // of more than ten frames, so the schedule restarts from now.
        if (next < now - std::chrono::milliseconds(200))
            next = now; // fell far behind: do not try to catch up
        std::this_thread::sleep_until(next);
    }
}

} // namespace sipua
