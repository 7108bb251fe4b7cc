// What the main window asks of the host's embedding hook, and the hook
// manager keeping the hooks it was given.
#include <gtest/gtest.h>

#include "DAXCFrameSniffing.h"
#include "DAXCSniffingManager.h"
#include "DAXCframe.h"
#include "DaxMainFrame.h"
#include "DaxTaskBarManager.h"
#include "event_pump.h"
#include "shell_fixture.h"

namespace {

// Outlives every hook: the manager frees the hooks it holds at the very end.
bool g_firstEnded = false;

/// Answers what its host says and notes its own end.
class Hook : public DAXCFrameSniffing {
public:
    Hook(bool embedded, bool noTaskbar, bool noLoginFrame, bool* ended = nullptr)
        : m_embedded(embedded), m_noTaskbar(noTaskbar), m_noLoginFrame(noLoginFrame), m_ended(ended) {}
    ~Hook() override {
        if (m_ended) *m_ended = true;
    }
    bool IsEmbedded() override { return m_embedded; }
    bool IsDisableTaskbar() override { return m_noTaskbar; }
    bool IsDisableLoginFrame() override { return m_noLoginFrame; }

private:
    bool m_embedded, m_noTaskbar, m_noLoginFrame;
    bool* m_ended;
};

class Embedding : public talvix::test::ShellFixture {
protected:
    void TearDown() override {
        DAXCSniffingManager::GetInstance()->SetDaxcframeSniffing(nullptr);
        ShellFixture::TearDown();
    }
};

}  // namespace

TEST_F(Embedding, TheMainWindowFollowsTheHooksAnswers) {
    const struct {
        const char* name;
        bool hook, embedded, noTaskbar, noLoginFrame;
        bool shownAtStart, menuBar, shownOnTop;
    } cases[] = {
        {"no hook", false, false, false, false, true, true, true},
        {"base hook", true, false, false, false, true, true, true},
        {"embedded", true, true, false, false, false, false, false},
        {"no task bar", true, false, true, false, true, true, true},
        {"no login frame changes nothing", true, false, false, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DAXCSniffingManager::GetInstance()->SetDaxcframeSniffing(
            c.hook ? new Hook(c.embedded, c.noTaskbar, c.noLoginFrame) : nullptr);
        StartClient();
        DAXCframe* frame = MainWindow();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->IsShown(), c.shownAtStart);
        EXPECT_EQ(frame->GetFlatMenuBar() != nullptr, c.menuBar);
        EXPECT_NE(frame->GetLoginPanel(), nullptr);
        // Whether or not a tray icon stands, the task-bar manager knows the window.
        EXPECT_EQ(DaxTaskBarManager::GetInstance()->GetMainFrame(), frame);
        if (c.noTaskbar) {
            EXPECT_FALSE(DaxTaskBarManager::GetInstance()->HasTaskBar());
        }

        frame->Hide();
        frame->ShowMainFrmOnTop();
        EXPECT_EQ(frame->IsShown(), c.shownOnTop);

        delete m_top;
        m_top = nullptr;
        DaxTaskBarManager::GetInstance()->RemoveTaskBar();
        talvix::test::PumpPending();
    }
}

TEST_F(Embedding, TheManagerKeepsReplacedHooksAlive) {
    DAXCSniffingManager* manager = DAXCSniffingManager::GetInstance();
    auto* first = new Hook(true, false, false, &g_firstEnded);
    manager->SetDaxcframeSniffing(first);
    EXPECT_TRUE(DAXCSniffingManager::IsEmbedded());
    manager->SetDaxcframeSniffing(first);  // the same hook again is no replacement
    EXPECT_EQ(manager->GetDaxcframeSniffing(), first);
    manager->SetDaxcframeSniffing(new Hook(false, false, false));
    EXPECT_FALSE(DAXCSniffingManager::IsEmbedded());
    // Its host may still hold the first one.
    EXPECT_FALSE(g_firstEnded);
    EXPECT_FALSE(first->IsDisableTaskbar());
    // The shut-down chain frees every hook while wx still runs, not a static destructor after it.
    bool lastEnded = false;
    manager->SetDaxcframeSniffing(new Hook(false, false, false, &lastEnded));
    DAXCSniffingManager::Release();
    EXPECT_TRUE(g_firstEnded);
    EXPECT_TRUE(lastEnded);
    EXPECT_FALSE(DAXCSniffingManager::IsEmbedded()) << "a new, empty manager";
}
