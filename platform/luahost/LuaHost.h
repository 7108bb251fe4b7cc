#pragma once
// One Lua 5.1 state for the client's extension scripts.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <wx/string.h>

struct lua_State;

namespace luahost {

/// Where a script's print output or its error messages go.
using TextSink = std::function<void(const wxString&)>;
/// One argument of a call into a script: a number or a text.
using Argument = std::variant<int32_t, wxString>;
/// Reads a call's results (at the stack top, -count .. -1, with the
/// conversions of LuaValues.h); answers whether they were usable.
using ResultReader = std::function<bool(lua_State* L)>;

/// Thrown by a host function for a script error (a bad argument); the
/// function's guard turns it into a Lua error once no C++ object is left.
class ScriptError {
public:
    explicit ScriptError(const char* message) : m_message(message) {}
    const char* what() const { return m_message; }

private:
    const char* m_message;  // a literal
};

/// Raises a Lua error with `message` (a literal); does not return.
int LuaRaise(lua_State* L, const char* message);

/// Runs a host function so that C++ objects are released before a Lua error
/// unwinds past it (Lua unwinds with longjmp).
template <int (*Function)(lua_State*)>
int Guarded(lua_State* L);

/// A sandboxed Lua state: the base library (without file access and without
/// binary chunks), coroutine, string, table, math and the clock and date
/// functions of os; no io, os.execute, os.getenv, package, require or debug.
/// "print" goes to the print sink; every error of a call or a script file
/// goes to the error sink. GUI thread only; calls may nest.
class LuaHost {
public:
    LuaHost(TextSink print, TextSink error);
    ~LuaHost();
    LuaHost(const LuaHost&) = delete;
    LuaHost& operator=(const LuaHost&) = delete;

    lua_State* State() const { return m_state; }

    /// Makes `function` the global `name`.
    bool RegisterFunction(const char* name, int (*function)(lua_State*));
    /// Runs Lua source text; false on a compile or run error (reported).
    bool RunText(const std::string& text, const wxString& chunkName);
    /// Runs the script file at `path` under `root` when ReadTrustedScript
    /// allows it. A refused file is also logged as a warning. False when the
    /// file did not run to its end.
    bool RunFile(const wxString& path, const wxString& root);
    /// Calls the global function `name` in protected mode with `args`,
    /// expecting `results` values, and hands them to `read`. False when the
    /// global is missing or no function, the call raised an error (these
    /// three are reported), or `read` refused the results.
    bool Call(const char* name, const std::vector<Argument>& args, int results, const ResultReader& read = {});

    /// Reports `message` to the error sink.
    void ReportError(const wxString& message) const;

private:
    static int Print(lua_State* L);

    lua_State* m_state = nullptr;
    TextSink m_print;
    TextSink m_error;
};

template <int (*Function)(lua_State*)>
int Guarded(lua_State* L) {
    const char* failure = nullptr;
    int results = 0;
    try {
        results = Function(L);
    } catch (const ScriptError& e) {
        failure = e.what();
    } catch (...) {
        failure = "host function failed";
    }
    if (!failure) return results;
    return LuaRaise(L, failure);
}

}  // namespace luahost
