#include "SignalQueue.h"

#include "AutomationInterfaceXml.h"
#include "GVariantArgs.h"

#include <atomic>
#include <new>

namespace talvix::automation {

SignalTarget::SignalTarget(GDBusConnection* connection, std::string destination, std::string objectPath)
    : connection(G_DBUS_CONNECTION(g_object_ref(connection))),
      destination(std::move(destination)),
      objectPath(std::move(objectPath)) {}

SignalTarget::~SignalTarget() { g_object_unref(connection); }

void SignalBatch::Put(const comlite::BStr& text) {
    if (!text) {
        PutRaw(SignalArgKind::kNullText);
        return;
    }
    PutRaw(SignalArgKind::kText);
    const std::size_t length = text->length();
    PutRaw(length);
    const std::size_t at = m_bytes.size();
    m_bytes.resize(at + length * sizeof(wchar_t));
    std::memcpy(m_bytes.data() + at, text->wc_str(), length * sizeof(wchar_t));
}

namespace {

/// Reads a batch's bytes back in the order they were written.
class Reader {
public:
    explicit Reader(const std::vector<unsigned char>& bytes) : m_at(bytes.data()) {}
    template <class T>
    T Get() {
        T value;
        std::memcpy(&value, m_at, sizeof(T));
        m_at += sizeof(T);
        return value;
    }
    GVariant* Argument() {
        const auto kind = Get<SignalArgKind>();
        if (kind == SignalArgKind::kNumber) return g_variant_new_int32(Get<gint32>());
        if (kind == SignalArgKind::kNullText) return TextValue(nullptr, 0);
        const auto length = Get<std::size_t>();
        // Copied out: the bytes need not be aligned for wide characters.
        std::wstring text(length, L'\0');
        std::memcpy(text.data(), m_at, length * sizeof(wchar_t));
        m_at += length * sizeof(wchar_t);
        return TextValue(text.data(), length);
    }

private:
    const unsigned char* m_at;
};

}  // namespace

void SignalBatch::EmitAll() {
    Reader reader(m_bytes);
    for (const auto& target : m_targets) {
        const auto name = reader.Get<const char*>();
        const auto count = reader.Get<unsigned char>();
        GVariant* arguments = nullptr;
        if (count > 0) {
            GVariant* children[8];
            for (unsigned char i = 0; i < count; ++i) children[i] = reader.Argument();
            arguments = g_variant_new_tuple(children, count);
        }
        g_dbus_connection_emit_signal(target->connection, target->destination.c_str(), target->objectPath.c_str(),
                                      kEventInterface, name, arguments, nullptr);
    }
    m_targets.clear();
    m_bytes.clear();
}

namespace {

/// A source of the bus thread's context that is ready while signals wait.
/// It owns them, so a dispatch under way keeps them alive.
struct QueueSource {
    GSource base;
    std::mutex* mutex;
    SignalBatch* pending;
    SignalBatch* writing;  // bus thread only
    // While signals keep coming the bus thread looks for more every few
    // milliseconds by itself, so the raising thread need not wake it.
    bool polling;          // under the mutex
    gint64 lastBatch;      // bus thread only (monotonic, us)
    // Set once the fields above are made. The bus thread reads it before
    // them: the source reaches that thread through GLib's context lock,
    // which the thread sanitizer cannot see.
    std::atomic<bool> published;
};

constexpr gint kPollMs = 2;
constexpr gint64 kKeepPollingUs = 100 * 1000;

QueueSource* AsQueue(GSource* source) { return reinterpret_cast<QueueSource*>(source); }

/// The source as the bus thread sees it: everything its maker wrote.
QueueSource* Published(GSource* source) {
    QueueSource* self = AsQueue(source);
    self->published.load(std::memory_order_acquire);
    return self;
}

gboolean QueuePrepare(GSource* source, gint* timeout) {
    QueueSource* self = Published(source);
    std::lock_guard<std::mutex> lock(*self->mutex);
    if (!self->pending->Empty()) return TRUE;
    // Decided under the lock: a signal queued after this wakes the thread
    // unless it will look again by itself.
    self->polling = g_get_monotonic_time() - self->lastBatch < kKeepPollingUs;
    *timeout = self->polling ? kPollMs : -1;
    return FALSE;
}

gboolean QueueCheck(GSource* source) {
    QueueSource* self = Published(source);
    std::lock_guard<std::mutex> lock(*self->mutex);
    return !self->pending->Empty();
}

gboolean QueueDispatch(GSource* source, GSourceFunc, gpointer) {
    QueueSource* self = Published(source);
    {
        // The two batches trade places: each keeps its room for the next burst.
        std::lock_guard<std::mutex> lock(*self->mutex);
        self->pending->Swap(*self->writing);
    }
    self->lastBatch = g_get_monotonic_time();
    self->writing->EmitAll();
    return G_SOURCE_CONTINUE;
}

void QueueFinalize(GSource* source) {
    QueueSource* self = Published(source);
    delete self->writing;
    delete self->pending;
    delete self->mutex;
}

GSourceFuncs g_queueFuncs = {&QueuePrepare, &QueueCheck, &QueueDispatch, &QueueFinalize, nullptr, nullptr};

}  // namespace

SignalQueue::SignalQueue(GMainContext* emitter)
    : m_emitter(g_main_context_ref(emitter)), m_source(g_source_new(&g_queueFuncs, sizeof(QueueSource))) {
    QueueSource* queue = AsQueue(m_source);
    queue->mutex = new std::mutex;
    queue->pending = new SignalBatch;
    queue->writing = new SignalBatch;
    queue->polling = false;
    queue->lastBatch = 0;
    new (&queue->published) std::atomic<bool>(false);
    queue->published.store(true, std::memory_order_release);
    g_source_attach(m_source, m_emitter);
}

SignalQueue::~SignalQueue() {
    g_source_destroy(m_source);
    g_source_unref(m_source);
    g_main_context_unref(m_emitter);
}

std::mutex& SignalQueue::Mutex() { return *AsQueue(m_source)->mutex; }
SignalBatch& SignalQueue::Pending() { return *AsQueue(m_source)->pending; }
bool SignalQueue::BusThreadPolls() { return AsQueue(m_source)->polling; }

}  // namespace talvix::automation
