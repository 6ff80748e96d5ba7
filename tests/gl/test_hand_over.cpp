// A page handed over by a second start: it opens above the home page (Back leads home),
// a failing page falls back to the home page below it, and "home.pelm" goes home. The
// socket cases run the real instance in this process and a second start in a thread.
#include "platform/sys.h"
#include "gl_harness.h"
#include "app/editing.h"
#include "app/pelmora.h"
#include "app/startup.h"
#include "platform/instance.h"
#include "page/node.h"
#include "scene/scene.h"
#include "app/interaction.h"
#include "storage/options.h"
#include "storage/xml.h"
#include "support/instance_link.h"
#include "support/paths.h"
#include "platform/window.h"
#include "test_files.h"
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

// Checks where a handed-over text leaves the page stack, and what answer its sender gets. The base
// fixture loads a home page from a temporary folder at stack depth 0; its tests pass quoted paths
// straight to app_receive_hand_over, then judge by scene_stack_depth and the name of node[0],
// which differs from page to page. The derived fixture claims and serves the instance socket
// first, so the same texts arrive from a thread or a raw client. The shown page and the stack are
// globals, so set-up has to put them back before a test. The window size table stands apart from
// all this.
class HandOver : public ::testing::Test {
protected:
    test_temp_folder folder{"pelmora-handover"};
    void SetUp() override
    {
        ASSERT_FALSE(folder.path.empty());
        snprintf(page_dir_location, sizeof page_dir_location, "%s/", folder.path.c_str());
        gl_test_reset_scene(0.07f, 0.13f, 0.19f);
        write("home.pelm", "Home thing");
        write("sub_page.pelm", "Sub thing");
        write("other.pelm", "Other thing");
        scene_stack_depth = 0;
        ASSERT_EQ(scene_load_page("home.pelm", "Home"), 0);
        app_interaction.open_mode = 0;
    }
    // The object name goes into the XML unescaped, so it must hold no markup characters, and the
    // whole page has to fit the 1024 bytes or its end is cut off.
    void write(const char *name, const char *object)
    {
        char text[1024];
        snprintf(text, sizeof text, "<page>\n<pffv>004</pffv>\n<node>\n<type>object</type>\n<name>%s</name>\n"
                   "<description></description>\n<x_position>0</x_position>\n<y_position>0</y_position>\n"
                   "<model></model>\n</node>\n</page>\n", object);
        write_text(folder.file(name), text);
    }
    std::string quoted(const char *name) { return "\"" + folder.file(name) + "\""; }
};

// Two hand-overs in a row end at depth 1, not 2: the second page takes the first one's place above
// home, so a single step back is enough. The expected title "Sub Page" comes from the file name
// sub_page.pelm.
TEST_F(HandOver, PageOpensAboveTheHomePage)
{
    app_receive_hand_over(quoted("other.pelm").c_str());
    app_receive_hand_over(quoted("sub_page.pelm").c_str());
    EXPECT_EQ(scene_stack_depth, 1);
    EXPECT_STREQ(scene_page_title, "Sub Page");
    EXPECT_STREQ(node[0].name, "Sub thing");
    EXPECT_EQ(app_interaction.open_mode, 1);
    scene_page_back();
    EXPECT_EQ(scene_stack_depth, 0);
    EXPECT_STREQ(node[0].name, "Home thing");
}

// The sub page is opened first so that the fallback shows: depth has to drop from 1 to 0 and the
// node has to change.
TEST_F(HandOver, FailingPageFallsBackToTheHomePage)
{
    app_receive_hand_over(quoted("sub_page.pelm").c_str());
    app_receive_hand_over(quoted("missing.pelm").c_str());
    EXPECT_STREQ(node[0].name, "Home thing");
    EXPECT_EQ(scene_stack_depth, 0);
}

TEST_F(HandOver, HomePageGoesHome)
{
    app_receive_hand_over(quoted("sub_page.pelm").c_str());
    app_receive_hand_over(quoted("home.pelm").c_str());
    EXPECT_EQ(scene_stack_depth, 0);
    EXPECT_STREQ(node[0].name, "Home thing");
}

TEST_F(HandOver, TextWithoutAPageOnlyComesForward)
{
    app_receive_hand_over("");
    app_receive_hand_over("\"notes.txt\"");
    EXPECT_EQ(scene_stack_depth, 0);
    EXPECT_STREQ(node[0].name, "Home thing");
}

