/*
 * Keeps one Manager for the process: the first Get builds it together with its PluginManager, and
 * after Free the next Get builds another from its own arguments.
 */
#include "Manager.h"

#include "PluginManager.h"

namespace {
std::unique_ptr<Manager> s_manager;
}  // namespace

Manager::Manager(wxFrame* appWindow, wxWindow* panel)
    : m_appWindow(appWindow), m_panel(panel), m_plugins(new PluginManager(this)) {}

Manager::~Manager() = default;

Manager* Manager::Get(wxFrame* appWindow, wxWindow* panel) {
    if (!s_manager) s_manager.reset(new Manager(appWindow, panel));
    return s_manager.get();
}

void Manager::Free() {
    s_manager.reset();
}
