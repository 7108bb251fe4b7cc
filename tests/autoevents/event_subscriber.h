#pragma once
// A program subscribed to an automation object over the session bus: its own
// connection, an object it created and advised, and the signals it received.
// The marker (a room opened, kind 1, "marker") goes to every object: once a
// subscriber has it, nothing sent before it is still on its way.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <AutomationEventTypes.h>
#include <DaxJabberEventCenter.h>

#include "HResult.h"
#include "bus_client.h"
#include "event_pump.h"

namespace talvix::test {

struct Subscriber {
    BusClient bus;
    std::string path;

    /// A connection with an object of its own that it advised.
    static std::unique_ptr<Subscriber> Create() {
        auto s = std::make_unique<Subscriber>();
        EXPECT_EQ(s->bus.CreateInstance(&s->path), comlite::S_OK);
        s->bus.Subscribe();
        guint32 cookie = 0;
        EXPECT_EQ(s->bus.Advise(s->path, &cookie), comlite::S_OK);
        return s;
    }

    /// The printed arguments of every signal `name`, in arrival order.
    std::vector<std::string> ArgsOf(const std::string& name) {
        bus.Drain();
        std::vector<std::string> args;
        for (const auto& s : bus.Signals())
            if (s.name == name) args.push_back(s.args);
        return args;
    }

    /// Waits until a signal `name` whose arguments start with `prefix` arrived.
    bool WaitFor(const std::string& name, const std::string& prefix = {}, int timeoutMs = kSlowWaitMs) {
        return PumpUntil(
            [&] {
                for (const std::string& args : ArgsOf(name))
                    if (args.rfind(prefix, 0) == 0) return true;
                return false;
            },
            timeoutMs);
    }

    /// Waits until the `count`th marker arrived.
    bool WaitForMarker(size_t count = 1) {
        return PumpUntil([&] {
            size_t markers = 0;
            for (const std::string& args : ArgsOf("OnChatRoomOpened"))
                if (args == "((true, 'marker'), 1)") ++markers;
            return markers >= count;
        });
    }
};

inline void SendMarker() {
    wxCommandEvent marker(talEVT_CHATROOM_OPENED);
    marker.SetInt(1);
    marker.SetString("marker@localhost");
    DaxJabberEventCenter::GetInstance()->SendEvent(marker);
}

}  // namespace talvix::test
