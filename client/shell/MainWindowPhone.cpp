// The main window starts the soft phone when its account is known.
#include "ChatHelpers.h"
#include "DAXCframe.h"
#include "DaxDataCollect.h"
#include "DaxFrmMain.h"
#include "DaxJabberJob.h"
#include "JabberEvent.h"
#include "SystemConfigManage.h"

void DAXCframe::OnVoice(JabberEvent&) {
    SetAudioServerIp(SystemConfigManage::GetInstance()->GetAudioServerIp());
    if (m_mainPanel) m_mainPanel->LoadSoftPhone();
}

void DAXCframe::OnUserCome(JabberEvent& event) {
    const auto* users = dynamic_cast<const DepartUser*>(event.GetDaxXml());
    if (!users || users->GetJids().size() != 1) return;
    if (!IsEqualJid(users->GetJids()[0], GetJidWithoutResource(DaxJabberJob::GetInstance()->GetMyJid()))) return;
    if (m_mainPanel) m_mainPanel->LoadSoftPhone();
}
