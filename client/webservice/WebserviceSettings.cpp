#include "WebserviceSettings.h"

WebserviceSettings WebserviceSettings::Defaults() {
    WebserviceSettings s;
    s.operationNamespace = TALVIX_WS_NS1;
    s.recordNamespace = TALVIX_WS_NS2;
    s.defaultEndpoint = TALVIX_WS_ENDPOINT;
    return s;
}
