#pragma once
/// The softphone's SIP user agent: stack set-up, account, calls and callbacks.

#include "CallTable.h"
#include "CodecRegistry.h"
#include "ConferenceBridge.h"
#include "StackThread.h"
#include "UaSettings.h"

#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct sip;
struct sip_msg;
struct sip_lsnr;
struct sipreg;
struct sipsess_sock;
struct sipevent_sock;
struct dnsc;
struct tmr;

namespace sipua {

/// Where the user agent binds and whether it opens the sound device.
struct UaOptions {
    std::string localAddress;   // empty: all addresses
    uint16_t sipPort = 5060;
    uint16_t rtpBasePort = 4000;
    bool openSoundDevice = true;
    uint32_t registerExpires = 300;
};

/// The user agent application: one process-wide configuration record and
/// the stack it starts. Set-up and the stack's callbacks keep their
/// historical names; everything that touches libre runs on the stack's
/// thread.
class SipUserAgent {
public:
    static SipUserAgent& Instance();

    void SetOptions(const UaOptions& options);
    void SetSettings(std::shared_ptr<UaSettings> settings);

    // Set-up and tear-down.
    int initializePjSip(const std::string& host, const std::string& port, const std::string& user,
        const std::string& password);
    int app_init();
    void app_destroy();
    void default_config();
    void ShutdownSipStack();
    bool IsStarted() const { return m_started; }
    bool IsRunning() const { return m_stack.IsRunning(); }

    // Codec priorities.
    void SaveCodecList();
    void ApplySelectedCodec(const std::string& selectedName);
    std::vector<CodecEntry> Codecs();
    std::vector<std::string> KeptCodecs();

    // Ring tone.
    void StartRingTone();
    void StopRingTone();

    std::string GetSipUserPart(const CallInfo& info);

    /// Runs `work` on the stack's thread, in turn with the stack's callbacks
    /// (here when the stack does not run): what it reports about a call can
    /// then never interleave with what they report about the same call.
    void RunInCallOrder(const std::function<void()>& work);

    // Calls: what the control centre drives. Call ids are slots 0..3.
    /// Places a call to `uri` from the default account; answers 0 and the id.
    int MakeCall(const std::string& uri, int* callId);
    int AnswerCall(int callId, int code);
    /// Ends the call (BYE, CANCEL or a refusal, as its state calls for).
    int HangupCall(int callId, int code = 0, const char* reason = nullptr);
    /// Puts the call on hold (re-INVITE with sendonly).
    int SetHold(int callId);
    /// Re-invites the call; `release` takes it off hold (sendrecv).
    int Reinvite(int callId, bool release);
    /// Blind transfer: REFER of the call to `uri`.
    int TransferCall(int callId, const std::string& uri);
    int DialDtmf(int callId, const std::string& digits);
    bool GetCallInfo(int callId, CallInfo* info);
    int CallCount();
    bool CallHasMedia(int callId);
    /// Microphone (taken from the device) and speaker (sent to it) levels of slot 0.
    bool AdjustSoundLevels(float mic, float speaker);
    bool SoundDeviceOpen();
    ConferenceBridge& Bridge() { return m_bridge; }
    int RingbackSlot() const { return m_ringbackSlot; }
    int RingSlot() const { return m_ringSlot; }
    /// The SDP body of the last offer or answer we sent (tests look at it).
    std::string LastLocalSdp();

    // Stack callbacks (on the stack's thread).
    void on_reg_state(int accId);
    void on_incoming_call(int accId, int callId, const struct sip_msg* rdata);
    void on_call_state(int callId);
    void on_call_media_state(int callId);
    void on_call_tsx_state(int callId, struct sip* sip, const struct sip_msg* msg);
    void on_call_transfer_status(int callId, int statusCode, const std::string& text, bool final, bool* cont);
    void on_dtmf_digit(int callId, int digit);
    void on_call_redirected(int callId, const std::string& target);
    void on_buddy_state(int buddyId);
    void on_pager(int callId, const std::string& from, const std::string& text);
    void on_typing(int callId, const std::string& from, bool isTyping);
    void on_call_replaced(int oldCallId, int newCallId);
    void on_nat_detect(int status);
    void on_mwi_info(int accId);
    /// Requests no dialog took: NOTIFY 400, ACK ignored, others 405.
    bool answer_stray_request(const struct sip_msg* msg);

private:
    SipUserAgent();
    struct RegReport;
    struct Glue;
    friend struct Glue;

