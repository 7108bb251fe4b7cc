// The script host and the script bridge without a server: the value
// conversions, the sandbox, the functions offered to scripts, and the hooks
// a fixture install folder's scripts answer, refuse or leave alone.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>

#include <lua.hpp>
#include <wx/filename.h>

#include "ChatConfig.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DefaultInterceptorContext.h"
#include "DefaultInterceptorPoint.h"
#include "Interceptor.h"
#include "JabberEvent.h"
#include "JabberEventTypes.h"
#include "LuaEvtHandler.h"
#include "LuaHost.h"
#include "LuaValues.h"
#include "MyWebManager.h"
#include "ScriptFunctions.h"
#include "script_folder.h"
#include "wx_guards.h"

using luahost::LuaHost;
using talvix::test::ScriptFolder;

namespace {

/// A value as "type:value", for tables of expected script results.
std::string Describe(lua_State* L, int index) {
    switch (lua_type(L, index)) {
        case LUA_TNONE:
            return "none";
        case LUA_TNIL:
            return "nil";
        case LUA_TBOOLEAN:
            return lua_toboolean(L, index) ? "boolean:true" : "boolean:false";
        case LUA_TNUMBER: {
            lua_pushvalue(L, index);  // Lua's own formatting, on a copy
            // lua_tostring changes a number into a string in its own stack slot, so the original
            // would have become a string for whoever reads it next. Pushing and popping one copy
            // leaves the stack as it was.
            const std::string number = lua_tostring(L, -1);
            lua_pop(L, 1);
            return "number:" + number;
        }
        case LUA_TSTRING:
            return "string:" + std::string(lua_tostring(L, index));
        default:
            return lua_typename(L, lua_type(L, index));
    }
}

// Each test gets its own LuaHost with the script functions registered, and a temporary
// TALVIX_HOME. Eval goes through RunText and Call and reports the result as text; Convert works
// straight on the Lua stack to try one converter.
class ScriptHost : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/talvix-luahost-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_home = pattern;
        setenv("TALVIX_HOME", m_home.c_str(), 1);
        RegisterScriptFunctions(m_host);
    }
    void TearDown() override {
        wxFileName::Rmdir(m_home, wxPATH_RMDIR_RECURSIVE);
        unsetenv("TALVIX_HOME");
    }
    /// What the Lua expression evaluates to (its first value).
    std::string Eval(const std::string& expression) {
        // Call reaches global functions by name, so the expression is wrapped in one: BitOR()
        // becomes function __probe() return BitOR() end. One result is asked for, so an expression
        // without a value shows as nil; the tables below use select('#', ...) to tell no value
        // from a nil.
        if (!m_host.RunText("function __probe() return " + expression + " end", "=probe")) return "compile error";
        std::string out = "call failed";
        m_host.Call("__probe", {}, 1, [&](lua_State* L) {
            out = Describe(L, -1);
            return true;
        });
        return out;
    }
    /// Runs `fragment` setting the global v, then converts v with `convert`.
    template <class Converter>
    auto Convert(const std::string& value, Converter convert) {
        EXPECT_TRUE(m_host.RunText("v = " + value, "=value")) << value;
        lua_State* L = m_host.State();
        lua_getglobal(L, "v");
        auto out = convert(L, -1);
        // Takes off only the value pushed by lua_getglobal, so a converter must leave the stack at
        // the height it found.
        lua_pop(L, 1);
        return out;
    }

    std::string m_home;
    std::vector<wxString> m_printed, m_errors;
    // Declared after the two vectors, so it is destroyed before them: its callbacks write into
    // them through this.
    LuaHost m_host{[this](const wxString& t) { m_printed.push_back(t); },
                   [this](const wxString& t) { m_errors.push_back(t); }};
};

