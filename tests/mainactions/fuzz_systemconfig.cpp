// Feeds raw bytes as a system-configuration reply to the voice reader:
// nothing may crash, and what it keeps is always usable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CoreLog.h"
#include "IQSystemConfigProvider.h"
#include "SystemConfigManage.h"
#include "wxXml2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    chatkernel::SetLogQuiet(true);
    wxXml2Document doc;
    if (!doc.LoadFromBuffer(reinterpret_cast<const char*>(data), size)) return 0;
    SystemConfigManage::GetInstance()->SetVoiceConfig(VoiceConfig());
    if (IQSystemConfigProvider::TakeVoice(doc.GetRoot())) {
        const VoiceConfig& v = SystemConfigManage::GetInstance()->GetVoiceConfig();
        if (v.host.empty() || v.port < 1 || v.port > 65535 || v.password.Contains("/")) std::abort();
    }
    return 0;
}
