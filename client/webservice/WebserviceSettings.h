#pragma once
// Deployment settings of the web-service client ([webservice] of the client
// configuration), with the build's defaults.
#include <string>

struct WebserviceSettings {
    /// Namespace of the operations and their request and response elements (ns1).
    std::string operationNamespace;
    /// Namespace of the record types (ns2).
    std::string recordNamespace;
    /// The endpoint a new client calls until another is set.
    std::string defaultEndpoint;
    /// Connect, send and receive time-out of one call.
    int timeoutMs = 10000;
    /// The whole call, from connecting to the reply's last byte: a server that
    /// answers a byte now and then must not hold the caller for ever.
    int transferTimeoutMs = 60000;
    /// Largest reply (bytes, as received and after decompression), longest
    /// text in a reply, most items in one array or map.
    long maxReplyBytes = 64L * 1024 * 1024;
    long maxTextLength = 16L * 1024 * 1024;
    long maxItems = 1000000;
    /// A PEM file of CAs trusted for https besides the system's (the IM core's CA file).
    std::string caFile;

    /// The build's defaults, no configuration read.
    static WebserviceSettings Defaults();
    /// The defaults overridden by the client configuration (in talvixu).
    static WebserviceSettings Load();
};
