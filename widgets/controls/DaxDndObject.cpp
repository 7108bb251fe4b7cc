/*
 * Moves a pointer between windows of one thread by dragging a random 16-byte token in its place.
 * The source object enters its token and payload in a process-wide map; on a drop, the target's
 * GetData fills its own object through SetData, which looks the token up and stores the payload
 * for GetDndData. An entry lasts no longer than its source object, so that object must still exist
 * when the drop arrives. Nothing here frees a payload.
 */
#include "DaxDndObject.h"

#include <sys/random.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <random>

#include <wx/log.h>

namespace {

/// Tokens offered by this process's drag sources, and the payload each names. GUI thread only.
std::map<DaxDndObject::Token, void*>& Offered() {
    static std::map<DaxDndObject::Token, void*> offered;
    return offered;
}

DaxDndObject::Token NewToken() {
    // From the kernel itself: a random device object would hold /dev/urandom
    // open for the process's life, inherited by every program it starts.
    DaxDndObject::Token token{};
    size_t done = 0;
    // getrandom may deliver fewer bytes than asked: after 10 of 16, the next round asks for 6 at
    // offset 10. An interrupted call is retried; another error leaves the loop with done below 16.
    while (done < token.size()) {
        const ssize_t n = getrandom(token.data() + done, token.size() - done, 0);
        if (n > 0) done += static_cast<size_t>(n);
        else if (errno != EINTR) break;
    }
    if (done < token.size()) {
        std::random_device device;  // a kernel without the call: the device, closed at once
        for (auto& b : token) b = static_cast<uint8_t>(device());
    }
    return token;
}

}  // namespace

DaxDndObject::DaxDndObject(const wxString& name, void* payload) : m_format(GetDndFormat(name)) {
    Offer(payload);
}

DaxDndObject::~DaxDndObject() {
    if (m_offering) Offered().erase(m_token);
}

wxString DaxDndObject::GetDndFormat(const wxString& name) {
    return wxString::Format("%d-%s", static_cast<int>(syscall(SYS_gettid)), name);
}

void DaxDndObject::SetDndData(void* payload) { Offer(payload); }

// Retires the old token before a new one is drawn, so data from an earlier offer no longer finds a
// payload. A null payload leaves the object offering nothing, which is how a drop target starts.
void DaxDndObject::Offer(void* payload) {
    if (m_offering) Offered().erase(m_token);
    m_payload = payload;
    m_offering = payload != nullptr;
    if (!m_offering) return;
    m_token = NewToken();
    Offered()[m_token] = payload;
}

wxDataFormat DaxDndObject::GetPreferredFormat(Direction) const { return m_format; }

size_t DaxDndObject::GetFormatCount(Direction dir) const {
    // The count must match what GetAllFormats writes: as a source, the own format plus the
    // bitmap's; as a receiver, the own format alone.
    return dir == Get ? 1 + m_bitmap.GetFormatCount(Get) : 1;
}

void DaxDndObject::GetAllFormats(wxDataFormat* formats, Direction dir) const {
    formats[0] = m_format;
    if (dir == Get) m_bitmap.GetAllFormats(formats + 1, Get);
}

size_t DaxDndObject::GetDataSize(const wxDataFormat& format) const {
    if (format == m_format) return sizeof(Token);
    return m_bitmap.GetDataSize(format);
}

bool DaxDndObject::GetDataHere(const wxDataFormat& format, void* buffer) const {
    if (format != m_format) return m_bitmap.GetDataHere(format, buffer);
    if (!m_offering) return false;
    std::memcpy(buffer, m_token.data(), m_token.size());
    return true;
}

bool DaxDndObject::SetData(const wxDataFormat& format, size_t len, const void* buf) {
    if (format != m_format) return false;
    Token token;
    if (len != token.size() || !buf) {
        wxLogWarning("Refused dropped data of a wrong length.");
        return false;
    }
    std::memcpy(token.data(), buf, token.size());
    auto it = Offered().find(token);
    if (it == Offered().end()) {
        wxLogWarning("Refused dropped data that no window of this client offered.");
        return false;
    }
    if (m_offering) Offered().erase(m_token);
    m_offering = false;
    m_payload = it->second;
    return true;
}

DaxDndDropTarget::DaxDndDropTarget(DaxDropReceverInterface* receiver, const wxString& name)
    : wxDropTarget(new DaxDndObject(name, nullptr)), m_receiver(receiver) {
    m_object = static_cast<DaxDndObject*>(GetDataObject());
}

wxDragResult DaxDndDropTarget::OnEnter(wxCoord x, wxCoord y, wxDragResult def) {
    if (m_receiver) m_receiver->OnEnter(x, y, def);
    return OnDragOver(x, y, def);
}

void DaxDndDropTarget::OnLeave() {
    if (m_receiver) m_receiver->OnLeave();
}

wxDragResult DaxDndDropTarget::OnData(wxCoord x, wxCoord y, wxDragResult def) {
    // GetData must come first: it makes the object take in the dropped token, and without it
    // GetDndData would still return the payload of an earlier drop, or null.
    if (!GetData()) {
        wxLogError("Failed to get drag and drop data");
        return wxDragNone;
    }
    if (m_receiver) m_receiver->OnReceiveData(x, y, m_object->GetDndData());
    return def;
}