// Sizes are rounded down. At 2560x1600 the caps 1280x1024 grow by 1600/1200 to 1706x1365. At
// 1600x1600 the height cap is 1365 as well, but the narrower screen holds the width to 1400.
TEST(WindowSize, FollowsTheScreen)
{
    struct { int sw, sh, w, h; } cases[] = {
        {1920, 1080, 1280, 980}, {1280, 1024, 1080, 824}, {1366, 768, 1280, 668}, {1920, 1200, 1280, 1024},
        // Above a height of 1200 the caps grow with the height: the share of 1920 x 1200.
        {2560, 1600, 1706, 1365}, {3840, 2160, 2304, 1843}, {7680, 4320, 4608, 3686},
        {1920, 1201, 1281, 1024}, {2560, 1440, 1536, 1228}, {1600, 1600, 1400, 1365},
    };
    for (auto &c : cases) {
        int w, h;
        app_window_size(c.sw, c.sh, &w, &h);
        EXPECT_EQ(w, c.w) << c.sw << "x" << c.sh;
        EXPECT_EQ(h, c.h) << c.sw << "x" << c.sh;
    }
}

TEST_F(HandOver, BackFromAnEditedPageSavesItWhenTheAnswerIsYes)
{
    app_receive_hand_over(quoted("sub_page.pelm").c_str());
    app_interaction.mode = 1;
    scene_changed = 1;
    node[0].x = 42;
    app_page_back();   // unattended: "Save changes?" is answered Yes
    EXPECT_EQ(app_interaction.mode, 0);
    EXPECT_EQ(scene_stack_depth, 0);
    EXPECT_STREQ(node[0].name, "Home thing");
    // Loaded again from disk, because the home page has replaced the edited node in memory; the
    // file was written with x at 0, so 42 can only come from the save.
    ASSERT_EQ(scene_load_page("sub_page.pelm", "Sub"), 0);
    EXPECT_FLOAT_EQ(node[0].x, 42);
}

TEST_F(HandOver, HomeCentresTheHomePageAtItsStoredCentre)
{
    write("home.pelm", "Home thing");
    scene_floor.home_x = 0;
    app_receive_hand_over(quoted("sub_page.pelm").c_str());
    scene_floor.x = 9;
    // Pushed by hand to reach depth 2, since a hand-over would stay at depth 1; going home must
    // then drop both levels in one call.
    ASSERT_EQ(scene_stack_push(), 0);
    ASSERT_EQ(scene_load_page("other.pelm", "Other"), 0);
    EXPECT_EQ(scene_stack_depth, 2);
    scene_page_back_home();
    EXPECT_EQ(scene_stack_depth, 0);
    EXPECT_FLOAT_EQ(scene_floor.x, scene_floor.home_x);
    EXPECT_STREQ(node[0].name, "Home thing");
}

// ---- through the socket ---------------------------------------------------------------------

class HandOverSocket : public HandOver {
protected:
    std::string runtime;
    void SetUp() override
    {
        HandOver::SetUp();
        runtime = folder.file("run");
        ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
        // Set before the claim, so that the socket lies in this test's own empty folder and the
        // claim finds no other instance there. connect_client builds its path from the same
        // folder.
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ASSERT_EQ(instance_hand_over_or_claim(""), INSTANCE_FIRST);
        instance_serve();
        instance_accept_hand_overs();
    }
    void TearDown() override
    {
        instance_stop();
        // The failure box test turns unattended mode off; later tests need it on, or a question
        // box would wait for an answer.
        sys_set_unattended(1);
        unsetenv("XDG_RUNTIME_DIR");
    }
    // Runs a second start in a thread while this one serves; returns its result.
    int second_start(const std::string &text)
    {
        // -1 means no result yet. It is atomic because the second thread writes it while this one
        // polls it.
        std::atomic<int> result{-1};
        std::thread second([&] { result = instance_hand_over_or_claim(text.c_str()); });
        uint32_t start = instance_link_now_ms();
        // The page is opened in this thread, so events must keep running here while the other one
        // waits for its answer. The unsigned difference stays right when the millisecond counter
        // wraps.
        while (result < 0 && instance_link_now_ms() - start < 15000)
            sys_process_events(10);
        // Needed even after the 15 seconds run out: the thread writes to the local result, and
        // destroying an unjoined thread ends the program.
        second.join();
        return result;
    }
    int connect_client()
    {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a = {};
        a.sun_family = AF_UNIX;
        snprintf(a.sun_path, sizeof a.sun_path, "%s/pelmora-%u.socket", runtime.c_str(), (unsigned)geteuid());
        if (connect(fd, (sockaddr *)&a, sizeof a) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }
    // Builds a message of fixed size: the tag in bytes 0 to 3, lowest byte first, then the text
    // from byte 4, with zeros filling the rest. The text must fit in the size less 4, or the
    // message grows.
    static void send_hand_over(int fd, const std::string &text)
    {
        std::string m(INSTANCE_LINK_MESSAGE_SIZE, '\0');
        for (int i = 0; i < 4; i++)
            m[i] = (char)(INSTANCE_LINK_TAG >> (8 * i));
        m.replace(4, text.size(), text);
        send(fd, m.data(), m.size(), MSG_NOSIGNAL);
    }
    // Never waits: -1 means nothing has arrived yet, 0 that the connection was closed or the read
    // failed, and other values are the byte itself.
    static int read_byte(int fd)
    {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0)
            return -1;
        char c;
        return recv(fd, &c, 1, MSG_DONTWAIT) == 1 ? (unsigned char)c : 0;
    }
};

