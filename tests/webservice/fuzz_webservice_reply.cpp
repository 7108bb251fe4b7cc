// Arbitrary bytes as the HTTP reply to three calls of the web-service
// client, fed through the context's I/O callbacks instead of a socket.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "WebserviceClient.h"

namespace {

// The unread rest of the input. Feed() rewinds it before each call, so the three operations parse
// the same bytes.
const char* g_reply = nullptr;
size_t g_left = 0;

SOAP_SOCKET OpenNothing(struct soap*, const char*, const char*, int) { return 3; }
int SendNowhere(struct soap*, const char*, size_t) { return SOAP_OK; }
int CloseNothing(struct soap*) { return SOAP_OK; }
// The 3 that OpenNothing() returns is not a socket of this target; really closing it would hit
// whatever the process has open under that number.
int CloseNoSocket(struct soap*, SOAP_SOCKET) { return SOAP_OK; }
int ShutdownNoSocket(struct soap*, SOAP_SOCKET, int) { return SOAP_OK; }

// Hands out at most `len` bytes: an input of 10 read through a buffer of 4 comes as 4, 4, 2 and
// then 0, which the runtime takes as the end of the stream.
size_t ReceiveReply(struct soap*, char* buf, size_t len) {
    const size_t n = len < g_left ? len : g_left;
    std::memcpy(buf, g_reply, n);
    g_reply += n;
    g_left -= n;
    return n;
}

void Feed(WebserviceClient& ws, const uint8_t* data, size_t size) {
    g_reply = reinterpret_cast<const char*>(data);
    g_left = size;
    ws.soap->fopen = OpenNothing;
    ws.soap->fsend = SendNowhere;
    ws.soap->frecv = ReceiveReply;
    ws.soap->fclose = CloseNothing;
    ws.soap->fclosesocket = CloseNoSocket;
    ws.soap->fshutdownsocket = ShutdownNoSocket;
}

}  // namespace

// The runtime's own self-copy of ids is not what this target looks for (see the file).
extern "C" const char* __asan_default_options() { return "suppressions=" TALVIX_WS_ASAN_SUPPRESSIONS; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WebserviceClient ws(WebserviceSettings::Defaults());
    // No connection is made to this address, because Feed() replaces the callback that would open
    // it.
    ws.SetEndpoint("http://127.0.0.1:9/services/TalvixWebservice");

    Feed(ws, data, size);
    std::wstring reply;
    // The status is ignored: an error is a normal outcome for arbitrary bytes, and only a crash or
    // a sanitizer report counts.
    ws.ns1__requestXMLData(L"<q/>", reply);

    Feed(ws, data, size);
    ns1__getUserListResponse users;
    // Touches each entry, so that a size larger than the memory behind it shows up under the
    // sanitizer.
    if (ws.ns1__getUserList(L"d", users) == SOAP_OK && users._getUserListReturn)
        for (int i = 0; i < users._getUserListReturn->__size; ++i)
            if (ns2__TalvixUser* u = users._getUserListReturn->__ptr[i]) (void)(u->username ? u->username->size() : 0);

    Feed(ws, data, size);
    ns1__getUserEncryptMapResponse map;
    if (ws.ns1__getUserEncryptMap(L"a", L"b", map) == SOAP_OK && map._getUserEncryptMapReturn)
        for (int i = 0; i < map._getUserEncryptMapReturn->__sizeitem; ++i)
            if (ns3__mapItem* item = map._getUserEncryptMapReturn->item[i]) (void)(item->key ? item->key->soap_type() : 0);
    return 0;
}
