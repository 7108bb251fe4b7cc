/*
 * Brings up the automation server for a benchmark, first starting a private bus if the session bus
 * address is empty.
 */
#include "automation_bench_server.h"

#include "ATLModuleHandle.h"
#include "SessionBusAddress.h"

PrivateSessionBus::PrivateSessionBus() {
    if (!talvix::automation::SessionBusAddress().empty()) return;
    m_bus = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(m_bus);
}

PrivateSessionBus::~PrivateSessionBus() {
    if (!m_bus) return;
    g_test_dbus_down(m_bus);
    g_object_unref(m_bus);
}

AutomationBenchServer::AutomationBenchServer() {
    ATLModuleHandle* handle = ATLModuleHandle::GetInstance();
    m_started = handle->InitATL(true) && handle->OwnsBusName();
}

// The body runs before m_privateBus is destroyed, so the server exits while a private bus is still
// up.
AutomationBenchServer::~AutomationBenchServer() { ATLModuleHandle::GetInstance()->ExitATL(); }
