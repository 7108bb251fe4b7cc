#pragma once
// The hooks that installed scripts answer. Each reaches the script bridge
// through a link the bridge clears when it goes, so a hook raised later
// proceeds as if no script were there.
#include <memory>
#include <optional>
#include <vector>

#include <Interceptor.h>

#include "LuaHost.h"

class InterceptorContext;

namespace talvix::scripts {

struct ScriptLink {
    luahost::LuaHost* host = nullptr;  // the bridge's; null once the bridge is going
};

/// A hook answered by the script function of the same purpose. To proceed
/// is to hand the run on (point->execute()), as if no script were there.
class ScriptInterceptor : public Interceptor {
public:
    ScriptInterceptor(const char* hookName, const char* function, std::shared_ptr<ScriptLink> link)
        : m_hookName(hookName), m_function(function), m_link(std::move(link)) {}
    const char* HookName() const { return m_hookName; }

    int intercept(DefaultInterceptorPoint* point) final;

protected:
    /// The hook's answer from the script; nothing to proceed.
    virtual std::optional<int> Answer(luahost::LuaHost& host, InterceptorContext* context) = 0;
    const char* Function() const { return m_function; }

private:
    const char* m_hookName;
    const char* m_function;
    std::shared_ptr<ScriptLink> m_link;
};

/// The script's arguments taken from a hook's context.
using ArgumentsOf = std::vector<luahost::Argument> (*)(const InterceptorContext& context);

/// Needs a context; a non-zero integer result answers 1, anything else proceeds.
class ScriptClaimInterceptor : public ScriptInterceptor {
public:
    ScriptClaimInterceptor(const char* hookName, const char* function, ArgumentsOf arguments,
                           std::shared_ptr<ScriptLink> link)
        : ScriptInterceptor(hookName, function, std::move(link)), m_arguments(arguments) {}

protected:
    std::optional<int> Answer(luahost::LuaHost& host, InterceptorContext* context) override;

private:
    ArgumentsOf m_arguments;
};

/// No arguments; an integer result is the answer.
class ScriptNumberInterceptor : public ScriptInterceptor {
public:
    using ScriptInterceptor::ScriptInterceptor;

protected:
    std::optional<int> Answer(luahost::LuaHost& host, InterceptorContext* context) override;
};

/// A boolean result (or a whole number) answers 1 or 0. With `arguments`,
/// the hook needs a context and hands the script those arguments.
class ScriptYesNoInterceptor : public ScriptInterceptor {
public:
    ScriptYesNoInterceptor(const char* hookName, const char* function, std::shared_ptr<ScriptLink> link,
                           ArgumentsOf arguments = nullptr)
        : ScriptInterceptor(hookName, function, std::move(link)), m_arguments(arguments) {}

protected:
    std::optional<int> Answer(luahost::LuaHost& host, InterceptorContext* context) override;

private:
    ArgumentsOf m_arguments;
};

/// A table of texts replaces the context's list; the answer is then 1.
class ScriptTextListInterceptor : public ScriptInterceptor {
public:
    using ScriptInterceptor::ScriptInterceptor;

protected:
    std::optional<int> Answer(luahost::LuaHost& host, InterceptorContext* context) override;
};

}  // namespace talvix::scripts

// The eighteen hooks, in the order the bridge registers them.

class ParseIqInterceptor : public talvix::scripts::ScriptClaimInterceptor {
public:
    explicit ParseIqInterceptor(std::shared_ptr<talvix::scripts::ScriptLink> link);
};

class TipOnLeftClickInterceptor : public talvix::scripts::ScriptClaimInterceptor {
public:
    explicit TipOnLeftClickInterceptor(std::shared_ptr<talvix::scripts::ScriptLink> link);
};

class DaxFrmMainOnIconButtonInterceptor : public talvix::scripts::ScriptClaimInterceptor {
public:
    explicit DaxFrmMainOnIconButtonInterceptor(std::shared_ptr<talvix::scripts::ScriptLink> link);
};

/// Routes the main panel's clicks on the buttons the script lists to the
/// panel's action-button handler; always proceeds.
class DaxFrmMainCreateInterceptor : public talvix::scripts::ScriptInterceptor {
public:
    explicit DaxFrmMainCreateInterceptor(std::shared_ptr<talvix::scripts::ScriptLink> link)
        : ScriptInterceptor("DaxFrmMain::Create", "DaxFrmMainCreate", std::move(link)) {}

protected:
    std::optional<int> Answer(luahost::LuaHost& host, InterceptorContext* context) override;
};

class DealSystemMessageInterceptor : public talvix::scripts::ScriptClaimInterceptor {
public:
    explicit DealSystemMessageInterceptor(std::shared_ptr<talvix::scripts::ScriptLink> link);
};

