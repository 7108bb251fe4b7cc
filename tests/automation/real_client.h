#pragma once
// The real client in a process of its own on the test's session bus, with a
// home of its own, and a caller holding an object once its main window stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "AutomationInterfaceXml.h"
#include "HResult.h"
#include "bus_client.h"
#include "child_program.h"
#include "event_pump.h"
#include "wait_limits.h"

namespace talvix::test {

/// Answers of calls sent without waiting: "0" for a served call, else the error.
struct CallAnswers {
    std::vector<std::string> texts;
    int sent = 0;

    BusClient::Answered Record() {
        ++sent;
        return [this](GVariant* reply, const std::string& error) {
            if (!reply) {
                texts.push_back(error);
                return;
            }
            gint32 hr = -1;
            g_variant_get_child(reply, 0, "i", &hr);
            texts.push_back(std::to_string(hr));
        };
    }
    bool AllIn() const { return static_cast<int>(texts.size()) == sent; }
    std::size_t Containing(const std::string& part) const {
        return static_cast<std::size_t>(std::count_if(
            texts.begin(), texts.end(), [&part](const std::string& text) { return text.find(part) != std::string::npos; }));
    }
    std::string All() const {
        std::string all;
        for (const std::string& text : texts) all += text + "\n";
        return all;
    }
};

class RealClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run under dbus-run-session";
        m_home = wxFileName::CreateTempFileName("talvix-real-client");
        wxRemoveFile(m_home);
        ASSERT_TRUE(wxFileName::Mkdir(m_home, 0700, wxPATH_MKDIR_FULL));
        setenv("TALVIX_HOME", m_home.utf8_str(), 1);
        setenv("XDG_RUNTIME_DIR", m_home.utf8_str(), 1);
        client = std::make_unique<ChildProgram>(std::vector<std::string>{TALVIX_PROGRAM});
        ASSERT_TRUE(caller.Connected());
        ASSERT_TRUE(PumpUntil(
            [&] {
                if (path.empty() && caller.CreateInstance(&path) != comlite::S_OK) return false;
                GVariant* reply = caller.Call(path, automation::kClientInterface, "IsLoggedIn", nullptr);
                if (reply) g_variant_unref(reply);
                return reply != nullptr;
            },
            kSlowWaitMs))
            << client->Output();
    }

    void TearDown() override {
        // Quit is served whatever window is up.
        if (!path.empty() && client && !client->Wait(0)) {
            long result = -1;
            EXPECT_EQ(caller.Quit(path, 1, &result), comlite::S_OK);
            EXPECT_TRUE(client->Wait(kSlowWaitMs)) << client->Output();
            EXPECT_EQ(client->ExitCode(), 0) << client->Output();
        }
        client.reset();
        wxFileName::Rmdir(m_home, wxPATH_RMDIR_RECURSIVE);
    }

    /// Puts the people picker up (a window call's modal loop); its call
    /// stays unanswered while the picker is up.
    void RaisePicker() {
        caller.Send(path, automation::kClientInterface, "SendMessageSimple",
                    g_variant_new("((bs)b)", TRUE, "hello", TRUE), m_picker.Record());
    }
    bool PickerAnswered() {
        caller.Drain();
        return !m_picker.texts.empty();
    }

private:
    CallAnswers m_picker;  // before the caller: its pending answer lands here while it leaves

protected:
    std::unique_ptr<ChildProgram> client;
    BusClient caller;
    std::string path;  ///< the caller's object

private:
    wxString m_home;
};

}  // namespace talvix::test
