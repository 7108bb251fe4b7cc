// talvixctl: calls the running client's automation server from a shell.
//
//   talvixctl list                  the methods and their arguments
//   talvixctl METHOD [ARG ...]      creates an object, calls METHOD, prints
//                                   the result code and the outs
//   talvixctl watch                 creates an object, subscribes to its
//                                   events and prints each one as a line
//   talvixctl genkey NAME           makes a key pair for encrypted sign-ins
//   talvixctl encrypt NAME          encrypts standard input with it (hex)
//
// Arguments follow the interface description: numbers in decimal, flags as
// true/false, texts as given. A text given as "-" is read from standard
// input; a password is only ever read from there, so it never shows in a
// process list or a shell history.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <gio/gio.h>
#include <glib-unix.h>

#include "AutomationInterfaceXml.h"
#include "KeyCommands.h"
#include "SessionBusAddress.h"

using namespace talvix::automation;

namespace {

// Above the bus library's 25 s default: a sign-in waits for the server.
constexpr int kDefaultTimeoutMs = 120000;

// The process's exit codes. kFailedResult means the client answered with a negative result code;
// kNoClient covers a call that got no reply, and also a missing bus.
enum Exit { kDone = 0, kFailedResult = 1, kUsage = 2, kNoClient = 3 };

// The command line once parsed: words[0] is the command, the rest its arguments.
struct Options {
    int timeoutMs = kDefaultTimeoutMs;
    std::vector<std::string> words;
};

// Prints to standard error and returns the exit code, so callers can end with "return Usage(...)".
// A null reason prints the usage text alone, as --help does, and still gives 2.
int Usage(const char* why) {
    if (why) std::cerr << "talvixctl: " << why << "\n";
    std::cerr << "usage: talvixctl [--timeout SECONDS] list | watch | genkey NAME | encrypt NAME | METHOD [ARG ...]\n"
                 "  a text argument \"-\" is read from standard input; passwords are read only from there\n";
    return kUsage;
}

// Matches the lower-case word anywhere in the name. A new secret argument in the interface
// description must contain it, or its text would be accepted on the command line.
bool IsSecret(const char* argumentName) { return std::strstr(argumentName, "password") != nullptr; }

// Reads to the end of input, so the first "-" of a command takes the whole text. One final line
// feed, as echo adds, is dropped.
std::string ReadStandardInput() {
    std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

/// One bus argument from its command-line word; false with `why` set when it does not fit.
bool ToValue(const GDBusArgInfo& info, const std::string& word, GVariant** value, std::string* why) {
    const std::string type = info.signature;
    if (type == "i") {
        char* end = nullptr;
        // strtoll sets errno on overflow but does not clear it on success, so an old value must go
        // first.
        errno = 0;
        const long long number = std::strtoll(word.c_str(), &end, 10);
        // The empty word needs its own test, since strtoll stops at its end and would pass it as
        // 0. A leftover character refuses "12x", and the range refuses 2147483648, one more than
        // the largest 32-bit number.
        if (word.empty() || *end || errno == ERANGE || number < G_MININT32 || number > G_MAXINT32) {
            *why = std::string(info.name) + " must be a 32-bit decimal number";
            return false;
        }
        *value = g_variant_new_int32(static_cast<gint32>(number));
        return true;
    }
    if (type == "b") {
        if (word != "true" && word != "false") {
            *why = std::string(info.name) + " must be true or false";
            return false;
        }
        *value = g_variant_new_boolean(word == "true");
        return true;
    }
    if (type == "(bs)") {
        // Checked before any input is read, so a password typed as an argument is refused and not
        // sent.
        if (IsSecret(info.name) && word != "-") {
            *why = std::string(info.name) + " is read from standard input: give it as -";
            return false;
        }
        const std::string text = word == "-" ? ReadStandardInput() : word;
        *value = g_variant_new("(bs)", TRUE, text.c_str());
        return true;
    }
    *why = std::string("cannot pass an argument of type ") + type;
    return false;
}

/// Prints a received value the way a shell reads it back: numbers, flags,
/// texts as they are, a null text as nothing after the "=".
std::string Show(GVariant* value) {
    // The pair stands for a text that may be null, which the bus has no value for: the flag says
    // whether there is a text. Null and empty texts therefore print alike.
    if (g_variant_is_of_type(value, G_VARIANT_TYPE("(bs)"))) {
        gboolean present = FALSE;
        const gchar* text = nullptr;
        // "&s" lends a pointer into the value; the returned string copies the text before the
        // caller frees that value.
        g_variant_get(value, "(b&s)", &present, &text);
        return present ? text : "";
    }
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT32)) return std::to_string(g_variant_get_int32(value));
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) return std::to_string(g_variant_get_uint32(value));
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) return g_variant_get_boolean(value) ? "true" : "false";
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH)) return g_variant_get_string(value, nullptr);
    // Other types are printed in GVariant's own text form, without type annotations. The buffer is
    // the caller's to free.
    gchar* printed = g_variant_print(value, FALSE);
    std::string text = printed;
    g_free(printed);
    return text;
}

