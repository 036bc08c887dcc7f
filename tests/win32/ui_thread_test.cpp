// Background threads and the Win32 window: synchronous requests, the posted refresh, message
// boxes on the calling thread, and refusal once the window is gone.
// clang-format off: <windows.h> comes before the other Windows headers
#include <windows.h>
// clang-format on
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/win32/win32_window.h"
#include "res/resource.h"
#include "tests/win32/win32_test_support.h"

namespace {

// Runs body on a thread of its own and reports when it has finished.
class Background {
  public:
    explicit Background(std::function<void()> body)
        : thread_([this, body = std::move(body)] {
              id_ = GetCurrentThreadId();
              body();
              finished_ = true;
          }) {}
    ~Background() {
        if (thread_.joinable()) thread_.join();
    }
    bool Finished() const { return finished_; }
    DWORD Id() const { return id_; }

  private:
    std::atomic<bool> finished_{false};
    std::atomic<DWORD> id_{0};
    std::thread thread_;
};

TEST(UiThread, RequestsServedWhileTheUiThreadWaitsInServePendingRequests) {
    Win32Window window;
    ASSERT_TRUE(window.Create());
    const DWORD uiThread = GetCurrentThreadId();
    std::u16string readBack;
    std::atomic<DWORD> ranOn{0};
    std::atomic<int> combos{-1};
    Background worker([&] {
        window.SetText(IDC_SERIAL, u"7654321");
        readBack = window.GetText(IDC_SERIAL);
        window.RunOnUiThread([&] {
            ranOn = GetCurrentThreadId();
            // Inside one request the operations run directly.
            window.ComboInsert(IDC_READERS, 0, u"Reader");
        });
        combos = window.ComboCount(IDC_READERS);
    });
    // The UI thread waits for the worker as Connect waits for the old loop: without a message
    // loop, serving the worker's requests.
    const ULONGLONG deadline = GetTickCount64() + 10000;
    while (!worker.Finished() && GetTickCount64() < deadline) {
        window.ServePendingRequests();
        Sleep(1);
    }
    ASSERT_TRUE(worker.Finished()) << "the worker's requests were not served";
    EXPECT_EQ(readBack, u"7654321");
    EXPECT_EQ(ranOn, uiThread);
    EXPECT_EQ(combos, 1);
}

TEST(UiThread, RequestsServedByTheMessageLoopAndRefusedOnceTheWindowIsGone) {
    Win32Window window;
    ASSERT_TRUE(window.Create());
    std::atomic<bool> go{false}, written{false};
    std::u16string before, after;
    std::atomic<int> selected{0};
    Background worker([&] {
        window.SetText(IDC_TIME, u"2026/12/12 21:30:00");
        before = window.GetText(IDC_TIME);
        window.PostUpdateView();
        written = true;
        while (!go) Sleep(1);
        // The window is gone: every request returns at once with a neutral result.
        after = window.GetText(IDC_TIME);
        selected = window.ComboSelected(IDC_READERS);
        window.PostUpdateView();
    });
    EXPECT_TRUE(PumpUntil([&] { return written.load(); }));
    EXPECT_EQ(before, u"2026/12/12 21:30:00");
    window.Destroy();
    go = true;
    EXPECT_TRUE(PumpUntil([&] { return worker.Finished(); }));
    EXPECT_EQ(after, u"");
    EXPECT_EQ(selected, -1);
}

TEST(UiThread, UpdateViewIsPostedAndRunsOnTheUiThread) {
    std::atomic<int> refreshes{0};
    std::atomic<DWORD> ranOn{0};
    Win32Window window({nullptr, [&] {
                            ++refreshes;
                            ranOn = GetCurrentThreadId();
                        }});
    ASSERT_TRUE(window.Create());
    // Posted, not sent: the poster does not wait, even though nobody serves the window yet.
    Background poster([&] {
        for (int i = 0; i < 3; ++i) window.PostUpdateView();
    });
    const ULONGLONG deadline = GetTickCount64() + 10000;
    while (!poster.Finished() && GetTickCount64() < deadline) Sleep(1);
    ASSERT_TRUE(poster.Finished());
    EXPECT_EQ(refreshes, 0);
    EXPECT_TRUE(PumpUntil([&] { return refreshes == 3; }));
    EXPECT_EQ(ranOn, GetCurrentThreadId());
}

TEST(UiThread, BackgroundMessageBoxBelongsToItsThreadAndLeavesTheWindowServing) {
    Win32Window window;
    ASSERT_TRUE(window.Create());
    window.Show();
    Background burn([&] { window.MessageBox(u"Burn failed: token sealed"); });
    HWND box = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        return burn.Id() != 0 && (box = FindTopLevel("Tamrek Ondrel", burn.Id())) != nullptr;
    }));
    EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
    EXPECT_TRUE(GetWindowLongPtrW(box, GWL_EXSTYLE) & WS_EX_TOPMOST);  // system-modal
    // While the box is open the window serves other threads' requests and its own controls.
    Background monitor([&] { window.ComboInsert(IDC_READERS, 0, u"Reader"); });
    EXPECT_TRUE(PumpUntil([&] { return monitor.Finished(); }));
    EXPECT_EQ(window.ComboCount(IDC_READERS), 1);
    EXPECT_TRUE(IsWindowEnabled(window.Handle()));
    EXPECT_FALSE(burn.Finished());

    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(PumpUntil([&] { return burn.Finished(); }));
}

}  // namespace