TEST_F(ScriptHost, ConversionsTakeOnlyTheirOwnTypes) {
    struct IntegerCase {
        const char* value;
        std::optional<int32_t> expected;
    };
    // Whole numbers are reduced modulo 2^32 into the signed 32-bit range instead of being refused:
    // 4294967295 is 2^32 - 1 and gives -1, 2^31 gives INT32_MIN, and -2^31 - 1 gives INT32_MAX.
    // Fractions, infinity and NaN give nothing, and neither does '5', though Lua would convert
    // that string in arithmetic.
    const IntegerCase integers[] = {
        {"5", 5},           {"-1", -1},          {"4294967295", -1}, {"2^31", INT32_MIN}, {"2^32 + 7", 7},
        {"-2^31 - 1", INT32_MAX}, {"5.5", {}},   {"'5'", {}},        {"true", {}},        {"1/0", {}},
        {"0/0", {}},        {"nil", {}},
    };
    for (const auto& c : integers) EXPECT_EQ(Convert(c.value, luahost::IntegerAt), c.expected) << c.value;

    struct TextCase {
        const char* value;
        std::optional<wxString> expected;
    };
    // A number is refused although lua_tostring would convert it, and an empty string is a result,
    // distinct from none. The decimal escapes 195 and 169 are the UTF-8 bytes of one accented
    // letter.
    const TextCase texts[] = {
        {"'abc'", wxString("abc")},
        {"''", wxString()},
        {"'\\195\\169t\\195\\169'", wxString::FromUTF8("\xc3\xa9t\xc3\xa9")},
        {"'\\255x'", wxString::From8BitData("\xffx")},  // not UTF-8: kept byte by byte
        {"5", {}},
        {"{}", {}},
        {"nil", {}},
    };
    for (const auto& c : texts) EXPECT_EQ(Convert(c.value, luahost::TextAt), c.expected) << c.value;

    EXPECT_EQ(Convert("true", luahost::BooleanAt), std::optional<bool>(true));
    // Zero counts as false here, unlike in Lua itself, where only nil and false are false.
    EXPECT_EQ(Convert("0", luahost::BooleanAt), std::optional<bool>(false));
    EXPECT_EQ(Convert("'yes'", luahost::BooleanAt), std::nullopt);

    const auto list = Convert("{'a', 'b', nil, 'c'}", luahost::TextArrayAt);  // until the first nil
    ASSERT_TRUE(list);
    EXPECT_EQ(wxJoin(*list, ','), "a,b");
    EXPECT_EQ(Convert("{}", luahost::TextArrayAt)->size(), 0u);
    // One element of the wrong type refuses the whole table; the good ones before it are not
    // returned.
    EXPECT_FALSE(Convert("{'a', 5}", luahost::TextArrayAt));
    EXPECT_FALSE(Convert("'a'", luahost::TextArrayAt));
    const auto ids = Convert("{5001, 5002}", luahost::IntegerArrayAt);
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->size(), 2u);
    EXPECT_FALSE(Convert("{1, 2.5}", luahost::IntegerArrayAt));
}