// Holds the parsed interface description, the bus connection and the path of the one automation
// object in use. LoadDescription must come before Interface, and Connect before Call. Pass it by
// reference: the destructor gives up one reference to each pointer it holds.
class Session {
public:
    ~Session() {
        if (m_node) g_dbus_node_info_unref(m_node);
        if (m_connection) g_object_unref(m_connection);
    }

    bool LoadDescription() {
        GError* error = nullptr;
        m_node = g_dbus_node_info_new_for_xml(kIntrospectionXml, &error);
        // Fail returns false, so it both reports the error and supplies the result; it runs only
        // when the node is null.
        return m_node || Fail("the interface description does not load", error);
    }

    // The timeout is kept for the later calls made through Call; it does not limit the connecting
    // itself.
    bool Connect(int timeoutMs) {
        m_timeoutMs = timeoutMs;
        GError* error = nullptr;
        const std::string address = SessionBusAddress();
        if (address.empty()) {
            std::cerr << "talvixctl: no session bus (DBUS_SESSION_BUS_ADDRESS unset, no $XDG_RUNTIME_DIR/bus)\n";
            return false;
        }
        // Connecting by address needs both flags: one to authenticate as the client side, the
        // other to register with the bus and receive a unique name.
        m_connection = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        if (!m_connection) return Fail("cannot reach the session bus", error);
        return true;
    }

    // The result belongs to the description and is valid only as long as this session lives.
    GDBusInterfaceInfo* Interface(const char* name) const { return g_dbus_node_info_lookup_interface(m_node, name); }

    /// Calls and waits; the reply, or null after printing why.
    GVariant* Call(const std::string& path, const char* interface, const char* method, GVariant* arguments) {
        GError* error = nullptr;
        // A floating argument value is consumed by the call, so callers do not free it afterwards.
        // The reply is theirs to unref.
        GVariant* reply = g_dbus_connection_call_sync(m_connection, kBusName, path.c_str(), interface, method,
                                                      arguments, nullptr, G_DBUS_CALL_FLAGS_NONE, m_timeoutMs,
                                                      nullptr, &error);
        if (!reply) Fail((std::string(method) + " failed").c_str(), error);
        return reply;
    }

    /// A new automation object of the client (started by the bus if need be).
    bool CreateObject() {
        GVariant* reply = Call(kRootPath, kFactoryInterface, "CreateInstance", nullptr);
        if (!reply) return false;
        gint32 hr = 0;
        const gchar* path = nullptr;
        g_variant_get(reply, "(i&o)", &hr, &path);
        // The path is lent by the reply, so it is copied before the reply is released.
        m_object = path;
        g_variant_unref(reply);
        if (hr < 0) {
            std::cerr << "talvixctl: CreateInstance answered " << hr << "\n";
            return false;
        }
        return true;
    }

    // Does nothing without an object. The path is cleared even when the call fails, so a second
    // call does not release again.
    void ReleaseObject() {
        if (m_object.empty()) return;
        if (GVariant* reply = Call(m_object, kObjectInterface, "Release", nullptr)) g_variant_unref(reply);
        m_object.clear();
    }

    GDBusConnection* Connection() const { return m_connection; }
    const std::string& Object() const { return m_object; }

private:
    // Takes ownership of the error and frees it; a null error prints the message alone.
    static bool Fail(const char* what, GError* error) {
        std::cerr << "talvixctl: " << what;
        if (error) {
            std::cerr << ": " << error->message;
            g_error_free(error);
        }
        std::cerr << "\n";
        return false;
    }

