#pragma once
// The event tap's five hook handlers. Hooks may run on any thread, so a
// handler reaches its tap only through a link that the tap clears, under the
// link's lock, before it goes; a report in flight holds that lock.
#include <memory>
#include <mutex>

#include <Interceptor.h>

class InterceptorContext;
class SniffingEvtHandler;

namespace talvix::automation {

struct TapLink {
    std::mutex mutex;
    SniffingEvtHandler* tap = nullptr;  // null once the tap is going
};

class TapInterceptor : public Interceptor {
public:
    TapInterceptor(const char* hookName, std::shared_ptr<TapLink> link)
        : m_hookName(hookName), m_link(std::move(link)) {}
    const char* HookName() const { return m_hookName; }

    /// Reports when the tap is there, has a callback and the hook a
    /// context; passes the run on in every case.
    int intercept(DefaultInterceptorPoint* point) final;

protected:
    virtual void Report(SniffingEvtHandler& tap, const InterceptorContext& context) = 0;

private:
    const char* m_hookName;
    std::shared_ptr<TapLink> m_link;
};

class CallEventInterceptor : public TapInterceptor {
public:
    explicit CallEventInterceptor(std::shared_ptr<TapLink> link) : TapInterceptor("CallEvent", std::move(link)) {}

protected:
    void Report(SniffingEvtHandler& tap, const InterceptorContext& context) override;
};

class CreateSingleUserChatRoomInterceptor : public TapInterceptor {
public:
    explicit CreateSingleUserChatRoomInterceptor(std::shared_ptr<TapLink> link)
        : TapInterceptor("CreateSingleUserChatRoom", std::move(link)) {}

protected:
    void Report(SniffingEvtHandler& tap, const InterceptorContext& context) override;
};

class DaxTransferFileCtrlInterceptor : public TapInterceptor {
public:
    explicit DaxTransferFileCtrlInterceptor(std::shared_ptr<TapLink> link)
        : TapInterceptor("DaxTransferFileCtrl", std::move(link)) {}

protected:
    void Report(SniffingEvtHandler& tap, const InterceptorContext& context) override;
};

class AudiorecordingInterceptor : public TapInterceptor {
public:
    explicit AudiorecordingInterceptor(std::shared_ptr<TapLink> link)
        : TapInterceptor("audiorecording", std::move(link)) {}

protected:
    void Report(SniffingEvtHandler& tap, const InterceptorContext& context) override;
};

class SendJabberMessageInterceptor : public TapInterceptor {
public:
    explicit SendJabberMessageInterceptor(std::shared_ptr<TapLink> link)
        : TapInterceptor("SendJabberMessage", std::move(link)) {}

protected:
    void Report(SniffingEvtHandler& tap, const InterceptorContext& context) override;
};

}  // namespace talvix::automation
