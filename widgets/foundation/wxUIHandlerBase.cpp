#include "wxUIHandlerBase.h"

#include <wx/filename.h>
#include <wx/log.h>

#include "FoundationFiles.h"
#include "wxIniFileEx.h"

std::unique_ptr<wxIniFileEx> wxUIHandlerBase::config;

namespace {
wxString GroupOf(const wxString& type, const wxString& name) { return type + "/" + name; }
}  // namespace

wxUIHandlerBase::wxUIHandlerBase(wxWindow* window, const wxString& name) : m_window(window), m_name(name) {}

wxUIHandlerBase::~wxUIHandlerBase() {
    // Every save is written at once, so closing loses nothing; reopening
    // later picks up what other processes saved meanwhile.
    config.reset();
}

void wxUIHandlerBase::LoadUI() {
    wxUIRecord record;
    GetUIRecord(record, DoGetHandlerType(), m_name);
    DoLoadUI(record, m_window, m_name);
}

void wxUIHandlerBase::SaveUI() {
    wxUIRecord record;
    DoSaveUI(record, m_window, m_name);
    if (!SaveUIRecord(record, DoGetHandlerType(), m_name))
        wxLogWarning("cannot save the value of %s/%s to %s", DoGetHandlerType(), m_name, GetConfigPath());
}

wxString wxUIHandlerBase::GetConfigPath() { return daxfoundation::GetUserCopy("config", "UiRecord.ini"); }

wxIniFileEx* wxUIHandlerBase::GetUiHandlerConfig() {
    if (!config) config = std::make_unique<wxIniFileEx>(GetConfigPath());
    return config.get();
}

void wxUIHandlerBase::GetUIRecord(wxUIRecord& record, const wxString& type, const wxString& name) {
    // Values come back exactly as stored: no environment-variable expansion.
    for (const auto& [key, value] : GetUiHandlerConfig()->GetSectionItem(GroupOf(type, name)))
        record.SetString(key, value);
}

bool wxUIHandlerBase::SaveUIRecord(const wxUIRecord& record, const wxString& type, const wxString& name) {
    wxIniFileEx* ini = GetUiHandlerConfig();
    const wxString group = GroupOf(type, name);
    const wxColumnArray columns = record.GetColumns();
    for (size_t i = 0; i < columns.GetCount(); ++i) ini->SetString(group, columns[i].GetName(), columns[i].GetValue());
    return ini->SaveFile();
}
