#pragma once
// Opening the signed-in user's message history.
class MsgMgrFrame;
class wxWindow;

namespace talvix::shell {

/// Which form of the own JID the history window is opened for.
enum class HistoryOwner { FullJid, JidWithoutResource };

/// The history window of the signed-in user (the offline account's after an
/// offline sign-in), with the option mask a script gives ("GetHistoryViewOptions",
/// 127 when unanswered). With history disabled, a modal apology on `parent` and
/// null; null too when the store is not open.
MsgMgrFrame* OpenOwnHistory(wxWindow* parent, HistoryOwner owner);

}  // namespace talvix::shell
