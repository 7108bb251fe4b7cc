// Feeds bytes to the organisation download as a reply (its fields taken
// from the input, so base64 junk, stray "=", huge or negative numbers reach
// the provider) and as a decoded chunk (NUL, invalid UTF-8 and GBK, "%%" and
// "||" anywhere) written into a real User.db. Nothing may crash or leak.
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <wx/init.h>

#include "CoreLog.h"
#include "DaxJabberJob.h"
#include "OfflineOrgProvider.h"
#include "OrgDownload.h"
#include "OrgDownloadText.h"
#include "OrgUserDatabase.h"
#include "Packet_Iq.h"
#include "wxXml2.h"

namespace {

std::vector<std::string> Parts(const uint8_t* data, size_t size, size_t count) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n' && parts.size() < count)
            parts.emplace_back();
        else
            parts.back() += static_cast<char>(data[i]);
    }
    parts.resize(count);
    return parts;
}

void WaitForDownload() {
    while (OrgDownload::GetInstance()->IsRunning()) std::this_thread::sleep_for(std::chrono::microseconds(100));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static OfflineOrgProvider* provider = [] {
        wxInitialize();
        chatkernel::SetLogQuiet(true);
        static char dir[] = "/tmp/fuzz-orgdownload-XXXXXX";
        if (mkdtemp(dir)) setenv("TALVIX_HOME", dir, 1);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        });
        DaxJabberJob::GetInstance()->SetMyJid("fuzz@localhost/f");
        OrgDownload::GetInstance()->SetUserFolder(DaxJabberJob::GetInstance()->GetUserLocal());
        return new OfflineOrgProvider();
    }();
    if (size == 0) return 0;
    OrgDownload* download = OrgDownload::GetInstance();
    const uint8_t mode = data[0] % 3;
    ++data;
    --size;
    if (mode == 0) {
        // A reply whose fields come from the input.
        const std::vector<std::string> p = Parts(data, size, 5);
        auto text = [](const std::string& s) { return wxXml2Escape(wxString::FromUTF8(s.data(), s.size())); };
        const wxString xml = "<iq type='result' id='f1' from='localhost'><x xmlns='jabber:iq:downloadallusers'"
                             " downloadall='" + text(p[4]) + "'><info>" + text(p[0]) + "</info><num>" + text(p[1]) +
                             "</num><max>" + text(p[2]) + "</max><batch>" + text(p[3]) + "</batch></x></iq>";
        Packet_Iq packet(xml);
        delete provider->ParseIQ(&packet);
        WaitForDownload();
    } else if (mode == 1) {
        // The whole input as the reply's payload.
        Packet_Iq packet("<iq type='result' id='f2'>" +
                         wxString::FromUTF8(reinterpret_cast<const char*>(data), size) + "</iq>");
        delete provider->ParseIQ(&packet);
        WaitForDownload();
    } else {
        // A decoded chunk, as UTF-8 and as GBK, written record by record.
        const std::string bytes(reinterpret_cast<const char*>(data), size);
        bool lossy = false;
        const wxString utf8 = orgcache::ConvertChunk(bytes, wxConvUTF8, &lossy);
        static wxCSConv gbk("GBK");
        orgcache::ConvertChunk(bytes, gbk, &lossy);
        orgcache::DecodeBase64(bytes);
        download->SetMax(size % 7 == 0 ? -1 : 1 << 20);
        download->SetIsStop(false);
        download->SplitUsersInfo(utf8, static_cast<int>(size % 5) - 2);
        OrgUserDatabase::GetInstance()->Close();
    }
    return 0;
}
