#include "automation_bench_server.h"

#include "ATLModuleHandle.h"
#include "SessionBusAddress.h"

AutomationBenchServer::AutomationBenchServer() {
    if (talvix::automation::SessionBusAddress().empty()) {
        m_privateBus = g_test_dbus_new(G_TEST_DBUS_NONE);
        g_test_dbus_up(m_privateBus);
    }
    ATLModuleHandle* handle = ATLModuleHandle::GetInstance();
    m_started = handle->InitATL(true) && handle->OwnsBusName();
}

AutomationBenchServer::~AutomationBenchServer() {
    ATLModuleHandle::GetInstance()->ExitATL();
    if (m_privateBus) {
        g_test_dbus_down(m_privateBus);
        g_object_unref(m_privateBus);
    }
}
