#pragma once
// The client's windows in this process over a private install folder.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixture_folder.h"

class DAXCframe;
class DaxMainFrame;

namespace talvix::test {

/// Loads the built default skin, points TALVIX_HOME at a fresh folder and
/// builds the client's windows as the host does; tears them down again.
class ClientFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    DAXCframe* StartClient();

    InstallFolderFixture m_install;
    std::string m_home;
    DaxMainFrame* m_top = nullptr;
};

/// True when the journal shows a step of the quit chain ("quit N ...").
inline bool JournalHasQuitStep(const std::vector<std::string>& journal) {
    for (const std::string& line : journal)
        if (line.rfind("quit ", 0) == 0) return true;
    return false;
}

}  // namespace talvix::test