    bool StackSetup();
    /// Logs "Error starting pjsua" with `text`, destroys the stack and ends
    /// the process with exit code 1.
    [[noreturn]] void FatalError(const char* text);
    void StackTeardownBegin();
    void StackTeardownEnd();
    /// Frees every stack object (on the stack's thread).
    void ReleaseStackObjects();
    void ReleaseCall(CallSlot& slot, int status, const char* reason);
    /// Runs `work` on the stack's thread after the current handler returns.
    void Defer(std::function<void()> work);
    void UpdateMedia(CallSlot& slot);
    /// Ends the call's audio port and, unless `keepVideo`, its video stream.
    void StopMedia(CallSlot& slot, bool keepVideo = false);
    /// The video line's port for a new SDP of the call: 0 unless video.
    uint16_t VideoPortFor(int callId) const;
    /// Whether a received INVITE may set the media type: the current call's
    /// dialog, or no call at all.
    bool MayChangeMediaType(const struct sip_msg* msg);
    bool SendLocalSdp(CallSlot& slot, bool offer, struct mbuf** desc);
    std::string UserAgentText() const;
    std::string ContactUser() const;
    std::string FromUri() const;
    void ScheduleRegReport(int status, int expires);
    /// The ring time-out setting in seconds (default 60).
    long RingTimeoutSeconds();
    /// Refuses the ringing call with 480 once the ring time-out has passed.
    void StartRingTimeout(CallSlot& slot);
    std::optional<std::string> ReadSetting(const std::string& section, const std::string& key);
    void WriteSetting(const std::string& section, const std::string& key, const std::string& value);

    UaOptions m_options;
    std::shared_ptr<UaSettings> m_settings;
    StackThread m_stack;
    ConferenceBridge m_bridge;
    CallTable m_calls;
    CodecRegistry m_codecs;
    std::vector<std::string> m_keptCodecs; // up to 32 ids, enumeration order
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_videoStartFailed{false};
    std::mutex m_configLock;

    // Stack objects, touched only on the stack's thread.
    struct sip* m_sip = nullptr;
    struct dnsc* m_dnsc = nullptr;
    struct sip_lsnr* m_notifyFilter = nullptr;
    struct sip_lsnr* m_strayLsnr = nullptr;
    struct sipsess_sock* m_sessSock = nullptr;
    struct sipevent_sock* m_eventSock = nullptr;
    struct sipreg* m_reg = nullptr;
    std::list<std::unique_ptr<RegReport>> m_regReports;
    std::unique_ptr<struct tmr> m_shutdownTmr;
    std::unique_ptr<struct tmr> m_deferTmr;
    std::array<std::unique_ptr<struct tmr>, CallTable::kMaxCalls> m_ringTimers;
    std::vector<std::function<void()>> m_deferred;
    std::string m_laddr;
    std::string m_regHost;
    std::string m_regUser;
    std::string m_regPassword;
    bool m_haveAccount = false;
    bool m_registered = false;
    int m_regStatus = 0;
    std::string m_regReason;
    int m_regExpires = 0;
    int m_ringbackSlot = -1;
    int m_ringSlot = -1;
    std::string m_lastLocalSdp;
    float m_micLevel = 1.0f;
    float m_speakerLevel = 1.0f;
};

/// Account ids as the stack numbers them: the local account, then the
/// registrar account added by initializePjSip.
enum { kLocalAccountId = 0, kRegistrarAccountId = 1 };

} // namespace sipua
