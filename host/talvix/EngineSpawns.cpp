// Every process the web engine starts gets none of the client's
// descriptors but those it hands on by name. The engine starts them all
// through GLib's subprocess launcher; this program's definition of the
// launcher's spawn comes first in the look-up of every library, so each
// start first marks the client's descriptors close-on-exec
// (AxDescriptors.h says which are not) and then runs GLib's own.
// The launcher maps the descriptors it was given into the new process
// itself, clearing the flag there.
#include <dlfcn.h>

#include <gio/gio.h>

#include "AxDescriptors.h"

extern "C" GSubprocess* g_subprocess_launcher_spawnv(GSubprocessLauncher* launcher, const gchar* const* argv,
                                                     GError** error) {
    using Spawn = GSubprocess* (*)(GSubprocessLauncher*, const gchar* const*, GError**);
    static const auto glibSpawn = reinterpret_cast<Spawn>(dlsym(RTLD_NEXT, "g_subprocess_launcher_spawnv"));
    if (!glibSpawn) {
        g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED, "no subprocess launcher");
        return nullptr;
    }
    AxKeepDescriptorsFromChildren();
    return glibSpawn(launcher, argv, error);
}
