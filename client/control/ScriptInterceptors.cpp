/*
 * Lets installed scripts answer the client's named hooks. A raised hook enters
 * ScriptInterceptor::intercept, which asks the subclass's Answer; that picks the arguments, calls
 * the Lua function and turns its result into an int. An empty optional means the script gave no
 * answer, and the run then goes on through point->execute(). The constructors at the end pair each
 * hook name with a Lua function name and, where needed, a function that builds the arguments.
 */
#include "ScriptInterceptors.h"

#include <lua.hpp>

#include "DaxFrmMain.h"
#include "DefaultInterceptorPoint.h"
#include "InterceptorContext.h"
#include "LuaValues.h"

using luahost::Argument;
using luahost::LuaHost;

namespace talvix::scripts {
namespace {

// Indexing an empty array is invalid, so empty text stands in and the script still receives the
// argument in its place.
wxString FirstItemOrEmpty(const wxArrayString& items) { return items.empty() ? wxString() : items[0]; }

std::vector<Argument> TextOnly(const InterceptorContext& c) { return {c.GetStrParam()}; }

std::vector<Argument> NumberTextAndFirstItem(const InterceptorContext& c) {
    return {c.GetIParam(), c.GetStrParam(), FirstItemOrEmpty(c.GetArrParam())};
}

std::vector<Argument> NumberAndEmptyText(const InterceptorContext& c) { return {c.GetIParam(), wxString()}; }

std::vector<Argument> NumberAndText(const InterceptorContext& c) { return {c.GetIParam(), c.GetStrParam()}; }

/// Calls the script function for one result and converts it with `convert`;
/// nothing when the call fails or the result has the wrong type.
template <class Convert>
auto CallForOne(LuaHost& host, const char* function, const std::vector<Argument>& args, Convert convert)
    -> decltype(convert(nullptr, -1)) {
    // The call with nullptr sits inside decltype and is never executed; it only names the optional
    // type that convert returns.
    decltype(convert(nullptr, -1)) result;
    // If the callback does not run, result stays empty, so callers see a failed call and a wrongly
    // typed result as the same thing. Index -1 is the top of the Lua stack, where the single
    // result lies.
    host.Call(function, args, 1, [&](lua_State* L) {
        result = convert(L, -1);
        return result.has_value();
    });
    return result;
}

}  // namespace

int ScriptInterceptor::intercept(DefaultInterceptorPoint* point) {
    if (LuaHost* host = m_link->host) {
        // The test is whether an answer exists, not whether it is non-zero: an answer of 0 also
        // ends the run here without execute().
        if (const std::optional<int> answer = Answer(*host, point->getContext())) return *answer;
    }
    return point->execute();
}

std::optional<int> ScriptClaimInterceptor::Answer(LuaHost& host, InterceptorContext* context) {
    if (!context) return std::nullopt;
    const auto claimed = CallForOne(host, Function(), m_arguments(*context), luahost::IntegerAt);
    // A result of 5 answers 1, while 0 lets the run proceed.
    if (!claimed || *claimed == 0) return std::nullopt;
    return 1;
}

// The integer is passed on unchanged, so 0 is a real answer here, unlike in a claim hook.
std::optional<int> ScriptNumberInterceptor::Answer(LuaHost& host, InterceptorContext*) {
    return CallForOne(host, Function(), {}, luahost::IntegerAt);
}

std::optional<int> ScriptYesNoInterceptor::Answer(LuaHost& host, InterceptorContext* context) {
    std::vector<Argument> args;
    // Only hooks that take arguments need a context; CanCreateSubGroup passes none and can be
    // answered without one.
    if (m_arguments) {
        if (!context) return std::nullopt;
        args = m_arguments(*context);
    }
    const auto yes = CallForOne(host, Function(), args, luahost::BooleanAt);
    // Tests for a missing result only; a script's false is present and becomes the answer 0.
    if (!yes) return std::nullopt;
    return *yes ? 1 : 0;
}

std::optional<int> ScriptTextListInterceptor::Answer(LuaHost& host, InterceptorContext* context) {
    const auto texts = CallForOne(host, Function(), {}, luahost::TextArrayAt);
    // Leaves the context's list as it was when the script returns no usable table.
    if (!texts) return std::nullopt;
    if (context) context->SetArrParam(*texts);
    return 1;
}

}  // namespace talvix::scripts

using talvix::scripts::ScriptLink;

ParseIqInterceptor::ParseIqInterceptor(std::shared_ptr<ScriptLink> link)
    : ScriptClaimInterceptor("ParseIQ", "ParseIQ", talvix::scripts::TextOnly, std::move(link)) {}

// Hook name and Lua function name differ here. Lua is case-sensitive, so a script has to define
// tiponleftclick exactly as written.
TipOnLeftClickInterceptor::TipOnLeftClickInterceptor(std::shared_ptr<ScriptLink> link)
    : ScriptClaimInterceptor("PellamToasterBox::OnLeftMouseClick", "tiponleftclick",
                             talvix::scripts::NumberTextAndFirstItem, std::move(link)) {}

DaxFrmMainOnIconButtonInterceptor::DaxFrmMainOnIconButtonInterceptor(std::shared_ptr<ScriptLink> link)
    : ScriptClaimInterceptor("DaxFrmMain::OnIconButton", "DaxFrmMainOnIconButton",
                             talvix::scripts::NumberAndEmptyText, std::move(link)) {}

DealSystemMessageInterceptor::DealSystemMessageInterceptor(std::shared_ptr<ScriptLink> link)
    : ScriptClaimInterceptor("DealSystemMessage::DealMessage", "DealSystemMessage",
                             talvix::scripts::NumberTextAndFirstItem, std::move(link)) {}

FilterInsertDepartItemInterceptor::FilterInsertDepartItemInterceptor(std::shared_ptr<ScriptLink> link)
    : ScriptYesNoInterceptor("FilterInsertDepartItem", "FilterInsertDepartItem", std::move(link),
                             talvix::scripts::NumberAndText) {}

std::optional<int> DaxFrmMainCreateInterceptor::Answer(LuaHost& host, InterceptorContext* context) {
    // The script is called even when no panel is at hand; its ids are then unused.
    const auto ids = talvix::scripts::CallForOne(host, Function(), {}, luahost::IntegerArrayAt);
    // The main panel puts itself in the context when it raises this hook.
    auto* panel = context ? static_cast<DaxFrmMain*>(context->GetPtrParam()) : nullptr;
    if (ids && panel) {
        for (const int id : *ids) panel->RouteToIconButton(id);
    }
    // Returns nothing even after routing, so the hook's own work still runs through execute().
    return std::nullopt;
}

std::optional<int> OnWebClientComeInterceptor::Answer(LuaHost& host, InterceptorContext*) {
    // No results are requested: whether the call succeeded decides the answer, and what the script
    // returns plays no part.
    if (!host.Call(Function(), {}, 0)) return std::nullopt;
    return 1;
}
