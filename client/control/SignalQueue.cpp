#include "SignalQueue.h"

#include <atomic>
#include <deque>
#include <mutex>

#include "AutomationInterfaceXml.h"
#include "GVariantArgs.h"

namespace talvix::automation {

SignalTarget::SignalTarget(GDBusConnection* connection, std::string destination, std::string objectPath)
    : connection(G_DBUS_CONNECTION(g_object_ref(connection))),
      destination(std::move(destination)),
      objectPath(std::move(objectPath)) {}

SignalTarget::~SignalTarget() { g_object_unref(connection); }

namespace {

GVariant* ArgumentValue(const SignalArg& argument) {
    if (const auto* number = std::get_if<gint32>(&argument)) return g_variant_new_int32(*number);
    return TextValue(std::get<comlite::BStr>(argument));
}

}  // namespace

void Emit(const EventSignal& signal) {
    GVariant* arguments = nullptr;
    if (!signal.args.empty()) {
        std::vector<GVariant*> children;
        children.reserve(signal.args.size());
        for (const SignalArg& argument : signal.args) children.push_back(ArgumentValue(argument));
        arguments = g_variant_new_tuple(children.data(), children.size());
    }
    g_dbus_connection_emit_signal(signal.target->connection, signal.target->destination.c_str(),
                                  signal.target->objectPath.c_str(), kEventInterface, signal.name, arguments,
                                  nullptr);
}

/// The signals not yet written. Shared with the wake-up source's callback, so
/// a dispatch under way keeps them alive while the queue goes.
struct SignalQueue::Waiting {
    std::mutex mutex;
    std::deque<EventSignal> signals;
    // The bus thread has been woken and has not yet found the queue empty:
    // what is pushed meanwhile rides along without waking it again.
    bool awake = false;
};

namespace {

/// Dispatched whenever its ready time is due; the ready time alone says when.
gboolean DispatchWakeUp(GSource*, GSourceFunc callback, gpointer data) {
    return callback(data);
}

GSourceFuncs g_wakeUpFuncs = {nullptr, nullptr, &DispatchWakeUp, nullptr, nullptr, nullptr};

}  // namespace

SignalQueue::SignalQueue(GMainContext* emitter)
    : m_emitter(g_main_context_ref(emitter)),
      m_waiting(std::make_shared<Waiting>()),
      m_wake(g_source_new(&g_wakeUpFuncs, sizeof(GSource))) {
    struct Callback {
        GSource* source;
        std::shared_ptr<Waiting> waiting;
        // Stored once the fields above are made; the bus thread reads it
        // first. The callback reaches that thread through GLib's context
        // lock, which the thread sanitizer cannot see.
        std::atomic<bool> published{false};
    };
    auto* callback = new Callback{m_wake, m_waiting};
    callback->published.store(true, std::memory_order_release);
    g_source_set_callback(
        m_wake,
        [](gpointer data) -> gboolean {
            auto* self = static_cast<Callback*>(data);
            self->published.load(std::memory_order_acquire);
            g_source_set_ready_time(self->source, -1);
            // Until the queue is found empty, signals pushed while these are
            // written are taken here too; one pushed after that wakes the
            // thread anew.
            for (;;) {
                std::deque<EventSignal> ready;
                {
                    std::lock_guard<std::mutex> lock(self->waiting->mutex);
                    ready.swap(self->waiting->signals);
                    if (ready.empty()) {
                        self->waiting->awake = false;
                        break;
                    }
                }
                for (const EventSignal& signal : ready) Emit(signal);
            }
            return G_SOURCE_CONTINUE;
        },
        callback, [](gpointer data) {
            auto* self = static_cast<Callback*>(data);
            // Taken once so the bus thread's last dispatch is seen to end
            // before the queue goes, whichever thread lets it go.
            { std::lock_guard<std::mutex> lock(self->waiting->mutex); }
            delete self;
        });
    g_source_attach(m_wake, m_emitter);
}

SignalQueue::~SignalQueue() {
    g_source_destroy(m_wake);
    g_source_unref(m_wake);
    g_main_context_unref(m_emitter);
}

void SignalQueue::Push(EventSignal signal) {
    bool wake;
    {
        std::lock_guard<std::mutex> lock(m_waiting->mutex);
        m_waiting->signals.push_back(std::move(signal));
        wake = !m_waiting->awake;
        m_waiting->awake = true;
    }
    // GLib wakes the bus thread when a source becomes ready from elsewhere.
    if (wake) g_source_set_ready_time(m_wake, 0);
}

}  // namespace talvix::automation
