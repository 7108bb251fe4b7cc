// A stand-in for the host program, named "talvix" as the softphone expects:
// loads the phone API library given as its argument, registers its event
// callback and runs the exports named on its standard input, one per line.
// Prints "E <code> <text>" per event, "R <export> <result>" per command.
// "windows X Y" opens its two video windows (local, then remote beside it)
// and prints "W <local> <remote>"; the video exports use them.
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>

namespace {

std::mutex g_out;
void* g_lib = nullptr;

/// The host's two video windows, as a client's video-call window holds them.
struct VideoWindows {
    Display* display = nullptr;
    Window local = 0;
    Window remote = 0;
} g_windows;

void Print(const std::string& line)
{
    std::lock_guard<std::mutex> lock(g_out);
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void OnEvent(int code, const char* text)
{
    Print("E " + std::to_string(code) + " " + (text ? text : "<null>"));
}

template <typename F>
F Fn(const char* name)
{
    return reinterpret_cast<F>(::dlsym(g_lib, name));
}

bool Load(const char* path)
{
    g_lib = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!g_lib) {
        Print(std::string("X ") + ::dlerror());
        return false;
    }
    Fn<intptr_t (*)(void (*)(int, const char*))>("RegCallEvent")(OnEvent);
    return true;
}

Window OpenWindow(int x, int y)
{
    const int screen = DefaultScreen(g_windows.display);
    const Window window = XCreateSimpleWindow(g_windows.display, RootWindow(g_windows.display, screen), x, y, 320,
                                              240, 0, BlackPixel(g_windows.display, screen),
                                              WhitePixel(g_windows.display, screen));
    XSelectInput(g_windows.display, window, StructureNotifyMask);
    XMapWindow(g_windows.display, window);
    XEvent event;
    do
        XNextEvent(g_windows.display, &event);
    while (event.type != MapNotify || event.xmap.window != window);
    return window;
}

/// Opens the two windows at (x, y) and 340 pixels to its right; 0 on success.
long OpenVideoWindows(int x, int y)
{
    if (!g_windows.display)
        g_windows.display = XOpenDisplay(nullptr);
    if (!g_windows.display)
        return -1;
    g_windows.local = OpenWindow(x, y);
    g_windows.remote = OpenWindow(x + 340, y);
    XSync(g_windows.display, False);
    Print("W " + std::to_string(g_windows.local) + " " + std::to_string(g_windows.remote));
    return 0;
}

int WindowArg(Window window)
{
    return static_cast<int>(window);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || !Load(argv[1]))
        return 2;
    Print("ready");
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string name, a, b;
        in >> name >> a >> b;
        long result = 0;
        if (name == "quit")
            break;
        if (name == "unload") {
            ::dlclose(g_lib);
            g_lib = nullptr;
        } else if (!g_lib) {
            result = -100;
        } else if (name == "windows") {
            result = OpenVideoWindows(std::atoi(a.c_str()), std::atoi(b.c_str()));
        } else if (name == "MakeCallExVideo") {
            result = Fn<int (*)(const char*, const char*, int, int)>(name.c_str())(
                a.c_str(), b.c_str(), WindowArg(g_windows.local), WindowArg(g_windows.remote));
        } else if (name == "StartVideo") {
            result = Fn<int (*)(int, int)>(name.c_str())(WindowArg(g_windows.local), WindowArg(g_windows.remote));
        } else if (name == "SetPhoneServer") {
            Fn<void (*)(const char*, const char*, int)>(name.c_str())(a.c_str(), nullptr, std::atoi(b.c_str()));
        } else if (name == "SetUserName" || name == "SetUserNumeber") {
            Fn<void (*)(const char*)>(name.c_str())(a.c_str());
        } else if (name == "MakeCall" || name == "TransferCall") {
            result = Fn<int (*)(const char*)>(name.c_str())(a.c_str());
        } else if (name == "HoldCall" || name == "SetSpeakerVolume") {
            result = Fn<int (*)(int)>(name.c_str())(std::atoi(a.c_str()));
        } else if (name == "SendDTMF") {
            result = Fn<int (*)(char)>(name.c_str())(a.empty() ? '\0' : a[0]);
        } else if (name == "Logout" || name == "StartLocalAudio") {
            Fn<void (*)()>(name.c_str())();
        } else if (void* f = ::dlsym(g_lib, name.c_str())) {
            result = reinterpret_cast<int (*)()>(f)();  // the exports without arguments
        } else {
            result = -101;
        }
        Print("R " + name + " " + std::to_string(result));
    }
    if (g_lib)
        ::dlclose(g_lib);
    if (g_windows.display)
        XCloseDisplay(g_windows.display);
    return 0;
}