    GDBusConnection* m_connection = nullptr;
    GDBusNodeInfo* m_node = nullptr;
    std::string m_object;
    int m_timeoutMs = kDefaultTimeoutMs;
};

// Needs only the parsed description, so it works without a bus or a client. An argument "x" of
// type "i" is shown as "x:i".
int List(const Session& session) {
    const GDBusInterfaceInfo* info = session.Interface(kClientInterface);
    for (GDBusMethodInfo** m = info->methods; m && *m; ++m) {
        std::cout << (*m)->name;
        for (GDBusArgInfo** a = (*m)->in_args; a && *a; ++a) std::cout << " " << (*a)->name << ":" << (*a)->signature;
        std::cout << "\n";
    }
    // Added by hand, because main handles this word itself and it is not looked up as a method.
    std::cout << "watch\n";
    return kDone;
}

// Converts the words by the method's description, calls it on a new object and prints the reply.
// The arguments are checked before the object is created, so a usage error does not start the
// client.
int CallMethod(Session& session, const std::vector<std::string>& words) {
    const GDBusMethodInfo* method = g_dbus_interface_info_lookup_method(session.Interface(kClientInterface),
                                                                        words[0].c_str());
    if (!method) return Usage(("no method " + words[0] + " (see talvixctl list)").c_str());
    std::vector<GDBusArgInfo*> ins;
    for (GDBusArgInfo** a = method->in_args; a && *a; ++a) ins.push_back(*a);
    // The first word is the method, so "METHOD a b" fits a method with two inputs. main has
    // already refused an empty list, which keeps the subtraction from wrapping.
    if (words.size() - 1 != ins.size()) {
        std::string expected = words[0];
        for (const GDBusArgInfo* a : ins) expected += std::string(" ") + a->name;
        return Usage(("expected: " + expected).c_str());
    }
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_TUPLE);
    for (size_t i = 0; i < ins.size(); ++i) {
        GVariant* value = nullptr;
        std::string why;
        if (!ToValue(*ins[i], words[i + 1], &value, &why)) {
            // Frees the values gathered so far, as the builder is given up unfinished.
            g_variant_builder_clear(&builder);
            return Usage(why.c_str());
        }
        // The builder takes over the floating value, so there is nothing to unref here.
        g_variant_builder_add_value(&builder, value);
    }
    GVariant* arguments = g_variant_builder_end(&builder);
    if (!session.CreateObject()) {
        // No call will consume the floating tuple on this path: sinking makes the reference ours,
        // and the unref then frees it.
        g_variant_unref(g_variant_ref_sink(arguments));
        return kNoClient;
    }
    GVariant* reply = session.Call(session.Object(), kClientInterface, method->name, arguments);
    if (!reply) return kNoClient;
    gint32 hr = 0;
    // The first value is the result code, the others the outs. The description counts the code
    // too, so the same index finds each name.
    for (gsize i = 0; i < g_variant_n_children(reply); ++i) {
        GVariant* value = g_variant_get_child_value(reply, i);
        if (i == 0) {
            hr = g_variant_get_int32(value);
            char code[16];
            // Shown as unsigned, so -2147467259 prints as 0x80004005. That is ten characters and
            // the final null, within the buffer's 16.
            std::snprintf(code, sizeof code, "0x%08X", static_cast<guint32>(hr));
            std::cout << "hr=" << code << "\n";
        } else {
            std::cout << method->out_args[i]->name << "=" << Show(value) << "\n";
        }
        g_variant_unref(value);
    }
    g_variant_unref(reply);
    session.ReleaseObject();
    return hr < 0 ? kFailedResult : kDone;
}

// The callbacks are registered without user data, so they reach the loop through this pointer.
// Watch sets it before registering those that use it.
GMainLoop* g_watchLoop = nullptr;

gboolean StopWatching(gpointer) {
    g_main_loop_quit(g_watchLoop);
    return G_SOURCE_REMOVE;
}

