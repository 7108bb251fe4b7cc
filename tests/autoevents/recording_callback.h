/*
 * A test double that turns each callback into a line of text and keeps the lines in order of
 * arrival. Every override passes its name and arguments to Note, which formats them with Part and
 * appends the line under a mutex; tests read the result through Reports or Has. Callbacks may
 * therefore come from a different thread than the one checking them.
 */
#pragma once
// An event tap's callback that writes each report down as one line, e.g.
// "OnMucQuit|room|bob" (a null text reads "<null>").
#include <mutex>
#include <string>
#include <vector>

#include <TalvixInterfaces.h>

namespace talvix::test {

class RecordingCallBack : public comlite::ITalvixCallBack {
public:
    // Returns a copy made under the lock, so the caller can walk through it while further reports
    // are being added.
    std::vector<std::string> Reports() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reports;
    }
    // Matches the whole line, arguments included: "OnMucQuit|room" does not find
    // "OnMucQuit|room|bob". The lock is left to Reports, since std::mutex is not recursive and
    // taking it here as well would deadlock.
    bool Has(const std::string& line) const {
        for (const std::string& r : Reports())
            if (r == line) return true;
        return false;
    }

    // Arguments are noted in the order of the signature, so type 1, body "hi" and sender "bob"
    // give "OnReceiveMsg|1|hi|bob".
    void OnReceiveMsg(int type, const wchar_t* body, const wchar_t* sender) override { Note("OnReceiveMsg", type, body, sender); }
    void OnReceivePresence(int type, const wchar_t* show) override { Note("OnReceivePresence", type, show); }
    void OnSessionCreate(int kind, const wchar_t* room) override { Note("OnSessionCreate", kind, room); }
    void OnSessionDismiss(const wchar_t* room) override { Note("OnSessionDismiss", room); }
    void OnMucQuit(const wchar_t* room, const wchar_t* user) override { Note("OnMucQuit", room, user); }
    void OnMucKick(const wchar_t* room, const wchar_t* user) override { Note("OnMucKick", room, user); }
    void OnOutCalling(const wchar_t* text, const wchar_t* number) override { Note("OnOutCalling", text, number); }
    void OnInComing(const wchar_t* text, const wchar_t* other) override { Note("OnInComing", text, other); }
    // The reserved slots are recorded like the rest, so a call to one of them shows up in the
    // reports.
    void Reserved1(const wchar_t* text, const wchar_t* other) override { Note("Reserved1", text, other); }
    // Callbacks without arguments leave just their name as the line, and those returning int pass
    // on Note's 0.
    int OnAssistencesvrDiscon() override { return Note("OnAssistencesvrDiscon"); }
    void OnAssistenceResult(const wchar_t* text) override { Note("OnAssistenceResult", text); }
    void OnAssistenceConnect(const wchar_t* text) override { Note("OnAssistenceConnect", text); }
    int OnAssistencecltDiscon() override { return Note("OnAssistencecltDiscon"); }
    void OnAudioRegisterSuccess(const wchar_t* text, const wchar_t* other) override { Note("OnAudioRegisterSuccess", text, other); }
    void OnAudioRegisterFailure(const wchar_t* text, const wchar_t* other) override { Note("OnAudioRegisterFailure", text, other); }
    int OnAudioCallOutSuccess() override { return Note("OnAudioCallOutSuccess"); }
    int OnAudioCallOutSuccTalk() override { return Note("OnAudioCallOutSuccTalk"); }
    int OnAudioCallOutFailure() override { return Note("OnAudioCallOutFailure"); }
    int OnAudioHoldSuccess() override { return Note("OnAudioHoldSuccess"); }
    int Reserved2() override { return Note("Reserved2"); }
    int OnAudioGetHoldSuccess() override { return Note("OnAudioGetHoldSuccess"); }
    int Reserved3() override { return Note("Reserved3"); }
    int OnAudioAnswerSuccess() override { return Note("OnAudioAnswerSuccess"); }
    int Reserved4() override { return Note("Reserved4"); }
    void OnTransfer(const wchar_t* text) override { Note("OnTransfer", text); }
    void OnAudioHangUp(const wchar_t* text, const wchar_t* other) override { Note("OnAudioHangUp", text, other); }
    void OnFileSendSuccess(const wchar_t* t, const wchar_t* s, const wchar_t* r) override { Note("OnFileSendSuccess", t, s, r); }
    void OnFileSendFailure(const wchar_t* t, const wchar_t* s, const wchar_t* r) override { Note("OnFileSendFailure", t, s, r); }
    void OnFileRecvSuccess(const wchar_t* t, const wchar_t* s, const wchar_t* r) override { Note("OnFileRecvSuccess", t, s, r); }
    void OnFileRecvFailure(const wchar_t* t, const wchar_t* s, const wchar_t* r) override { Note("OnFileRecvFailure", t, s, r); }
    void OnAudioRecordingSuccess(const wchar_t* a, const wchar_t* b, const wchar_t* t) override { Note("OnAudioRecordingSuccess", a, b, t); }
    void OnAudioRecordingFailure(const wchar_t* a, const wchar_t* b, const wchar_t* t) override { Note("OnAudioRecordingFailure", a, b, t); }

private:
    static std::string Part(int value) { return std::to_string(value); }
    // Keeps null and empty text apart: null reads "<null>", while empty text leaves nothing after
    // its separator.
    static std::string Part(const wchar_t* text) {
        if (!text) return "<null>";
        std::string utf8;
        for (const wchar_t* p = text; *p; ++p) {
            const auto c = static_cast<unsigned>(*p);
            // ASCII is copied as it is; anything else is written as its code in decimal, not the
            // usual hexadecimal, so é (0xE9) reads "U+233;". Expected lines in tests must use the
            // same form.
            if (c < 0x80) utf8 += static_cast<char>(c); else utf8 += "U+" + std::to_string(c) + ";";
        }
        return utf8;
    }
    template <class... Args>
    int Note(const char* name, Args... args) {
        // The fold below runs from left to right and puts a "|" before each argument; the
        // overloads of Part choose the formatting by type.
        std::string line = name;
        ((line += "|" + Part(args)), ...);
        // Taken only once the line is complete, so the lock covers no formatting. With several
        // threads reporting, the order of the lines is the order in which they got the lock.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reports.push_back(line);
        return 0;
    }

    // Mutable because the const method Reports has to lock it.
    mutable std::mutex m_mutex;
    std::vector<std::string> m_reports;
};

}  // namespace talvix::test
