/*
 * Runs the client's windows inside the test process: SetUp prepares the environment and the skin
 * before a test builds the windows with StartClient, and TearDown takes them apart while the
 * folder held by m_install still exists.
 */
#include "client_fixture.h"

#include <cstdlib>

#include <wx/filename.h>

#include "DAXCframe.h"
#include "DaxBaseShowSetting.h"
#include "DaxMainFrame.h"
#include "DaxSkinManager.h"
#include "DaxSkinResource.h"
#include "DaxTaskBarManager.h"
#include "Manager.h"
#include "SkinWindowEngine.h"
#include "event_pump.h"
#include "test_skin.h"

namespace talvix::test {

void ClientFixture::SetUp() {
    m_home = m_install.MakeFolder("home");
    setenv("TALVIX_HOME", m_home.c_str(), 1);
    setenv("TALVIX_NO_KEYRING", "1", 1);
    const wxString data = TALVIX_TEST_DATA_DIR;
    wxSetWorkingDirectory(data);
    talvix::test::LoadSkinFrom(data);
}

void ClientFixture::TearDown() {
    // Still null when the test never called StartClient; deleting null does nothing.
    delete m_top;
    m_top = nullptr;
    DaxTaskBarManager::GetInstance()->RemoveTaskBar();
    Manager::Free();
    PumpPending();
    unsetenv("TALVIX_HOME");
}

DAXCframe* ClientFixture::StartClient() {
    m_top = new DaxMainFrame(nullptr);
    return m_top->GetMainFrame();
}

}  // namespace talvix::test
