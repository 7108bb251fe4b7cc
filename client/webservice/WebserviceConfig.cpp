// The web-service settings as the deployment configures them ([webservice]
// of the client configuration), and the proxy made with them.
#include <algorithm>

#include "ChatConfig.h"
#include "WebserviceClient.h"

namespace {

const char* const kWebserviceSection = "webservice";

std::string ToUtf8(const wxString& s) { return std::string(s.utf8_str()); }

std::string StringSetting(const char* key, const std::string& fallback) {
    const wxString value = GetConfig_(kWebserviceSection, key);
    return value.empty() ? fallback : ToUtf8(value);
}

/// A positive setting, else the fallback (a zero or negative value would
/// switch the runtime's limit off).
long PositiveSetting(const char* key, long fallback) {
    long value = 0;
    return GetConfig_(kWebserviceSection, key).ToLong(&value) && value > 0 ? value : fallback;
}

}  // namespace

WebserviceSettings WebserviceSettings::Load() {
    WebserviceSettings s = Defaults();
    s.operationNamespace = StringSetting("OperationNamespace", s.operationNamespace);
    s.recordNamespace = StringSetting("RecordNamespace", s.recordNamespace);
    s.defaultEndpoint = StringSetting("DefaultEndpoint", s.defaultEndpoint);
    const long timeoutSeconds = PositiveSetting("TimeoutSeconds", s.timeoutMs / 1000);
    s.timeoutMs = static_cast<int>(std::min(timeoutSeconds, 3600L) * 1000);
    const long transferSeconds = PositiveSetting("TransferTimeoutSeconds", s.transferTimeoutMs / 1000);
    s.transferTimeoutMs = static_cast<int>(std::min(transferSeconds, 3600L) * 1000);
    s.maxReplyBytes = PositiveSetting("MaxReplyBytes", s.maxReplyBytes);
    s.maxTextLength = PositiveSetting("MaxTextLength", s.maxTextLength);
    s.maxItems = PositiveSetting("MaxItems", s.maxItems);
    s.caFile = ToUtf8(GetConfig_CAFile());
    return s;
}

WebserviceClient::WebserviceClient() : WebserviceClient(WebserviceSettings::Load()) {}
