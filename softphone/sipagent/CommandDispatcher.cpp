// Command dispatcher: the command words in their test order.
#include "CommandDispatcher.h"

#include "AgentLog.h"
#include "ClientRegistry.h"
#include "CommandFrame.h"
#include "CommandServer.h"
#include "VideoSignalling.h"
#include "VideoThread.h"
#include "phoneimpl.h"

#include <cstdlib>

namespace sipagent {

namespace {

/// How a row takes its arguments.
enum class Args { None, Optional, Required };

// One row of the command table. The handler is a plain function pointer, so the lambdas in the
// table cannot capture anything. `hasArgs` tells a missing argument part from an empty one.
struct Command {
    const char* word;
    Args args;
    void (*run)(const std::string& args, bool hasArgs);
};

void Progress(const char* word)
{
    WriteLog(std::string("  command>>>  ") + word + "...\n");
}

// Reads the leading number and ignores what follows: "12abc" gives 12, and text without digits
// gives 0.
long Number(const std::string& text)
{
    return std::atol(text.c_str());
}

void Video(int command, long window = 0)
{
    VideoThread::Instance().Post(command, window);
}

// Registers only when the split yields exactly two fields, so an address without a port is
// ignored. The limit decides what a further slash does: "pc/5060/x" split at most into 2 leaves
// "5060/x", read as port 5060, while a limit of 3 yields three fields and registers nothing.
void RegClient(const std::string& args, size_t maxFields)
{
    const auto f = SplitFields(args, maxFields);
    if (f.size() == 2)
        ClientRegistry::Instance().RegisterClient(f[0], static_cast<int>(Number(f[1])));
}

void InitPhone(const std::string& args, bool hasArgs)
{
    Progress("InitPhone");
    // Without arguments the setters are skipped and the phone starts with what is already set.
    // With arguments all of them run, and a field left out is passed as its InitPhoneFields
    // default.
    if (hasArgs) {
        const InitPhoneFields f = ParseInitPhone(args);
        phoneimpl::SetServerAddress(f.host, f.port);
        phoneimpl::SetRegistrarUsername(f.user);
        phoneimpl::SetRegistrarPassword(f.password);
    }
    phoneimpl::InitPhone(phoneimpl::onPhoneEvent, phoneimpl::onPhoneState);
}

void MakeCallPlain(const std::string& number)
{
    phoneimpl::MakeCall(number);
}

// The rows in test order: every word comes before the shorter words that begin it.
const Command kCommands[] = {
    {"RegClientHanderEx", Args::Required, [](const std::string& a, bool) { RegClient(a, 3); }},
    {"RegClientHander", Args::Required, [](const std::string& a, bool) { RegClient(a, 2); }},
    {"InitPhone", Args::Optional, InitPhone},
    {"Login", Args::None, [](const std::string&, bool) { Progress("Login"); phoneimpl::Login(); }},
    {"MakeCallMeeting", Args::Required,
     [](const std::string& a, bool) {
         Progress("MakeCallMeeting");
         const auto f = SplitFields(a, 2);
         // f[0] exists even for empty arguments, since SplitFields returns at least one field for
         // a non-zero count. "u-law" stands in only when there is no slash; "100/" passes an empty
         // second field.
         phoneimpl::MakeCallMeeting(f[0], f.size() > 1 ? f[1] : std::string("u-law"));
     }},
    {"MakeCallExVideo", Args::Required,
     [](const std::string& a, bool) {
         Progress("MakeCallExVideo");
         const auto f = SplitFields(a, 4);
         // Four fields make the video call, three fall back to a plain call to the first field,
         // and one or two do nothing.
         if (f.size() == 4)
             phoneimpl::MakeCallExVideo(f[0], f[1], Number(f[2]), Number(f[3]));
         else if (f.size() == 3)
             MakeCallPlain(f[0]);
     }},
    {"MakeCallEx", Args::Required,
     [](const std::string& a, bool) {
         Progress("MakeCallEx");
         const auto f = SplitFields(a, 2);
         // The slash decides: "100/x" goes to MakeCallEx, "100" becomes a plain call.
         if (f.size() == 2)
             phoneimpl::MakeCallEx(f[0], f[1]);
         else
             MakeCallPlain(f[0]);
     }},
    {"MakeCall", Args::Required, [](const std::string& a, bool) { Progress("MakeCall"); MakeCallPlain(a); }},
    {"ClearCall", Args::None, [](const std::string&, bool) { Progress("ClearCall"); phoneimpl::ClearCall(); }},
    {"HangUp_P2pCall", Args::None,
     [](const std::string&, bool) { Progress("HangUp_P2pCall"); phoneimpl::HangUp_P2pCall(); }},
    {"ReCall", Args::None, [](const std::string&, bool) { Progress("ReCall"); phoneimpl::ReCall(); }},
    {"TakeCall", Args::None, [](const std::string&, bool) { Progress("TakeCall"); phoneimpl::TakeCall(); }},
    {"TransferCall", Args::Required,
     [](const std::string& a, bool) { Progress("TransferCall"); phoneimpl::TransferCall(a); }},
    {"HoldCall", Args::Required,
     [](const std::string& a, bool) { Progress("HoldCall"); phoneimpl::HoldCall(a.compare(0, 4, "TRUE") == 0); }},
    {"SendDTMF", Args::Required,
     [](const std::string& a, bool) {
         Progress("SendDTMF");
         // "SendDTMF\" with nothing after it arrives here as an empty string, and a[0] would then
         // not be a digit. Of a longer text only the first character is sent.
         if (!a.empty())
             phoneimpl::SendDTMF(a[0]);
     }},
    {"TALCALL_Unregister", Args::None,
     [](const std::string&, bool) { Progress("TALCALL_Unregister"); phoneimpl::TALCALL_Unregister(); }},
    {"ReLogin", Args::None, [](const std::string&, bool) { Progress("ReLogin"); phoneimpl::ReLogin(); }},
    {"Logout", Args::None,
     [](const std::string&, bool) {
         Progress("Logout");
         // The phone is shut down only while exactly one client is registered, so one of several
         // clients cannot end it for the others. The registration itself stays in the list.
         if (ClientRegistry::Instance().Count() == 1)
             phoneimpl::ShutdownPhone();
     }},
    {"GetLocalNatIp", Args::None, [](const std::string&, bool) {}},
    {"StartRecord", Args::Required, [](const std::string&, bool) {}},
    {"StopRecord", Args::None, [](const std::string&, bool) {}},
    {"SetConfigPath", Args::Required,
     [](const std::string& a, bool) { Progress("SetConfigPath"); phoneimpl::SetConfigPath(a); }},
    {"StartLocalVideo", Args::Required, [](const std::string& a, bool) { Video(VIDEO_START_LOCAL, Number(a)); }},
    {"StopLocalVideo", Args::None, [](const std::string&, bool) { Video(VIDEO_STOP_LOCAL); }},
    {"StartRemoteVideo", Args::Required, [](const std::string& a, bool) { Video(VIDEO_START_REMOTE, Number(a)); }},
    {"StopRemoteVideo", Args::None, [](const std::string&, bool) { Video(VIDEO_STOP_REMOTE); }},
    {"StartVideo", Args::Required,
     [](const std::string& a, bool) {
         const auto f = SplitFields(a, 2);
         // Both window numbers are needed; with one missing, the call state stays untouched and no
         // video is started.
         if (f.size() < 2)
             return;
         SetCallMediaType(CALLTYPE_P2P_VIDEO);
         SetVideoCallIndicator(1);
         Video(VIDEO_START_LOCAL, Number(f[0]));
         Video(VIDEO_START_REMOTE, Number(f[1]));
     }},
    {"UpdateVideoWindow", Args::Required,
     [](const std::string& a, bool) {
         const auto f = SplitFields(a, 2);
         if (f.size() < 2)
             return;
         const long local = Number(f[0]);
         const long remote = Number(f[1]);
         // A window number of 0 means hide, and each side is decided on its own: "0/1234" hides
         // the local window and updates the remote one.
         if (local != 0)
             Video(VIDEO_UPDATE_LOCAL, local);
         else
             VideoThread::Instance().HideLocalWindow();
         if (remote != 0)
             Video(VIDEO_UPDATE_REMOTE, remote);
         else
             VideoThread::Instance().HideRemoteWindow();
     }},
    {"StopVideo", Args::None,
     [](const std::string&, bool) {
         Video(VIDEO_STOP_LOCAL);
         Video(VIDEO_STOP_REMOTE);
     }},
    {"SetSpeakerVolume", Args::Required,
     [](const std::string& a, bool) {
         Progress("SetSpeakerVolume");
         phoneimpl::SetSpeakerVolume(static_cast<int>(Number(a)));
     }},
    {"SetMicroPhoneVolume", Args::Required,
     [](const std::string& a, bool) {
         Progress("SetMicroPhoneVolume");
         phoneimpl::SetMicroPhoneVolume(static_cast<int>(Number(a)));
     }},
    {"GetSpeakerVolume", Args::Required, [](const std::string&, bool) { phoneimpl::GetSpeakerVolume(); }},
    {"GetMicroPhoneVolume", Args::Required, [](const std::string&, bool) { phoneimpl::GetMicroPhoneVolume(); }},
    {"StartRemoteAudio", Args::Required, [](const std::string&, bool) { phoneimpl::StartRemoteAudio(); }},
    {"StopRemoteAudio", Args::Required, [](const std::string&, bool) { phoneimpl::StopRemoteAudio(); }},
    {"StartLocalAudio", Args::Required, [](const std::string&, bool) { phoneimpl::StartLocalAudio(); }},
    {"StopLocalAudio", Args::Required, [](const std::string&, bool) { phoneimpl::StopLocalAudio(); }},
};

}  // namespace

// Splits at slashes into at most `count` fields; the last one takes the whole rest, slashes
// included. "a/b/c" gives "a" and "b/c" for 2, and three fields for 3. Empty text still gives one
// empty field, which callers rely on when they read f[0]; only a count of 0 gives an empty list.
std::vector<std::string> SplitFields(const std::string& args, size_t count)
{
    std::vector<std::string> fields;
    size_t start = 0;
    while (fields.size() + 1 < count) {
        const size_t slash = args.find('/', start);
        if (slash == std::string::npos)
            break;
        fields.push_back(args.substr(start, slash - start));
        start = slash + 1;
    }
    if (count > 0)
        fields.push_back(args.substr(start));
    return fields;
}

InitPhoneFields ParseInitPhone(const std::string& args)
{
    // The limit of 4 lets the password hold slashes: "host/5060/bob/pa/ss" gives the password
    // "pa/ss". An empty port, as in "host//bob", keeps the default port.
    const auto f = SplitFields(args, 4);
    InitPhoneFields out;
    out.host = f[0];
    if (f.size() > 1 && !f[1].empty())
        out.port = std::atoi(f[1].c_str());
    if (f.size() > 2)
        out.user = f[2];
    if (f.size() > 3)
        out.password = f[3];
    return out;
}

std::string LogTextFor(const std::string& body)
{
    // The same prefix test as in RunCommand, so a body that would run InitPhone is also shortened
    // here.
    if (body.compare(0, 9, "InitPhone") != 0)
        return body;
    const size_t backslash = body.find('\\');
    if (backslash == std::string::npos)
        return body;
    // Up to the user field; the password (the fourth field, and all after it) stays out.
    size_t cut = backslash + 1;
    for (int slashes = 0; slashes < 3; ++slashes) {
        // Each round moves `cut` past one more slash, and the third slash ends the user field:
        // "InitPhone\host/5060/bob/pw" is logged as "InitPhone\host/5060/bob". With fewer slashes
        // there is no password field, and the body is returned whole. The field order must stay in
        // step with ParseInitPhone.
        const size_t slash = body.find('/', cut);
        if (slash == std::string::npos)
            return body;
        cut = slash + 1;
    }
    return body.substr(0, cut - 1);
}

void RunCommand(const std::string& body)
{
    for (const Command& c : kCommands) {
        const size_t length = std::char_traits<char>::length(c.word);
        // Only the beginning of the body is compared, so text between the word and the backslash
        // is ignored: "ReCall2" still runs ReCall. This is why the order of the rows matters.
        if (body.compare(0, length, c.word) != 0)
            continue;
        // The first backslash ends the command word; later ones belong to the arguments, so
        // "SetConfigPath\C:\cfg" passes "C:\cfg".
        const size_t backslash = body.find('\\');
        const bool hasArgs = backslash != std::string::npos;
        // The search ends here instead of going on to a shorter word: "MakeCallEx" without
        // arguments is dropped and not tried as "MakeCall".
        if (c.args == Args::Required && !hasArgs)
            return;
        c.run(hasArgs ? body.substr(backslash + 1) : std::string(), hasArgs);
        return;
    }
}

void DispatchCommand(const uint8_t* frame, int remaining)
{
    if (remaining < 1)
        return;
    CommandFrame parsed;
    // Anything the parser does not report as a command frame is dropped without a log line.
    if (parsed.Parse(frame, remaining) != FRAME_COMMAND)
        return;
    const std::string body = parsed.GetBody();
    // Logged before the command runs, so the line is there even if the handler does not return.
    // The body has to pass through LogTextFor first, as it may carry the InitPhone password.
    WriteLog(LogTextFor(body) + "\n");
    RunCommand(body);
}

}  // namespace sipagent
