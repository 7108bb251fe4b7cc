#pragma once
// Shared fixture of the SIP tests: the user agent on 127.0.0.1, sipp on
// 127.0.0.2, every event and state recorded.

#include "SipUserAgent.h"
#include "UaSettings.h"
#include "wait_limits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sipua::test {

/// Settings kept in memory, keyed by section and key.
class MemorySettings : public UaSettings {
public:
    std::optional<std::string> Read(const std::string& section, const std::string& key) override;
    bool Write(const std::string& section, const std::string& key, const std::string& value) override;
    std::map<std::string, std::string> Snapshot();

private:
    std::mutex m_lock;
    std::map<std::string, std::string> m_values; // "section|key"
};

/// One event or state as it left the user agent.
struct Report {
    bool isState = false;
    int code = 0;
    std::string text;
    bool hasText = false;
    int currentCall = -1; ///< the centre's current call as the report was made
    std::chrono::steady_clock::time_point when;
};

/// Records what the event and state callbacks send.
class ReportLog {
public:
    void Add(Report r);
    /// Waits for a report; answers its index from `from` on, or -1.
    int WaitFor(bool isState, int code, int timeoutMs, size_t from = 0);
    std::vector<Report> All();
    /// The codes of events (E) and states (S) in order, e.g. "S2 E4 E13 S4".
    std::string Sequence();

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Report> m_reports;
};

/// One sipp run in the background.
class Sipp {
public:
    /// Starts sipp on 127.0.0.2 with the scenario and extra arguments.
    Sipp(const std::string& scenario, const std::vector<std::string>& args, int localPort = 5060,
        int mediaPort = 7000);
    ~Sipp();
    /// Waits for sipp to end; answers its exit status, or -1 on time-out.
    int Wait(int timeoutMs);
    std::string Log() const;

private:
    int m_pid = -1;
    int m_status = -1;
    std::string m_logPath;
    std::string m_dir;
};

std::string ScenarioPath(const std::string& name);
std::string TempDir();

/// The user agent started fresh for each test, torn down after it.
class SipFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    /// Starts the stack with an account, or without one when host is empty.
    int Start(const std::string& host = "", const std::string& user = "", const std::string& password = "");
    /// Waits until the call state is `state`; false on time-out.
    bool WaitState(int state, int timeoutMs = talvix::test::kSlowWaitMs);
    /// Answers the current incoming call (200) once it rings; its id or -1.
    int AnswerRinging();

    SipUserAgent& ua = SipUserAgent::Instance();
    std::shared_ptr<MemorySettings> settings;
    /// What the user agent reads and writes (the memory settings unless a
    /// test puts the settings file in their place).
    std::shared_ptr<UaSettings> activeSettings;
    ReportLog reports;
    UaOptions options;
};

} // namespace sipua::test
