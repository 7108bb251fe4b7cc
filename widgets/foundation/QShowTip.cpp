/*
 * Runs the tip dialog modally on a provider for the given file and returns the checkbox state it
 * was closed with.
 */
#include "QShowTip.h"

#include "QFileTipProvider.h"
#include "QTipDialog.h"

bool QShowTip(wxWindow* parent, const wxString& tipsFile, int currentTip, bool showAtStartup) {
    QFileTipProvider provider(tipsFile, currentTip < 0 ? 0u : static_cast<unsigned int>(currentTip));
    QTipDialog dialog(parent, &provider, showAtStartup);
    dialog.ShowModal();
    return dialog.ShowTipsOnStartup();
}
