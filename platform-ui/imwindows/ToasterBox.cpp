/*
 * Builds the notice's text and carries out its click. The caller sets the text with one of the two
 * content methods and the target with SetFlashTask; a click then runs through OnClick and the
 * overridable OnLeftMouseClick to OpenTask, which opens the target, stops its flashing and
 * destroys the toaster.
 */
#include "ToasterBox.h"

#include <wx/intl.h>

#include "DaxTaskBarManager.h"
#include "MessageManager.h"
#include "qTipFrmManager.h"

namespace {
int s_live = 0;
}

ToasterBox::ToasterBox(wxWindow*, const wxString& key) : qTipFrmBase(_("Talvix"), wxEmptyString, 6000, key) {
    ++s_live;
    // The click reaches the frame from any of its children.
    for (wxWindow* child : GetChildren()) {
        child->Bind(wxEVT_LEFT_UP, &ToasterBox::OnClick, this);
        for (wxWindow* grandChild : child->GetChildren()) grandChild->Bind(wxEVT_LEFT_UP, &ToasterBox::OnClick, this);
    }
    Bind(wxEVT_DESTROY, [](wxWindowDestroyEvent& e) {
        e.Skip();
        --s_live;
    });
}

ToasterBox* ToasterBox::ForSession(const wxString& key) {
    if (key.empty()) return nullptr;
    // A tip of another class kept under the same key gives null through the cast.
    return dynamic_cast<ToasterBox*>(qTipFrmManager::GetInstance()->Find(key));
}

int ToasterBox::GetLiveCount() {
    return s_live;
}

void ToasterBox::InitShowContent(const wxString& who, const wxString& text) {
    // "Ann" and "hi" become "Ann: hi"; with an empty text the name stands without a colon.
    SetTipText(text.empty() ? who : who + ": " + text);
}

void ToasterBox::InitNetFaxShowContent(const wxString& nick, const wxString& fileName) {
    SetTipText(wxString::Format(_("Fax \"%s\" to %s: see the result"), fileName, nick));
}

void ToasterBox::OpenTask() {
    switch (m_task.kind) {
        case TASK_FLASH_SINGLECHAT:
        case TASK_FLASH_GIRL:
        case TASK_FLASH_BOY:
        case TASK_FLASH_MULTICHAT:
            // A toaster of many conversations opens the oldest waiting one, as the tray does.
            if (m_task.key.empty())
                DaxTaskBarManager::GetInstance()->LeftDClick();
            else
                MessageManager::GetInstance()->OpenConversation(m_task.key, m_task.kind);
            break;
        // Opens nothing, yet the flashing still stops and the toaster still goes.
        case TASK_FLASH_OTHER:
            break;
        default:
            // Other kinds open through the main window, as from the tray.
            DaxTaskBarManager::GetInstance()->OpenSession(m_task.key, m_task.kind);
            break;
    }
    DaxTaskBarManager::GetInstance()->StopFlashTask(m_task.key, m_task.kind, wxEmptyString);
    Destroy();
}

void ToasterBox::OnClick(wxMouseEvent&) {
    OnLeftMouseClick();
}
