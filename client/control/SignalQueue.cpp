#include "SignalQueue.h"

#include <mutex>
#include <vector>

#include "AutomationInterfaceXml.h"
#include "GVariantArgs.h"

namespace talvix::automation {

SignalTarget::SignalTarget(GDBusConnection* connection, std::string destination, std::string objectPath)
    : connection(G_DBUS_CONNECTION(g_object_ref(connection))),
      destination(std::move(destination)),
      objectPath(std::move(objectPath)) {}

SignalTarget::~SignalTarget() { g_object_unref(connection); }

void EmitNow(const PendingSignal& signal) {
    GVariant* arguments = nullptr;
    if (signal.count > 0) {
        GVariant* children[4];
        for (std::size_t i = 0; i < signal.count; ++i) {
            const SignalArg& arg = signal.args[i];
            children[i] = arg.isText ? TextValue(arg.text) : g_variant_new_int32(arg.number);
        }
        arguments = g_variant_new_tuple(children, signal.count);
    }
    const SignalTarget& target = *signal.target;
    g_dbus_connection_emit_signal(target.connection, target.destination.c_str(), target.objectPath.c_str(),
                                  kEventInterface, signal.name, arguments, nullptr);
}

namespace {

/// A source of the bus thread's context that is ready while signals wait.
/// It owns the waiting signals, so a dispatch under way keeps them alive.
struct QueueSource {
    GSource base;
    std::mutex* mutex;
    std::vector<PendingSignal>* pending;
};

QueueSource* AsQueue(GSource* source) { return reinterpret_cast<QueueSource*>(source); }

gboolean QueueReady(GSource* source, gint* timeout) {
    if (timeout) *timeout = -1;
    QueueSource* self = AsQueue(source);
    std::lock_guard<std::mutex> lock(*self->mutex);
    return !self->pending->empty();
}

gboolean QueueCheck(GSource* source) { return QueueReady(source, nullptr); }

gboolean QueueDispatch(GSource* source, GSourceFunc, gpointer) {
    QueueSource* self = AsQueue(source);
    std::vector<PendingSignal> batch;
    {
        std::lock_guard<std::mutex> lock(*self->mutex);
        batch.swap(*self->pending);
    }
    for (const PendingSignal& signal : batch) EmitNow(signal);
    batch.clear();
    // The emptied buffer goes back, so a steady flow stops reallocating.
    std::lock_guard<std::mutex> lock(*self->mutex);
    if (self->pending->empty()) self->pending->swap(batch);
    return G_SOURCE_CONTINUE;
}

void QueueFinalize(GSource* source) {
    QueueSource* self = AsQueue(source);
    delete self->pending;
    delete self->mutex;
}

GSourceFuncs g_queueFuncs = {&QueueReady, &QueueCheck, &QueueDispatch, &QueueFinalize, nullptr, nullptr};

}  // namespace

SignalQueue::SignalQueue(GMainContext* emitter)
    : m_emitter(g_main_context_ref(emitter)), m_source(g_source_new(&g_queueFuncs, sizeof(QueueSource))) {
    AsQueue(m_source)->mutex = new std::mutex;
    AsQueue(m_source)->pending = new std::vector<PendingSignal>;
    g_source_attach(m_source, m_emitter);
}

SignalQueue::~SignalQueue() {
    g_source_destroy(m_source);
    g_source_unref(m_source);
    g_main_context_unref(m_emitter);
}

void SignalQueue::Push(PendingSignal&& signal) {
    bool first;
    {
        QueueSource* queue = AsQueue(m_source);
        std::lock_guard<std::mutex> lock(*queue->mutex);
        first = queue->pending->empty();
        queue->pending->push_back(std::move(signal));
    }
    // Only the first of a burst wakes the bus thread; the rest ride along.
    if (first) g_main_context_wakeup(m_emitter);
}

}  // namespace talvix::automation
