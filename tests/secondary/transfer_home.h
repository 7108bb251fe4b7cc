#pragma once
// The signed-in user's side of a file-transfer test: files come from the test
// server's upload service and land in a download folder of the test's home,
// recorded in a record store there.
#include <filesystem>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/event.h>
#include <wx/string.h>

#include "ChatConfig.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxRecordManager.h"
#include "FileOffers.h"
#include "FileTransferManager.h"
#include "JabberEventTypes.h"
#include "event_pump.h"
#include "imcore_fixture.h"
#include "prosody_server.h"
#include "suite_prosody.h"
#include "xmpp_signin.h"

namespace talvix::test {

/// Prepares `home` for transfers through `server`; answers the download folder
/// (empty when the record store cannot be opened).
inline std::filesystem::path PrepareTransferHome(const ProsodyServer& server, const TempAppHome& home) {
    SetConfig_("server", "FileShareOrigin", wxString::FromUTF8(server.UploadOrigin()));
    const std::filesystem::path downloads = std::filesystem::path(home.Dir()) / "Downloads";
    std::filesystem::create_directories(downloads);
    SetDownFilePath(downloads.string());
    DaxRecordManager::GetInstance()->SetRecordPath(home.Dir());
    if (!DaxRecordManager::GetInstance()->ReSetRecordConn()) return {};
    return downloads;
}

/// A suite whose server (`Suite::ServerOptions()`) serves transfers: before
/// each test alice is signed in with a transfer home; after it every transfer
/// is stopped, the peers of the suite are let go (ReleasePeers), and the
/// records and the session are released.
template <class Suite>
class SignedInTransfers : public SuiteProsody<Suite> {
protected:
    using Server = SuiteProsody<Suite>;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Server::SetUp());
        m_home = std::make_unique<TempAppHome>();
        ASSERT_TRUE(SignInAlice());
        m_downloads = PrepareTransferHome(*Server::s_server, *m_home);
        ASSERT_FALSE(m_downloads.empty()) << "the record store did not open";
    }
    void TearDown() override {
        FileTransferManager::GetInstance()->StopAll();
        ReleasePeers();
        PumpPending();
        DaxRecordManager::Release();
        DaxJabberJob::Release();
        m_home.reset();
    }
    /// Signs alice in; by default at the server's loopback address.
    virtual bool SignInAlice() { return SignIn(*Server::s_server, "alice", kSuitePassword); }
    /// Ends the suite's own peers once no transfer runs.
    virtual void ReleasePeers() {}

    std::unique_ptr<TempAppHome> m_home;
    std::filesystem::path m_downloads;
};

/// The offers that reached the client, and the files it finished.
class OfferRecorder : public wxEvtHandler {
public:
    OfferRecorder() {
        DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_FILE_COME, "test", "FILE_COME");
        DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_FILE_TRANSFER_COMPLETE, "test", "COMPLETE");
        Bind(jabEVT_JABBER_FILE_COME, [this](JabberEvent& e) {
            if (auto* offer = dynamic_cast<const Dax_xml_StreamInitiation*>(e.GetDaxXml())) offers.push_back(*offer);
        });
        Bind(jabEVT_JABBER_FILE_TRANSFER_COMPLETE, [this](JabberEvent& e) {
            if (auto* text = static_cast<const wxString*>(e.GetData())) completed.push_back(*text);
        });
    }
    ~OfferRecorder() override { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }
    std::vector<Dax_xml_StreamInitiation> offers;
    std::vector<wxString> completed;
};

}  // namespace talvix::test