TEST_F(HandOverSocket, SecondStartLearnsWhetherThePageOpened)
{
    struct { const char *name; int expected; const char *shown; } cases[] = {
        {"sub_page.pelm", INSTANCE_OPENED, "Sub thing"},
        {"missing.pelm", INSTANCE_NOT_OPENED, "Home thing"},
        {nullptr, INSTANCE_OPENED, "Home thing"},   // no page: only comes forward
        {"home.pelm", INSTANCE_OPENED, "Home thing"},
    };
    // The order of the cases matters, as each starts from the page the last one left: the missing
    // page has to replace the sub page, and the start without a page has to keep home.
    for (auto &c : cases) {
        EXPECT_EQ(second_start(c.name ? quoted(c.name) : ""), c.expected) << (c.name ? c.name : "no page");
        EXPECT_STREQ(node[0].name, c.shown) << (c.name ? c.name : "no page");
    }
    // Two characters before the filling and six after it make the text 8 longer than
    // INSTANCE_BUFFER_SIZE.
    std::string too_long = "\"/" + std::string(INSTANCE_BUFFER_SIZE, 'p') + ".pelm\"";
    EXPECT_EQ(second_start(too_long), INSTANCE_TOO_LONG);
}

// The failure box of a hand-over runs a nested event loop. The second start leaves while
// it is open, and another one arrives; after OK the first result has nobody to go to
// (this crashed when the connection was freed under the box), and the newcomer is served.
TEST_F(HandOverSocket, ClientLeavingWhileTheFailureBoxIsOpen)
{
    // Unattended mode would answer the box by itself; here it has to stay open until the timer
    // closes it.
    sys_set_unattended(0);
    int leaving = connect_client();
    ASSERT_GE(leaving, 0);
    send_hand_over(leaving, quoted("missing.pelm"));
    static int step, arriving, receipt;
    static uint32_t since;
    // Statics keep their values when the test is repeated in one process, so they are set again
    // here.
    step = 0;
    arriving = -1;
    receipt = -1;
    QTimer driver;
    // Runs inside the box's nested event loop, while the loop further down is held up in
    // sys_process_events. The 300 ms pauses let the nested loop notice the departure, then take in
    // the newcomer.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget *box = QApplication::activeModalWidget();
        uint32_t now = instance_link_now_ms();
        if (step == 0 && box) {
            close(leaving);
            step = 1;
            since = now;
        } else if (step == 1 && now - since > 300) {
            arriving = connect_client();
            send_hand_over(arriving, quoted("sub_page.pelm"));
            step = 2;
            since = now;
        } else if (step == 2 && now - since > 300 && box) {
            // Read before the box is closed, to prove the receipt was sent while it was still
            // open.
            receipt = read_byte(arriving);
            if (QDialog *d = qobject_cast<QDialog *>(box))
                d->done(0);
            step = 3;
        }
    });
    driver.start(20);
    int result = -1;
    uint32_t start = instance_link_now_ms();
    while (instance_link_now_ms() - start < 10000 && result < 0) {
        sys_process_events(10);
        // The receipt has already been taken off the socket, so the next byte is the final answer;
        // before step 3 this read could swallow the receipt instead.
        if (step == 3)
            result = read_byte(arriving);
    }
    driver.stop();
    EXPECT_EQ(step, 3) << "the failure box never showed";
    EXPECT_EQ(receipt, INSTANCE_LINK_ANSWER_RECEIVED) << "no receipt while the box was open";
    EXPECT_EQ(result, INSTANCE_LINK_ANSWER_OPENED);
    EXPECT_STREQ(node[0].name, "Sub thing");
    if (arriving >= 0)
        close(arriving);
}