// Prints one event as its name followed by its values, separated by spaces. The flush at the end
// lets a reader on a pipe see each event at once.
void PrintSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GVariant* arguments,
                 gpointer) {
    std::string line = name;
    for (gsize i = 0; i < g_variant_n_children(arguments); ++i) {
        GVariant* value = g_variant_get_child_value(arguments, i);
        line += " " + Show(value);
        g_variant_unref(value);
    }
    std::cout << line << std::endl;
}

// Ends the watch when the automation name loses its owner, and also when it has none as the
// watching starts.
void ClientVanished(GDBusConnection*, const gchar*, gpointer) {
    std::cout << "client gone" << std::endl;
    g_main_loop_quit(g_watchLoop);
}

/// The unique name of the client that owns the automation name; empty when none.
std::string ClientOwner(GDBusConnection* connection) {
    // The bus itself answers this, not the client, so the library's default timeout (-1) is used.
    // An error is not reported, only turned into the empty result.
    GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "GetNameOwner", g_variant_new("(s)", kBusName),
                                                  G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (!reply) return std::string();
    const gchar* owner = nullptr;
    g_variant_get(reply, "(&s)", &owner);
    std::string result = owner;
    g_variant_unref(reply);
    return result;
}

// Creates an object, subscribes to its events and prints them until a signal comes or the client
// goes. The order matters: the subscription stands before Advise asks for events, so an early one
// is not lost. It waits in the main context and is printed once the loop runs.
int Watch(Session& session) {
    if (!session.CreateObject()) return kNoClient;
    // Only the client's own events: signals are matched on its unique name.
    const std::string owner = ClientOwner(session.Connection());
    if (owner.empty()) return kNoClient;
    // The null member matches each event of the interface, while the object path limits them to
    // the object created above.
    const guint subscription = g_dbus_connection_signal_subscribe(
        session.Connection(), owner.c_str(), kEventInterface, nullptr, session.Object().c_str(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, PrintSignal, nullptr, nullptr);
    GVariant* reply = session.Call(session.Object(), kObjectInterface, "Advise", nullptr);
    if (!reply) return kNoClient;
    gint32 hr = 0;
    guint32 cookie = 0;
    g_variant_get(reply, "(iu)", &hr, &cookie);
    g_variant_unref(reply);
    if (hr < 0) {
        std::cerr << "talvixctl: Advise answered " << hr << "\n";
        return kFailedResult;
    }
    g_watchLoop = g_main_loop_new(nullptr, FALSE);
    // Reports the name's present state too, so a client that ended after answering Advise still
    // stops the loop.
    const guint watch = g_bus_watch_name_on_connection(session.Connection(), kBusName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                       nullptr, ClientVanished, nullptr, nullptr);
    g_unix_signal_add(SIGINT, StopWatching, nullptr);
    g_unix_signal_add(SIGTERM, StopWatching, nullptr);
    // Said once everything is in place: a caller may stop it from here on.
    std::cout << "watching " << session.Object() << std::endl;
    g_main_loop_run(g_watchLoop);
    g_bus_unwatch_name(watch);
    g_dbus_connection_signal_unsubscribe(session.Connection(), subscription);
    g_main_loop_unref(g_watchLoop);
    return kDone;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // Options count only before the first command word; after it, "--timeout" or "-h" is
        // passed on as an argument of the command.
        if (options.words.empty() && word == "--timeout" && i + 1 < argc) {
            const int seconds = std::atoi(argv[++i]);
            // atoi gives 0 for a word that is no number, which is refused here too. The upper
            // limit gives 86400000 milliseconds, which fits an int.
            if (seconds <= 0 || seconds > 24 * 3600) return Usage("--timeout takes 1 to 86400 seconds");
            options.timeoutMs = seconds * 1000;
        } else if (options.words.empty() && (word == "--help" || word == "-h")) {
            return Usage(nullptr);
        } else {
            options.words.push_back(word);
        }
    }
    if (options.words.empty()) return Usage("no command");
    int keyExit = 0;
    // Key commands come first and end here, before a session is made, so they need no bus.
    if (talvixctl::RunKeyCommand(options.words, &keyExit)) return keyExit;
    Session session;
    if (!session.LoadDescription()) return kNoClient;
    if (options.words[0] == "list") return List(session);
    if (!session.Connect(options.timeoutMs)) return kNoClient;
    if (options.words[0] == "watch") return Watch(session);
    return CallMethod(session, options.words);
}
