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