class GetWorkModeInterceptor : public talvix::scripts::ScriptNumberInterceptor {
public:
    explicit GetWorkModeInterceptor(std::shared_ptr<talvix::scripts::ScriptLink> link)
        : ScriptNumberInterceptor("GetWorkMode", "GetWorkMode", std::move(link)) {}
};

class CanCreateSubGroupInterceptor : public talvix::scripts::ScriptYesNoInterceptor {
public:
    explicit CanCreateSubGroupInterceptor(std::shared_ptr<talvix::scripts::ScriptLink> link)
        : ScriptYesNoInterceptor("CanCreateSubGroup", "CanCreateSubGroup", std::move(link)) {}
};

class GetDefaultOrgTabPanelInterceptor : public talvix::scripts::ScriptNumberInterceptor {
public:
    explicit GetDefaultOrgTabPanelInterceptor(std::shared_ptr<talvix::scripts::ScriptLink> link)
        : ScriptNumberInterceptor("GetDefaultOrgTabPanel", "GetDefaultOrgTabPanel", std::move(link)) {}
};

class IsNewCustomerOrgTabPanelInterceptor : public talvix::scripts::ScriptYesNoInterceptor {
public:
    explicit IsNewCustomerOrgTabPanelInterceptor(std::shared_ptr<talvix::scripts::ScriptLink> link)
        : ScriptYesNoInterceptor("IsNewCustomerOrgTabPanel", "IsNewCustomerOrgTabPanel", std::move(link)) {}
};

class FilterInsertDepartItemInterceptor : public talvix::scripts::ScriptYesNoInterceptor {
public:
    explicit FilterInsertDepartItemInterceptor(std::shared_ptr<talvix::scripts::ScriptLink> link);
};

class GetMainWorkDefaultLoadUrlInterceptor : public talvix::scripts::ScriptTextListInterceptor {
public:
    explicit GetMainWorkDefaultLoadUrlInterceptor(std::shared_ptr<talvix::scripts::ScriptLink> link)
        : ScriptTextListInterceptor("GetMainWorkDefaultLoadUrl", "GetMainWorkDefaultLoadUrl", std::move(link)) {}
};

class WebClientAppendUrlTypeInterceptor : public talvix::scripts::ScriptTextListInterceptor {
public:
    explicit WebClientAppendUrlTypeInterceptor(std::shared_ptr<talvix::scripts::ScriptLink> link)
        : ScriptTextListInterceptor("WebClientAppendUrlType", "WebClientAppendUrlType", std::move(link)) {}
};

/// A call without failure answers 1.
class OnWebClientComeInterceptor : public talvix::scripts::ScriptInterceptor {
public:
    explicit OnWebClientComeInterceptor(std::shared_ptr<talvix::scripts::ScriptLink> link)
        : ScriptInterceptor("OnWebClientCome", "OnWebClientCome", std::move(link)) {}

protected:
    std::optional<int> Answer(luahost::LuaHost& host, InterceptorContext* context) override;
};

class GetVideoProviderInterceptor : public talvix::scripts::ScriptNumberInterceptor {
public:
    explicit GetVideoProviderInterceptor(std::shared_ptr<talvix::scripts::ScriptLink> link)
        : ScriptNumberInterceptor("GetVideoProvider", "GetVideoProvider", std::move(link)) {}
};

class GetHistoryViewOptionsInterceptor : public talvix::scripts::ScriptNumberInterceptor {
public:
    explicit GetHistoryViewOptionsInterceptor(std::shared_ptr<talvix::scripts::ScriptLink> link)
        : ScriptNumberInterceptor("GetHistoryViewOptions", "GetHistoryViewOptions", std::move(link)) {}
};

class GetLoginModeInterceptor : public talvix::scripts::ScriptNumberInterceptor {
public:
    explicit GetLoginModeInterceptor(std::shared_ptr<talvix::scripts::ScriptLink> link)
        : ScriptNumberInterceptor("GetLoginMode", "GetLoginMode", std::move(link)) {}
};

class GetUserVcardFieldInterceptor : public talvix::scripts::ScriptTextListInterceptor {
public:
    explicit GetUserVcardFieldInterceptor(std::shared_ptr<talvix::scripts::ScriptLink> link)
        : ScriptTextListInterceptor("GetUserVcardField", "GetUserVcardField", std::move(link)) {}
};

class GetCustomerVcardFieldInterceptor : public talvix::scripts::ScriptTextListInterceptor {
public:
    explicit GetCustomerVcardFieldInterceptor(std::shared_ptr<talvix::scripts::ScriptLink> link)
        : ScriptTextListInterceptor("GetCustomerVcardField", "GetCustomerVcardField", std::move(link)) {}
};
