#pragma once
// The signed-in user's side of a file-transfer test: files come from the test
// server's upload service and land in a download folder of the test's home,
// recorded in a record store there.
#include <filesystem>

#include <wx/string.h>

#include "ChatConfig.h"
#include "DaxRecordManager.h"
#include "imcore_fixture.h"
#include "prosody_server.h"

namespace talvix::test {

/// Prepares `home` for transfers through `server`; answers the download folder
/// (empty when the record store cannot be opened).
inline std::filesystem::path PrepareTransferHome(const ProsodyServer& server, const TempAppHome& home) {
    SetConfig_("server", "FileShareOrigin", wxString::Format("http://127.0.0.1:%d", server.UploadPort()));
    const std::filesystem::path downloads = std::filesystem::path(home.Dir()) / "Downloads";
    std::filesystem::create_directories(downloads);
    SetDownFilePath(downloads.string());
    DaxRecordManager::GetInstance()->SetRecordPath(home.Dir());
    if (!DaxRecordManager::GetInstance()->ReSetRecordConn()) return {};
    return downloads;
}

}  // namespace talvix::test
