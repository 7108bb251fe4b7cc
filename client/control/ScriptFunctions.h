#pragma once
// The functions the client offers its extension scripts.
namespace luahost {
class LuaHost;
}

/// Makes the thirteen script functions globals of `host`, in this order:
/// TalStringSend, GetMyJid, GetServerName, NewPacketId, ShowBrowserFrame,
/// SetFrameHeadLable, GetRealUrl, GetUserName, GetPassword, GetUrl,
/// BitRShift, BitLShift, BitOR. Scripts call them on the GUI thread.
void RegisterScriptFunctions(luahost::LuaHost& host);