TEST_F(ScriptHost, ScriptsGetNoFilesProgramsOrLoaders) {
    struct Case {
        const char* expression;
        const char* expected;
    };
    // A missing name evaluates to nil. The os rows need the os table itself to exist, since
    // indexing nil would raise an error and give "call failed" instead. loadstring stays for
    // source text; for a binary chunk it returns nil, which is the first value and so the one Eval
    // sees.
    const Case cases[] = {
        {"io", "nil"},
        {"os.execute", "nil"},
        {"os.getenv", "nil"},
        {"os.remove", "nil"},
        {"require", "nil"},
        {"package", "nil"},
        {"debug", "nil"},
        {"dofile", "nil"},
        {"loadfile", "nil"},
        {"load", "nil"},
        {"wx", "nil"},
        {"loadstring(string.dump(function() return 1 end))", "nil"},  // binary chunks refused
        {"loadstring('return 1 + 1')()", "number:2"},
        {"type(os.time())", "string:number"},
        {"string.format('%d-%s', 7, 'x')", "string:7-x"},
        {"table.concat({1, 2}, ',')", "string:1,2"},
        {"math.floor(2.5)", "number:2"},
        {"type(coroutine.create)", "string:function"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
}

TEST_F(ScriptHost, PrintAndErrorsGoToTheirSinks) {
    EXPECT_TRUE(m_host.RunText("print('a', 1, nil, true)", "=print"));
    ASSERT_EQ(m_printed.size(), 1u);
    EXPECT_EQ(m_printed[0], "a\t1\tnil\ttrue");

    EXPECT_TRUE(m_host.RunText("function Broken() error('boom') end", "=broken"));
    EXPECT_FALSE(m_host.Call("Broken", {}, 1));
    EXPECT_FALSE(m_host.Call("Missing", {}, 1));
    EXPECT_FALSE(m_host.RunText("this is not Lua", "=bad"));
    EXPECT_FALSE(m_host.RunText(std::string("\x1bLua"), "=binary"));
    ASSERT_EQ(m_errors.size(), 4u);
    EXPECT_TRUE(m_errors[0].Contains("boom"));
    EXPECT_TRUE(m_errors[1].Contains("Missing"));
    EXPECT_EQ(lua_gettop(m_host.State()), 0) << "calls leave the stack as they found it";
}

TEST_F(ScriptHost, ScriptFunctionsAnswerByTheirRules) {
    MyWebManager::GetInstance()->SetLinks({{"mail", "https://mail.example/inbox"}});
    struct Case {
        const char* expression;
        const char* expected;
    };
    // Shifts work on signed 32-bit values with the count taken modulo 32: 33 acts as 1, so -8
    // becomes -4, and a left shift by 32 changes nothing. 4294967295 first wraps to -1, and
    // shifted left by one gives -2. BitOR skips arguments that are not integers, so 1, 2.5, {} and
    // 8 give 1 + 8 = 9. Where pcall answers false, the wrong argument type raises an error instead
    // of being skipped.
    const Case cases[] = {
        {"BitRShift(-8, 1)", "number:-4"},
        {"BitRShift(-8, 33)", "number:-4"},
        {"BitRShift(-8, -1)", "number:-1"},  // the count modulo 32: 31
        {"BitLShift(1, 31)", "number:-2147483648"},
        {"BitLShift(3, 32)", "number:3"},
        {"BitLShift(4294967295, 1)", "number:-2"},
        {"BitOR(1, 'x', 4)", "number:5"},
        {"BitOR(1, 2.5, {}, 8)", "number:9"},
        {"BitOR()", "number:0"},
        {"BitRShift('x', 1)", "nil"},
        {"select('#', BitRShift('x', 1))", "number:0"},  // no value at all
        {"BitLShift(1, 0.5)", "nil"},
        {"TalStringSend()", "number:0"},
        {"TalStringSend('<message/>', '')", "number:0"},  // the last one counts
        {"TalStringSend('<message to=\"bob@localhost\"><body>x</body></message>')", "number:0"},  // signed out
        {"pcall(TalStringSend, 5)", "boolean:false"},
        {"pcall(TalStringSend, 'a', {})", "boolean:false"},
        {"pcall(ShowBrowserFrame, 'title', 'https://a.example/', 'wide')", "boolean:false"},
        {"select('#', ShowBrowserFrame('title', ''))", "number:0"},  // no address: nothing
        {"GetUrl('mail')", "string:https://mail.example/inbox"},
        {"GetRealUrl('mail')", "string:https://mail.example/inbox"},
        {"GetUrl(5)", "string:"},  // a key of the wrong type is the empty key
        {"GetRealUrl()", "string:"},
        {"select('#', SetFrameHeadLable(1001, 'x'))", "number:0"},  // no top frame: nothing
        {"select('#', SetFrameHeadLable('x', 5))", "number:0"},
        {"string.len(NewPacketId()) > 8", "boolean:true"},
        {"NewPacketId() ~= NewPacketId()", "boolean:true"},
        {"type(GetMyJid())", "string:string"},
        {"type(GetServerName())", "string:string"},
        {"type(GetUserName())", "string:string"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
    MyWebManager::GetInstance()->Clear();
}

TEST_F(ScriptHost, PasswordOnlyWhereTheSettingRevealsIt) {
    DaxJabberJob::GetInstance()->SetMyPassWord("s3cret");
    ASSERT_TRUE(SetConfig_Int("security", "RevealPassword", 0));
    EXPECT_EQ(Eval("GetPassword()"), "string:");
    // The same host is used throughout, so the setting has to be read at each GetPassword call,
    // not once at registration.
    ASSERT_TRUE(SetConfig_Int("security", "RevealPassword", 1));
    EXPECT_EQ(Eval("GetPassword()"), "string:s3cret");
    // The setting and the password are put back, since the job is shared with later tests.
    ASSERT_TRUE(SetConfig_Int("security", "RevealPassword", 0));
    DaxJabberJob::GetInstance()->SetMyPassWord("");
}

// ---- the bridge ---------------------------------------------------------------

const char* const kHooks[] = {
    "ParseIQ",
    "PellamToasterBox::OnLeftMouseClick",
    "DaxFrmMain::OnIconButton",
    "DaxFrmMain::Create",
    "DealSystemMessage::DealMessage",
    "GetWorkMode",
    "CanCreateSubGroup",
    "GetDefaultOrgTabPanel",
    "IsNewCustomerOrgTabPanel",
    "FilterInsertDepartItem",
    "GetMainWorkDefaultLoadUrl",
    "WebClientAppendUrlType",
    "OnWebClientCome",
    "GetVideoProvider",
    "GetHistoryViewOptions",
    "GetLoginMode",
    "GetUserVcardField",
    "GetCustomerVcardField",
};
// Must differ from the answers the test scripts cause (0, 1, 2 and 1010), so that seeing it proves
// the script did not decide.
constexpr int kBuiltIn = 77;

/// Stands for the built-in behaviour behind every hook: registered after the
/// bridge, it answers what a hook gives when the script proceeds.
class BuiltIn : public Interceptor {
public:
    BuiltIn() {
        for (const char* hook : kHooks) RegisterInerceptor(hook, this);
    }
    // The hooks were given this object's address, so it has to be taken off them before it dies.
    ~BuiltIn() override { UnRegisterInterceptor(this); }
    int intercept(DefaultInterceptorPoint*) override { return kBuiltIn; }
};

/// What raising a hook gave: the answer and the context's list afterwards.
struct Raised {
    int answer;
    wxArrayString list;
};

struct HookArgs {
    bool context = true;
    int number = 0;
    const char* text = "";
    std::vector<const char*> list;
};

HookArgs With(int number = 0, const char* text = "", std::vector<const char*> list = {}) {
    return HookArgs{true, number, text, std::move(list)};
}
const HookArgs kNoContext{false, 0, "", {}};

Raised Raise(const char* hook, const HookArgs& args = With()) {
    DefaultInterceptorContext* context = nullptr;
    if (args.context) {
        context = new DefaultInterceptorContext;  // owned by the point
        context->SetIParam(args.number);
        context->SetStrParam(args.text);
        wxArrayString list;
        for (const char* item : args.list) list.Add(item);
        context->SetArrParam(list);
    }
    DefaultInterceptorPoint point(hook, context);
    Raised out{point.execute(), {}};
    // Read while the point still exists, since the context it owns goes with it; the copy in out
    // is what the tests compare.
    if (point.getContext()) out.list = point.getContext()->GetArrParam();
    return out;
}

// The results cover the conversions: right types, an empty table, a number among texts, a text or
// a fraction where an integer belongs, a number past 32 bits, no result, and an error. Function
// names are not always the hook names: PellamToasterBox::OnLeftMouseClick calls tiponleftclick.
// The calls table keeps what a function got, for Recorded to fetch through Calls.
const char* const kTodoScript = R"lua(
calls = {}
function GetWorkMode() return 2 end
function GetUserVcardField() return {} end
function GetCustomerVcardField() return {"tel", "mail"} end
function tiponleftclick(kind, sender, text) calls.tip = kind .. "|" .. sender .. "|" .. text; return 1 end
function ParseIQ(iq) if string.find(iq, "mine") then return 1 end return 0 end
function DealSystemMessage(kind, text, first) calls.system = text .. "|" .. first; return kind end
function CanCreateSubGroup() return false end
function IsNewCustomerOrgTabPanel() return true end
function GetDefaultOrgTabPanel() return 1010 end
function FilterInsertDepartItem(id, name) return name == "hidden" end
function GetMainWorkDefaultLoadUrl() return {"https://a.example/", 5} end
function WebClientAppendUrlType() return {"a", "b"} end
function OnWebClientCome() calls.web = "came" end
function GetVideoProvider() return "2" end
function GetHistoryViewOptions() return 2.5 end
function GetLoginMode() return 4294967297 end
function DaxFrmMainOnIconButton(id, empty) error("broken") end
function DaxFrmMainCreate() return {5001, 5002} end
function Calls(name) return calls[name] end
)lua";

// Tests put a ScriptFolder and its scripts in place, then make a LuaEvtHandler, then a BuiltIn,
// and raise hooks through Raise. The folder comes first because the bridge looks for scripts where
// TALVIX_DATA_DIR points. Locals die in reverse, so the bridge is gone before its folder is
// deleted.
class ScriptBridge : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/talvix-bridge-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_home = pattern;
        setenv("TALVIX_HOME", m_home.c_str(), 1);
    }
    void TearDown() override {
        wxFileName::Rmdir(m_home, wxPATH_RMDIR_RECURSIVE);
        unsetenv("TALVIX_HOME");
    }
    /// The text a script's Calls(name) answers; empty when none.
    static wxString Recorded(LuaEvtHandler& bridge, const char* name) {
        wxString out;
        bridge.Host().Call("Calls", {wxString(name)}, 1, [&](lua_State* L) {
            out = luahost::TextAt(L, -1).value_or("");
            return true;
        });
        return out;
    }
    std::string m_home;
};

TEST_F(ScriptBridge, WithoutScriptsEveryHookProceeds) {
    ScriptFolder folder;
    auto bridge = std::make_unique<LuaEvtHandler>();
    BuiltIn builtIn;
    // Nothing was written to the extensions folder, so kBuiltIn shows that the bridge passed the
    // hook on; the second raise shows that it copes with a null context.
    for (const char* hook : kHooks) {
        EXPECT_EQ(Raise(hook).answer, kBuiltIn) << hook;
        EXPECT_EQ(Raise(hook, kNoContext).answer, kBuiltIn) << hook << " without context";
    }
}

TEST_F(ScriptBridge, HooksAnswerByTheScriptsResults) {
    ScriptFolder folder;
    folder.Write("todomsg.wx.lua", kTodoScript);
    auto bridge = std::make_unique<LuaEvtHandler>();
    BuiltIn builtIn;
    struct Case {
        const char* hook;
        HookArgs args;
        int answer;
        const char* list;  // the context's list afterwards, joined by ","
    };
    // What counts as an answer differs by hook. ParseIQ's 0 passes the hook on, while
    // CanCreateSubGroup's false is an answer, 0. GetDefaultOrgTabPanel gives the script's number
    // itself, but DealMessage turns the returned kind 5 into 1, and kind 0 passes on. A table with
    // a wrong element passes on and leaves the context's list alone, as "kept" shows.
    // GetCustomerVcardField still answers 1 without a context; there is just no list to fill.
    const Case cases[] = {
        {"GetWorkMode", With(), 2, ""},
        {"GetUserVcardField", With(0, "", {"old"}), 1, ""},  // an empty table empties the list
        {"GetCustomerVcardField", With(), 1, "tel,mail"},
        {"GetCustomerVcardField", kNoContext, 1, ""},
        {"PellamToasterBox::OnLeftMouseClick", With(3, "bob@localhost", {}), 1, ""},
        {"PellamToasterBox::OnLeftMouseClick", kNoContext, kBuiltIn, ""},
        {"ParseIQ", With(0, "<iq id='mine'/>"), 1, ""},
        {"ParseIQ", With(0, "<iq id='other'/>"), kBuiltIn, ""},  // 0: proceed
        {"ParseIQ", kNoContext, kBuiltIn, ""},
        {"DealSystemMessage::DealMessage", With(5, "notice", {"first", "second"}), 1, "first,second"},
        {"DealSystemMessage::DealMessage", With(0, "notice", {}), kBuiltIn, ""},
        {"CanCreateSubGroup", With(), 0, ""},
        {"IsNewCustomerOrgTabPanel", With(), 1, ""},
        {"GetDefaultOrgTabPanel", With(), 1010, ""},
        {"FilterInsertDepartItem", With(1, "hidden"), 1, ""},
        {"FilterInsertDepartItem", With(1, "shown"), 0, ""},
        {"FilterInsertDepartItem", kNoContext, kBuiltIn, ""},
        {"GetMainWorkDefaultLoadUrl", With(0, "", {"kept"}), kBuiltIn, "kept"},  // a number in the table
        {"WebClientAppendUrlType", With(), 1, "a,b"},
        {"OnWebClientCome", kNoContext, 1, ""},
        {"GetVideoProvider", With(), kBuiltIn, ""},       // a text where a number belongs
        {"GetHistoryViewOptions", With(), kBuiltIn, ""},  // a fraction
        {"GetLoginMode", With(), 1, ""},                  // 2^32 + 1 wraps to 1
        {"DaxFrmMain::OnIconButton", With(1001), kBuiltIn, ""},  // the script fails
        {"DaxFrmMain::Create", With(), kBuiltIn, ""},                  // always proceeds
    };
    for (const Case& c : cases) {
        const Raised raised = Raise(c.hook, c.args);
        EXPECT_EQ(raised.answer, c.answer) << c.hook;
        EXPECT_EQ(wxJoin(raised.list, ','), c.list) << c.hook;
    }
    // The later raise without a context did not overwrite this, so the script was not called for
    // it.
    EXPECT_EQ(Recorded(*bridge, "tip"), "3|bob@localhost|") << "empty text for an empty list";
    EXPECT_EQ(Recorded(*bridge, "system"), "notice|") << "the last call: empty text for an empty list";
    EXPECT_EQ(Recorded(*bridge, "web"), "came");
}

TEST_F(ScriptBridge, LoginScriptRunsAtTheFirstSignInOnly) {
    ScriptFolder folder;
    folder.Write("todomsg.wx.lua", kTodoScript);
    folder.Write("loginsucc.wx.lua", "calls.logins = (calls.logins or '') .. 'x'\n");
    auto bridge = std::make_unique<LuaEvtHandler>();
    for (int i = 0; i < 3; ++i) {
        JabberEvent success(jabEVT_JABBER_LOGIN_SUCCESS, 0);
        DaxJabberEventCenter::GetInstance()->SendEvent(success);
    }
    EXPECT_TRUE(bridge->IsFirstLoginDone());
    EXPECT_EQ(Recorded(*bridge, "logins"), "x");
}

TEST_F(ScriptBridge, ScriptsOthersCouldWriteAreRefused) {
    struct Case {
        const char* what;
        unsigned fileMode, folderMode, rootMode;
        bool runs;
    };
    // A write bit for group or others on the script, the extensions folder or the install folder
    // is enough to refuse: 0664 has the group bit 020, 0646 and 0757 the others' bit 002. Whoever
    // can write a folder can replace the files in it, so a strict mode on the script alone does
    // not do.
    const Case cases[] = {
        {"private script", 0644, 0755, 0755, true},
        {"read-only script", 0444, 0555, 0755, true},
        {"group-writable script", 0664, 0755, 0755, false},
        {"world-writable script", 0646, 0755, 0755, false},
        {"group-writable extensions folder", 0644, 0775, 0755, false},
        {"world-writable install folder", 0644, 0755, 0757, false},
    };
    for (const Case& c : cases) {
        ScriptFolder folder;
        folder.Write("todomsg.wx.lua", kTodoScript, c.fileMode);
        // The folders get their modes after Write, as a folder with 0555 takes no new file from an
        // ordinary user; they go back to 0755 at the end of the pass so that the fixture can
        // delete its files.
        ASSERT_EQ(::chmod(folder.Extensions().c_str(), c.folderMode), 0);
        ASSERT_EQ(::chmod(folder.Root().c_str(), c.rootMode), 0);
        talvix::test::CapturingLog log;
        {
            auto bridge = std::make_unique<LuaEvtHandler>();
            BuiltIn builtIn;
            EXPECT_EQ(Raise("GetWorkMode").answer, c.runs ? 2 : kBuiltIn) << c.what;
        }
        // A refusal has to be logged with the script's name, and an accepted script must log no
        // error naming it.
        const bool warned = std::any_of(log.errors.begin(), log.errors.end(),
                                        [](const wxString& e) { return e.Contains("todomsg.wx.lua"); });
        EXPECT_EQ(warned, !c.runs) << c.what;
        ::chmod(folder.Extensions().c_str(), 0755);
        ::chmod(folder.Root().c_str(), 0755);
    }
}

TEST_F(ScriptBridge, ScriptsOfTheCurrentFolderAreNotRun) {
    ScriptFolder install;  // no scripts
    // Made second, so TALVIX_DATA_DIR names this folder until the setenv below points it back at
    // install.
    ScriptFolder current;
    current.Write("todomsg.wx.lua", kTodoScript);
    char previous[4096];
    // The working folder belongs to the whole process, so it is saved here and put back before
    // current is deleted.
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(current.Root().c_str()), 0);
    setenv("TALVIX_DATA_DIR", install.Root().c_str(), 1);
    {
        auto bridge = std::make_unique<LuaEvtHandler>();
        BuiltIn builtIn;
        // The script lies in the extensions folder under the working folder; an answer of 2 would
        // mean it was run from there.
        EXPECT_EQ(Raise("GetWorkMode").answer, kBuiltIn);
    }
    ASSERT_EQ(chdir(previous), 0);
}

TEST_F(ScriptBridge, HooksAfterTheBridgeIsGoneProceed) {
    ScriptFolder folder;
    folder.Write("todomsg.wx.lua", kTodoScript);
    auto bridge = std::make_unique<LuaEvtHandler>();
    BuiltIn builtIn;
    // Shows first that the script answers, so the kBuiltIn seen later comes from the bridge being
    // gone.
    ASSERT_EQ(Raise("GetWorkMode").answer, 2);
    bridge.reset();
    for (const char* hook : kHooks) EXPECT_EQ(Raise(hook).answer, kBuiltIn) << hook;
    JabberEvent success(jabEVT_JABBER_LOGIN_SUCCESS, 0);
    // If the bridge were still registered for this event, sending it would call a destroyed
    // object.
    DaxJabberEventCenter::GetInstance()->SendEvent(success);  // reaches nobody
}

}  // namespace
