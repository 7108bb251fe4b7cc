// Feeds raw bytes as a system-configuration reply to the voice and advice readers and
// as a weather reply to the weather reader: nothing may crash, and what
// they keep is always usable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CoreLog.h"
#include "IQSystemConfigProvider.h"
#include "SystemConfigManage.h"
#include "WeatherManager.h"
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
    SystemConfigManage::GetInstance()->SetAdviceEmail("");
    IQSystemConfigProvider::TakeAdviceAndFileService(doc.GetRoot());
    const wxString advice = SystemConfigManage::GetInstance()->GetAdviceEmail();
    if (!advice.empty() && (advice.Contains("?") || advice.Contains(",") || advice.Contains(" "))) std::abort();
    WeatherManager* weather = WeatherManager::GetInstance();
    weather->Clear();
    if (weather->TakeReply(doc.GetRoot())) {
        const wxArrayString* today = weather->GetWeatherInfo("today");
        if (today && (today->GetCount() != 4 || (*today)[0].empty() || (*today)[0].length() > 4)) std::abort();
    }
    return 0;
}
