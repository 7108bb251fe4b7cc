#pragma once
// The web-service proxy as the client makes it: the generated binding with
// the deployment's namespace table, time-outs, reply limits and https trust.
//
//   WebserviceClient ws;                       // settings from [webservice]
//   ws.SetEndpoint(url);
//   std::wstring reply;
//   if (ws.ns1__requestXMLData(request, reply) != SOAP_OK) ...
#include <string>
#include <vector>

#include "WebserviceSettings.h"
#include "soapTalvixWebserviceSoapBindingProxy.h"

class WebserviceClient : public TalvixWebserviceSoapBinding {
public:
    /// With the configured settings.
    WebserviceClient();
    explicit WebserviceClient(const WebserviceSettings& settings);
    ~WebserviceClient() override;
    WebserviceClient(const WebserviceClient&) = delete;
    WebserviceClient& operator=(const WebserviceClient&) = delete;

    /// Calls go to `url` from now on (the client keeps its own copy).
    void SetEndpoint(const std::string& url);
    const char* Endpoint() const { return soap_endpoint_url; }

    /// The fault code and text of the last failed call ("" when none).
    std::string FaultCode() const;
    std::string FaultText() const;

private:
    void ApplySettings(const WebserviceSettings& settings);
    /// The runtime's TLS set-up, then the system's CAs added to the trusted ones.
    static int SetUpTls(struct soap* soap);

    int (*m_runtimeTlsSetup)(struct soap*) = nullptr;
    std::string m_caFile;
    std::string m_endpoint;
    // The runtime keeps a pointer to the table and its texts: they live as long as the context.
    std::string m_operationNamespace;
    std::string m_recordNamespace;
    std::vector<Namespace> m_namespaces;
};
