/*
 * Runs Lua source in a state with a reduced set of libraries and lets the program call the
 * script's global functions. The constructor opens the libraries and registers print; after that,
 * text or files are run to define functions, and Call invokes them by name. Work that can raise a
 * Lua error goes through lua_cpcall or lua_pcall, because an error outside a protected call ends
 * the process. Failures come back as false, mostly with a message to the error sink, and the Lua
 * stack is put back to its earlier height.
 */
#include "LuaHost.h"

#include <lua.hpp>
#include <wx/log.h>

#include "LuaValues.h"
#include "ScriptFile.h"

namespace luahost {
namespace {

// Registry key under which OpenSandbox stores the LuaHost pointer and Print finds it again.
const char* const kHostKey = "luahost.host";

/// loadstring for source text only: Lua 5.1 does not check binary chunks,
/// and a crafted one can break out of the interpreter.
int LoadSourceString(lua_State* L) {
    size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    const char* name = luaL_optstring(L, 2, text);
    // The first byte of the binary signature is enough to tell, since source text does not start
    // with it. Empty text passes and loads as an empty chunk.
    if (length > 0 && text[0] == LUA_SIGNATURE[0]) {
        lua_pushnil(L);
        lua_pushliteral(L, "binary chunks are not accepted");
        return 2;
    }
    if (luaL_loadbuffer(L, text, length, name) == 0) return 1;
    // The loader left its message on top; nil goes beneath it, so the script gets nil and then the
    // message, as from the standard loadstring.
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

// Lua 5.1 library openers must be called through Lua with the name as argument, not directly from
// C. lua_call passes errors on, so the caller has to be in protected mode.
void OpenLibrary(lua_State* L, const char* name, lua_CFunction open) {
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
}

void RemoveField(lua_State* L, const char* table, const char* field) {
    lua_getglobal(L, table);
    lua_pushnil(L);
    lua_setfield(L, -2, field);
    lua_pop(L, 1);
}

/// Opens the sandbox's libraries (in protected mode; argument 1 is the host).
int OpenSandbox(lua_State* L) {
    void* host = lua_touserdata(L, 1);
    OpenLibrary(L, "", luaopen_base);
    OpenLibrary(L, LUA_TABLIBNAME, luaopen_table);
    OpenLibrary(L, LUA_STRLIBNAME, luaopen_string);
    OpenLibrary(L, LUA_MATHLIBNAME, luaopen_math);
    OpenLibrary(L, LUA_OSLIBNAME, luaopen_os);
    // Removal follows opening, as the openers are what set these names. load goes too: it takes
    // its chunk in pieces from a function and would bypass the check in LoadSourceString.
    for (const char* name : {"dofile", "loadfile", "load"}) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    lua_pushcfunction(L, LoadSourceString);
    lua_setglobal(L, "loadstring");
    // Of the os table this leaves clock, date, difftime and time.
    for (const char* name : {"execute", "exit", "getenv", "remove", "rename", "setlocale", "tmpname"})
        RemoveField(L, LUA_OSLIBNAME, name);
    // Only the address is stored, so the LuaHost must stay where it is for as long as the state
    // lives.
    lua_pushlightuserdata(L, host);
    lua_setfield(L, LUA_REGISTRYINDEX, kHostKey);
    return 0;
}

// lua_cpcall hands its function a single pointer, so name and function travel together in this.
struct Registration {
    const char* name;
    lua_CFunction function;
};

int SetGlobalFunction(lua_State* L) {
    const auto* r = static_cast<const Registration*>(lua_touserdata(L, 1));
    lua_pushcfunction(L, r->function);
    lua_setglobal(L, r->name);
    return 0;
}

/// The message of a failed call at the stack top (an error object that is no text has none).
wxString ErrorText(lua_State* L) {
    auto text = TextAt(L, -1);
    if (!text && lua_type(L, -1) == LUA_TNUMBER) return wxString::FromCDouble(lua_tonumber(L, -1));
    return text ? *text : wxString("error object is not a string");
}

// Carries a call into MakeCall and its outcome back. The pointers are borrowed from the arguments
// of LuaHost::Call, which outlive the request. The outcome starts as NotFunction, so MakeCall's
// early return needs to set nothing.
struct CallRequest {
    const char* name = nullptr;
    const std::vector<Argument>* args = nullptr;
    int results = 0;
    const ResultReader* read = nullptr;
    enum { NotFunction, Failed, Refused, Done } outcome = NotFunction;
    wxString error;
};

/// Makes the call of a CallRequest in protected mode, so that pushing the
/// arguments cannot escape as an unprotected error.
int MakeCall(lua_State* L) {
    auto* request = static_cast<CallRequest*>(lua_touserdata(L, 1));
    lua_getglobal(L, request->name);
    if (lua_type(L, -1) != LUA_TFUNCTION) return 0;
    luaL_checkstack(L, static_cast<int>(request->args->size()) + request->results + 1, "too many arguments");
    for (const Argument& arg : *request->args) {
        if (const auto* number = std::get_if<int32_t>(&arg))
            PushInteger(L, *number);
        else
            PushText(L, std::get<wxString>(arg));
    }
    // This inner call catches the script's own errors; one raised while pushing arguments or
    // reading results goes to the lua_cpcall in LuaHost::Call instead.
    if (lua_pcall(L, static_cast<int>(request->args->size()), request->results, 0) != 0) {
        request->outcome = CallRequest::Failed;
        request->error = ErrorText(L);
        return 0;
    }
    // The reader runs while the results are still on the stack. An empty reader accepts whatever
    // came back.
    const bool usable = !*request->read || (*request->read)(L);
    request->outcome = usable ? CallRequest::Done : CallRequest::Refused;
    return 0;
}

}  // namespace

// The "%s" keeps percent signs in the message from being taken as formatting. luaL_error does not
// return but jumps to the nearest protected call.
int LuaRaise(lua_State* L, const char* message) { return luaL_error(L, "%s", message); }

LuaHost::LuaHost(TextSink print, TextSink error)
    : m_state(luaL_newstate()), m_print(std::move(print)), m_error(std::move(error)) {
    // The object stays usable without a state: registering, running and calling each test for null
    // and return false.
    if (!m_state) {
        ReportError("cannot create the script state");
        return;
    }
    if (lua_cpcall(m_state, OpenSandbox, this) != 0) {
        ReportError("cannot open the script libraries: " + ErrorText(m_state));
        lua_settop(m_state, 0);
    }
    // Comes after the libraries are opened, because the base library sets its own print, which
    // this replaces.
    RegisterFunction("print", Print);
}

LuaHost::~LuaHost() {
    if (m_state) lua_close(m_state);
}

bool LuaHost::RegisterFunction(const char* name, int (*function)(lua_State*)) {
    if (!m_state) return false;
    Registration r{name, function};
    if (lua_cpcall(m_state, SetGlobalFunction, &r) == 0) return true;
    lua_settop(m_state, 0);
    return false;
}

void LuaHost::ReportError(const wxString& message) const {
    if (m_error) m_error(message);
}

int LuaHost::Print(lua_State* L) {
    // As the standard print: every argument through tostring, tab-separated.
    const int count = lua_gettop(L);
    // tostring lands at count + 1 and is addressed by that fixed index, since the buffer may keep
    // pieces of the line on the stack above it.
    lua_getglobal(L, "tostring");
    luaL_Buffer line;
    luaL_buffinit(L, &line);
    for (int i = 1; i <= count; ++i) {
        lua_pushvalue(L, count + 1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        if (!lua_isstring(L, -1)) return luaL_error(L, "'tostring' must return a string to 'print'");
        if (i > 1) luaL_addchar(&line, '\t');
        luaL_addvalue(&line);
    }
    luaL_pushresult(&line);
    lua_getfield(L, LUA_REGISTRYINDEX, kHostKey);
    const auto* host = static_cast<const LuaHost*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    // No Lua call follows, so C++ objects may live from here on.
    if (host && host->m_print) host->m_print(*TextAt(L, -1));
    return 0;
}

bool LuaHost::RunText(const std::string& text, const wxString& chunkName) {
    if (!m_state) return false;
    // luaL_loadbuffer would accept a binary chunk, so the test made for loadstring is repeated for
    // text coming from the host.
    if (!text.empty() && text[0] == LUA_SIGNATURE[0]) {
        ReportError(chunkName + ": binary chunks are not accepted");
        return false;
    }
    const int top = lua_gettop(m_state);
    const wxScopedCharBuffer name = chunkName.utf8_str();
    int status = luaL_loadbuffer(m_state, text.data(), text.size(), name.data());
    if (status == 0) status = lua_pcall(m_state, 0, 0, 0);
    if (status != 0) ReportError(ErrorText(m_state));
    // Drops the error message as well, so it must follow ErrorText, which reads it from the stack
    // top.
    lua_settop(m_state, top);
    return status == 0;
}

bool LuaHost::RunFile(const wxString& path, const wxString& root) {
    std::string text;
    wxString reason;
    switch (ReadTrustedScript(path, root, &text, &reason)) {
        case ScriptFileState::Missing:
            ReportError("cannot open " + path);
            return false;
        case ScriptFileState::Untrusted:
            wxLogWarning("Not running the script %s: %s.", path, reason);
            ReportError("refused " + path + ": " + reason);
            return false;
        case ScriptFileState::Unreadable:
            ReportError("cannot read " + reason);
            return false;
        case ScriptFileState::Read:
            break;
    }
    // As Lua's own file loader: a first line starting with '#' is skipped.
    if (!text.empty() && text[0] == '#') text.replace(0, 1, "--");
    // The leading '#' has become "--", a Lua comment, so line numbers in messages still match the
    // file. The "@" tells Lua that the chunk name is a file name.
    return RunText(text, "@" + path);
}

bool LuaHost::Call(const char* name, const std::vector<Argument>& args, int results, const ResultReader& read) {
    if (!m_state) return false;
    const int top = lua_gettop(m_state);
    CallRequest request;
    request.name = name;
    request.args = &args;
    request.results = results;
    request.read = &read;
    // A nonzero status means the error arose outside MakeCall's inner lua_pcall; its message is on
    // the stack and is read before the stack is cut back.
    const int status = lua_cpcall(m_state, MakeCall, &request);
    if (status != 0) {
        request.outcome = CallRequest::Failed;
        request.error = ErrorText(m_state);
    }
    lua_settop(m_state, top);
    switch (request.outcome) {
        case CallRequest::NotFunction:
            ReportError(wxString::Format("no function '%s'", name));
            return false;
        case CallRequest::Failed:
            ReportError(request.error);
            return false;
        // The reader turned the results down; Call adds no message of its own here.
        case CallRequest::Refused:
            return false;
        case CallRequest::Done:
            return true;
    }
    return false;
}

}  // namespace luahost
