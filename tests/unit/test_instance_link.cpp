// Tests of the single instance's sockets: the private folder checks, the client's answers,
// and the server's handles, caps, time-outs and descriptor exhaustion, with real sockets
// in a temporary folder and the server's clock passed in by the test.
#include <gtest/gtest.h>

#include "support/instance_link.h"
#include "test_files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Serves as both the user id and the group id of the second user in the tests that need root.
constexpr uid_t NOBODY = 65534;

// Builds a hand-over without using the client's own code: four tag bytes, lowest first, then the
// text, then zeros up to the fixed size. The tag 12345 is 0x3039, so it becomes the bytes 39 30 00
// 00. The text must fit behind the tag, because replace would otherwise make the message longer
// than INSTANCE_LINK_MESSAGE_SIZE.
std::string message(uint32_t tag, const std::string &text)
{
    std::string m(INSTANCE_LINK_MESSAGE_SIZE, '\0');
    for (int i = 0; i < 4; i++)
        m[i] = (char)(tag >> (8 * i));
    m.replace(4, text.size(), text);
    return m;
}

// A bare connection with none of the real client's checks, so tests can send wrong or cut messages
// and connect as another user. On failure the socket is already closed and -1 comes back.
int client_connect(const std::string &path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a = {};
    a.sun_family = AF_UNIX;
    snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
    if (connect(fd, (sockaddr *)&a, sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void client_send(int fd, const std::string &bytes)
{
    // ASSERT_EQ returns from this helper only, so the calling test runs on after a failed send,
    // though it is marked as failed. MSG_NOSIGNAL makes a send to a closed connection an error
    // instead of a SIGPIPE that would end the whole test program.
    ASSERT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), (ssize_t)bytes.size());
}

// The next byte from fd: its value, 0 when the other side closed (a reset too: it closed
// with our message unread), -1 when none came in time.
int client_read(int fd, int timeout_ms = 200)
{
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0)
        return -1;
    char c;
    ssize_t n = recv(fd, &c, 1, MSG_DONTWAIT);
    // The cast keeps a byte of 0x80 or above from coming out negative and being mistaken for a
    // time-out.
    return n == 1 ? (unsigned char)c : n == 0 || errno == ECONNRESET ? 0 : -1;
}

// The handler the tests' drains call: records the texts and answers from a script.
std::vector<std::string> handled;
// Taken from the front, one per handled text. Once the list is empty, further texts get 0, which
// the client sees as opened.
std::vector<int> handler_results;
// Runs in the middle of a hand-over, in the place of a message box with its own event loop. A
// plain function pointer accepts only lambdas without captures, so tests pass their state through
// statics and through current.
void (*handler_inside)() = nullptr;

int test_handler(const char *text)
{
    handled.push_back(text);
    // The text is recorded before the hook runs, so a hook sees handled.size() == 1 during the
    // first hand-over and can limit itself to that one. The scripted result is taken only after
    // the hook returns.
    if (handler_inside)
        handler_inside();
    if (handler_results.empty())
        return 0;
    int r = handler_results.front();
    handler_results.erase(handler_results.begin());
    return r;
}

// Gives each test a runtime folder of its own, so the socket never meets that of a real running
// instance. A test calls claim first to become the instance, then alternates between client calls
// and instance_link_service, which does the socket work, and instance_link_drain, which passes
// queued texts to the handler.
class InstanceLink : public ::testing::Test {
public:
    test_temp_folder folder{"pelmora-instance"};
    std::string socket_path;
    // The clock handed to instance_link_service. It moves only where a test adds to it, so
    // deadlines are checked to the millisecond without real waiting.
    uint32_t now = 1000;
    // Client ends that TearDown closes. A test that closes one itself must put -1 in its place,
    // since the same number may by then belong to another descriptor.
    std::vector<int> clients;

    void SetUp() override
    {
        ASSERT_FALSE(folder.path.empty());
        setenv("XDG_RUNTIME_DIR", folder.path.c_str(), 1);
        // Must match the name instance_link forms inside the runtime folder, with the effective
        // user id in it; clients here connect to it directly.
        socket_path = folder.path + "/pelmora-" + std::to_string(geteuid()) + ".socket";
        // The handler's state is global and outlives the fixture, so leftovers of one test would
        // otherwise show up in the next.
        handled.clear();
        handler_results.clear();
        handler_inside = nullptr;
    }
    void TearDown() override
    {
        for (int fd : clients)
            if (fd >= 0)
                close(fd);
        // Also reached by tests that have stopped the link already or never claimed it, so
        // stopping has to work when nothing is being served.
        instance_link_stop();
        unsetenv("XDG_RUNTIME_DIR");
    }
    void claim()
    {
        char why[512];
        // Nobody listens in the fresh folder, so the call makes this process the instance instead
        // of handing the empty text over. The assertion leaves only this helper, not the test.
        ASSERT_EQ(instance_link_hand_over_or_claim("", why, sizeof why), INSTANCE_LINK_FIRST) << why;
    }
    int connect_client()
    {
        // A Unix stream connect completes once the listener's backlog takes it, before any accept.
        // That lets a single thread play both sides: connect, send, then serve.
        int fd = client_connect(socket_path);
        clients.push_back(fd);
        return fd;
    }
    // A client that has handed over text and holds the receipt.
    int received_client(const std::string &text)
    {
        int fd = connect_client();
        client_send(fd, message(INSTANCE_LINK_TAG, text));
        // This one call must accept the client, read its whole message and send the receipt; the
        // tests count on no second call being needed.
        instance_link_service(now);
        EXPECT_EQ(client_read(fd), INSTANCE_LINK_ANSWER_RECEIVED);
        return fd;
    }
};

// The running test, for the hooks that cannot capture this. A test sets it before installing a
// hook that uses it.
InstanceLink *current;

TEST_F(InstanceLink, ReceiptComesAtOnceAndTheResultAfterTheHandOver)
{
    // Zero from the handler means opened. The 3 stands for a result other than 0, which the client
    // is told as failed.
    struct { int handler_result; int answer; } cases[] = {
        {0, INSTANCE_LINK_ANSWER_OPENED}, {3, INSTANCE_LINK_ANSWER_FAILED},
    };
    claim();
    for (auto &c : cases) {
        handled.clear();
        handler_results = {c.handler_result};
        int fd = received_client("\"/pages/a.pelm\"");
        // The receipt says only that the text is queued. The handler runs in instance_link_drain,
        // so the application decides when a page is opened.
        EXPECT_TRUE(handled.empty()) << "handled before the application accepted";
        EXPECT_EQ(instance_link_waiting(), 1);
        instance_link_drain(test_handler);
        ASSERT_EQ(handled.size(), 1u);
        EXPECT_EQ(handled[0], "\"/pages/a.pelm\"");
        EXPECT_EQ(client_read(fd), c.answer);
        EXPECT_EQ(client_read(fd), 0) << "the connection ends after the result";
        EXPECT_EQ(instance_link_connections(), 0);
    }
}

// A client that goes away while its page is being opened (a message box runs a nested
// event loop) frees its slot; a new client may take that slot, and the late result of
// the first must not reach it.
TEST_F(InstanceLink, ClientGoneDuringItsHandOverLeavesTheNextClientAlone)
{
    claim();
    int first = received_client("\"/pages/missing.pelm\"");
    // Static because the hook below has no captures, yet its client must still be known after the
    // drain returns.
    static int second;
    current = this;
    handler_inside = [] {
        if (handled.size() != 1)
            return;
        // Closing the client end inside the handler leaves the outer drain with a result for a
        // connection that no longer exists.
        close(current->clients[0]);
        current->clients[0] = -1;
        instance_link_service(current->now);   // the nested loop notices the disconnect
        EXPECT_EQ(instance_link_connections(), 0);
        // Connects after the slot was freed, so it may be given the very slot the outer drain
        // started with.
        second = current->received_client("\"/pages/b.pelm\"");
        instance_link_drain(test_handler);     // a nested drain does nothing
        EXPECT_EQ(handled.size(), 1u);
    };
    (void)first;
    // The 1 belongs to the vanished first client and the 0 to the second. A result delivered by
    // slot instead of by connection would make the second client read a failure.
    handler_results = {1, 0};
    instance_link_drain(test_handler);
    ASSERT_EQ(handled.size(), 2u);
    EXPECT_EQ(handled[1], "\"/pages/b.pelm\"");
    EXPECT_EQ(client_read(second), INSTANCE_LINK_ANSWER_OPENED) << "got the first client's failure";
    EXPECT_EQ(client_read(second), 0);
}

TEST_F(InstanceLink, QueuedClientThatLeavesIsNeverHandled)
{
    claim();
    int leaving = received_client("\"/pages/a.pelm\"");
    int staying = received_client("\"/pages/b.pelm\"");
    close(leaving);
    clients[0] = -1;
    // Serving notices the closed connection and takes its text out of the queue, so the count
    // falls from 2 to 1 before anything is drained.
    instance_link_service(now);
    EXPECT_EQ(instance_link_waiting(), 1);
    instance_link_drain(test_handler);
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0], "\"/pages/b.pelm\"");
    EXPECT_EQ(client_read(staying), INSTANCE_LINK_ANSWER_OPENED);
}

TEST_F(InstanceLink, StopEndsWaitingClients)
{
    claim();
    int fd = received_client("\"/pages/a.pelm\"");
    instance_link_stop();
    // The client had its receipt but gets no result, only the end of the connection; the real
    // client reports that case as INSTANCE_LINK_GONE.
    EXPECT_EQ(client_read(fd), 0);
    EXPECT_NE(access(socket_path.c_str(), F_OK), 0) << "the socket stays behind";
}

TEST_F(InstanceLink, WrongTagIsClosedWithoutAnswer)
{
    claim();
    int fd = connect_client();
    // The message has its full length and a usable text, so the tag alone is what gets it turned
    // away.
    client_send(fd, message(12345, "\"/pages/a.pelm\""));
    instance_link_service(now);
    EXPECT_EQ(client_read(fd), 0);
    EXPECT_EQ(instance_link_waiting(), 0);
}

TEST_F(InstanceLink, IncompleteMessageIsDroppedAfterFiveSeconds)
{
    claim();
    int fd = connect_client();
    // The first 100 bytes already hold the tag and the whole short text. It still counts as
    // incomplete, because a message is accepted only at its full fixed size.
    client_send(fd, message(INSTANCE_LINK_TAG, "\"/x.pelm\"").substr(0, 100));
    instance_link_service(now);
    // The time allowed runs from the service call that accepted the client. One millisecond before
    // the deadline the connection is still there, and exactly at the deadline it is dropped.
    EXPECT_EQ(instance_link_wait_ms(now), (int)INSTANCE_LINK_MESSAGE_MS);
    instance_link_service(now + INSTANCE_LINK_MESSAGE_MS - 1);
    EXPECT_EQ(instance_link_connections(), 1);
    // Reads -1 and not 0: neither a receipt nor a close has reached the client yet.
    EXPECT_EQ(client_read(fd, 0), -1);
    instance_link_service(now + INSTANCE_LINK_MESSAGE_MS);
    EXPECT_EQ(instance_link_connections(), 0);
    EXPECT_EQ(client_read(fd), 0);
    // With no connection left there is no deadline, and -1 tells the event loop to wait without a
    // limit.
    EXPECT_EQ(instance_link_wait_ms(now), -1);
}

// Serves until done() holds, at most two seconds.
bool serve_until(uint32_t now, bool (*done)())
{
    // The clock passed on stays the same in each round, so no connection can run into its time-out
    // while this waits for other processes.
    for (int i = 0; i < 2000 && !done(); i++) {
        instance_link_service(now);
        usleep(1000);
    }
    return done();
}

// While one hand-over's box is open, 100 second starts get their receipt and are killed
// (as Ctrl+C on waiting starts does), in waves of ten. Each leaves the queue with its
// connection, so the queue never runs past its end and later starts are still served.
TEST_F(InstanceLink, KilledClientsLeaveTheQueue)
{
    claim();
    int first = received_client("\"/pages/a.pelm\"");
    static int survivor;
    static bool all_served;
    current = this;
    handler_inside = [] {
        // The hook runs again for the survivor's text. This check keeps the waves to the first
        // hand-over.
        if (handled.size() != 1)
            return;
        // Set here and not at the declaration, so the test also fails if the hook never runs. Each
        // wave then joins its outcome with &=, and a single failure sticks.
        all_served = true;
        for (int wave = 0; wave < 10; wave++) {
            pid_t children[10];
            for (pid_t &child : children) {
                child = fork();
                if (child == 0) {
                    // The child connects after the fork, so it holds the only copy of this client
                    // end and killing it closes the connection. The send would otherwise keep
                    // waiting for its result, as no drain can run in the meantime.
                    int fd = client_connect(current->socket_path);
                    instance_link_send(fd, "\"/pages/killed.pelm\"", 10000);
                    // Leaves without the exit handlers and without flushing output buffers copied
                    // from the parent, which would print the test log twice.
                    _exit(0);
                }
            }
            all_served &= serve_until(current->now, [] { return instance_link_waiting() == 10; });
            for (pid_t child : children) {
                kill(child, SIGKILL);
                // Reaping the child makes sure its descriptors are closed before the link is
                // expected to notice.
                waitpid(child, nullptr, 0);
            }
            // The one connection left is that of the first client, whose hand-over is still
            // running.
            all_served &= serve_until(current->now, [] { return instance_link_connections() == 1; });
        }
        survivor = current->received_client("\"/pages/b.pelm\"");
    };
    handler_results = {0, 0};
    instance_link_drain(test_handler);
    EXPECT_TRUE(all_served);
    ASSERT_EQ(handled.size(), 2u);
    EXPECT_EQ(handled[1], "\"/pages/b.pelm\"");
    // The first client's slot and result must outlast all the coming and going during its own
    // hand-over.
    EXPECT_EQ(client_read(first), INSTANCE_LINK_ANSWER_OPENED);
    EXPECT_EQ(client_read(survivor), INSTANCE_LINK_ANSWER_OPENED);
    EXPECT_EQ(instance_link_waiting(), 0);
    EXPECT_EQ(instance_link_connections(), 0);
    // The instance still answers a start afterwards.
    int later = received_client("\"/pages/c.pelm\"");
    instance_link_drain(test_handler);
    EXPECT_EQ(client_read(later), INSTANCE_LINK_ANSWER_OPENED);
}

// Beyond the queue's bound a start is told at once that its page did not open; the ones
// that found room are handled in order afterwards.
TEST_F(InstanceLink, AFullQueueAnswersFailedAtOnce)
{
    claim();
    int first = received_client("\"/pages/a.pelm\"");
    static std::vector<int> queued;
    static int refused[2];
    // A static keeps its content when the test is repeated in one run, so old descriptors have to
    // go.
    queued.clear();
    current = this;
    handler_inside = [] {
        if (handled.size() != 1)
            return;
        // The text being handled no longer takes up room in the queue, so INSTANCE_LINK_QUEUE_MAX
        // more fit beside it, each with a receipt.
        for (int i = 0; i < INSTANCE_LINK_QUEUE_MAX; i++)
            queued.push_back(current->received_client("\"/pages/q" + std::to_string(i) + ".pelm\""));
        for (int &fd : refused) {
            fd = current->connect_client();
            // Not done through received_client, which expects a receipt. A refused client reads
            // the failure as its first byte and then the end of the connection.
            client_send(fd, message(INSTANCE_LINK_TAG, "\"/pages/over.pelm\""));
            instance_link_service(current->now);
            EXPECT_EQ(client_read(fd), INSTANCE_LINK_ANSWER_FAILED);
            EXPECT_EQ(client_read(fd), 0);
        }
        EXPECT_EQ(instance_link_waiting(), INSTANCE_LINK_QUEUE_MAX);
    };
    instance_link_drain(test_handler);
    ASSERT_EQ(handled.size(), 1u + INSTANCE_LINK_QUEUE_MAX);
    EXPECT_EQ(client_read(first), INSTANCE_LINK_ANSWER_OPENED);
    for (int i = 0; i < INSTANCE_LINK_QUEUE_MAX; i++) {
        // Index 0 is the text whose handler filled the queue, so queued text i is found at 1 + i:
        // q0 at 1, q1 at 2.
        EXPECT_EQ(handled[1 + i], "\"/pages/q" + std::to_string(i) + ".pelm\"");
        EXPECT_EQ(client_read(queued[i]), INSTANCE_LINK_ANSWER_OPENED);
    }
    // The refused starts were never handled.
    EXPECT_EQ(std::count(handled.begin(), handled.end(), "\"/pages/over.pelm\""), 0);
}

// Beyond the cap, clients wait in the backlog and are served once slots free up.
TEST_F(InstanceLink, ConnectionsAreCappedAndLaterOnesWait)
{
    claim();
    std::vector<int> idle, late;
    for (int i = 0; i < INSTANCE_LINK_MAX_CONNECTIONS; i++) {
        idle.push_back(connect_client());
        // Serving after each connect takes the clients out of the backlog one by one, until silent
        // ones hold every slot.
        instance_link_service(now);
    }
    for (int i = 0; i < 8; i++) {
        int fd = connect_client();
        // These connects succeed although no slot is free: the kernel keeps the connections and
        // their messages until they are accepted.
        ASSERT_GE(fd, 0);
        client_send(fd, message(INSTANCE_LINK_TAG, "\"/p" + std::to_string(i) + ".pelm\""));
        late.push_back(fd);
    }
    instance_link_service(now);
    EXPECT_EQ(instance_link_connections(), INSTANCE_LINK_MAX_CONNECTIONS);
    EXPECT_EQ(client_read(late[0], 0), -1);
    instance_link_service(now + INSTANCE_LINK_MESSAGE_MS);   // the idle ones time out
    // The second call means the test does not depend on whether slots freed by the time-out are
    // filled again within the same call.
    instance_link_service(now + INSTANCE_LINK_MESSAGE_MS);
    for (int fd : idle)
        EXPECT_EQ(client_read(fd), 0);
    for (int fd : late)
        EXPECT_EQ(client_read(fd), INSTANCE_LINK_ANSWER_RECEIVED);
    instance_link_drain(test_handler);
    EXPECT_EQ(handled.size(), 8u);
}

// With every descriptor in use accept fails; the listener stays, the client waits, and it
// is served once descriptors are free again.
TEST_F(InstanceLink, DescriptorExhaustionKeepsTheListener)
{
    claim();
    // Connected before the limit drops, since the client end needs a descriptor too.
    int fd = connect_client();
    client_send(fd, message(INSTANCE_LINK_TAG, "\"/pages/a.pelm\""));
    rlimit saved;
    getrlimit(RLIMIT_NOFILE, &saved);
    rlimit low = saved;
    // A low soft limit keeps the filling loop short. The hard limit stays as it was, so the old
    // value can be put back afterwards.
    low.rlim_cur = 128;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> hog;
    for (int d; (d = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        hog.push_back(d);
    // Shows that the loop ended because the descriptors ran out and not for some other reason.
    ASSERT_EQ(errno, EMFILE);
    instance_link_service(now);
    instance_link_service(now + 1);
    // The values are only collected here and checked once descriptors are free again, so the
    // checks themselves do not run under the shortage.
    int connections = instance_link_connections();
    int wait = instance_link_wait_ms(now + 1);
    for (int d : hog)
        close(d);
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(connections, 0);
    // A wait of 0 would make the event loop spin on a client it cannot accept, and -1 would never
    // wake it to try again.
    EXPECT_GT(wait, 0) << "accepting resumes on a deadline";
    EXPECT_LE(wait, (int)INSTANCE_LINK_RETRY_MS);
    EXPECT_EQ(client_read(fd, 0), -1);
    // Later than the retry time counted from either of the two failed calls, at now and at now +
    // 1.
    instance_link_service(now + INSTANCE_LINK_RETRY_MS + 1);
    EXPECT_EQ(client_read(fd), INSTANCE_LINK_ANSWER_RECEIVED);
    int another = received_client("\"/pages/b.pelm\"");
    EXPECT_GE(another, 0) << "the listener was lost";
    instance_link_drain(test_handler);
    EXPECT_EQ(handled.size(), 2u);
}

TEST_F(InstanceLink, StaleSocketIsTakenOverAndALiveOneIsNot)
{
    // A socket file nobody listens on any more, as a killed instance leaves it.
    int dead = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a = {};
    a.sun_family = AF_UNIX;
    snprintf(a.sun_path, sizeof a.sun_path, "%s", socket_path.c_str());
    // bind creates the socket file and close leaves it behind. Connecting to it is refused, which
    // is how a dead instance differs from a live one.
    ASSERT_EQ(bind(dead, (sockaddr *)&a, sizeof a), 0);
    close(dead);
    claim();
    // A second start in another thread hands over to this instance.
    std::atomic<int> result{-1};
    // The hand-over blocks until its result arrives, so it needs a thread of its own while this
    // one serves.
    std::thread second([&] {
        char why[512];
        result = instance_link_hand_over_or_claim("\"/pages/c.pelm\"", why, sizeof why);
    });
    // Uses the real clock, for up to 500 rounds of 10 ms. The loop ends only after a drain has
    // handled the text and sent the result, so the join below has nothing left to wait for.
    for (int i = 0; i < 500 && handled.empty(); i++) {
        instance_link_service(instance_link_now_ms());
        instance_link_drain(test_handler);
        usleep(10000);
    }
    second.join();
    EXPECT_EQ(result, INSTANCE_LINK_OPENED);
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0], "\"/pages/c.pelm\"");
}

// ---- the client's answers --------------------------------------------------------------

TEST(InstanceLinkClient, StatusFollowsTheAnswers)
{
    // Each case plays the instance's side by hand: r is the receipt, o opened and f failed. An
    // unknown byte after the receipt counts the same as a lost instance.
    struct { const char *answers; bool close_after; int expected; } cases[] = {
        {"ro", false, INSTANCE_LINK_OPENED},
        {"rf", false, INSTANCE_LINK_NOT_OPENED},
        {"r", true, INSTANCE_LINK_GONE},       // received, then the instance went away
        {"", true, INSTANCE_LINK_GONE},
        {"", false, INSTANCE_LINK_NO_ANSWER},  // nobody confirms in time
        {"rx", false, INSTANCE_LINK_GONE},
    };
    for (auto &c : cases) {
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        std::atomic<int> result{-1};
        std::thread client([&] { result = instance_link_send(pair[0], "\"/pages/a.pelm\"", 300); });
        std::string got(INSTANCE_LINK_MESSAGE_SIZE, '\0');
        ASSERT_EQ(recv(pair[1], got.data(), got.size(), MSG_WAITALL), (ssize_t)got.size());
        // Compares the full fixed size, so the tag's byte order and the zeros behind the text are
        // checked along with the text.
        EXPECT_EQ(got, message(INSTANCE_LINK_TAG, "\"/pages/a.pelm\""));
        for (const char *p = c.answers; *p; p++) {
            // The pause makes the answers arrive in separate reads. Two answers take about 100 ms,
            // well inside the 300 ms given for the receipt.
            usleep(50000);
            send(pair[1], p, 1, MSG_NOSIGNAL);
        }
        if (c.close_after)
            close(pair[1]);
        client.join();
        EXPECT_EQ(result, c.expected) << "answers \"" << c.answers << "\"" << (c.close_after ? ", closed" : "");
        // Closed only after the client has finished; an earlier close would turn the NO_ANSWER
        // case into GONE.
        if (!c.close_after)
            close(pair[1]);
        close(pair[0]);
    }
}

// The result may take any time once the receipt came: a page behind a message box.
TEST(InstanceLinkClient, ResultWaitsBeyondTheReceiptTime)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    std::atomic<int> result{-1};
    std::thread client([&] { result = instance_link_send(pair[0], "\"/a.pelm\"", 100); });
    std::string got(INSTANCE_LINK_MESSAGE_SIZE, '\0');
    ASSERT_EQ(recv(pair[1], got.data(), got.size(), MSG_WAITALL), (ssize_t)got.size());
    send(pair[1], "r", 1, MSG_NOSIGNAL);
    // Four times the 100 ms limit passed above. The result is still -1 afterwards, so that limit
    // covers the receipt only.
    usleep(400000);
    EXPECT_EQ(result, -1);
    send(pair[1], "o", 1, MSG_NOSIGNAL);
    client.join();
    EXPECT_EQ(result, INSTANCE_LINK_OPENED);
    close(pair[0]);
    close(pair[1]);
}

TEST(InstanceLinkClient, TextLongerThanTheFieldIsNotSent)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    // The field must also hold a closing zero. With a field of 100 bytes, 97 letters and two
    // quotes make 99 and fit; one more letter makes 100 and leaves no room for the zero.
    std::string fits = "\"" + std::string(INSTANCE_LINK_FIELD_SIZE - 3, 'a') + "\"";
    std::string too_long = "\"" + std::string(INSTANCE_LINK_FIELD_SIZE - 2, 'a') + "\"";
    EXPECT_EQ(instance_link_send(pair[0], too_long.c_str(), 100), INSTANCE_LINK_TOO_LONG);
    EXPECT_EQ(client_read(pair[1], 0), -1) << "a cut text was sent";
    std::atomic<int> result{-1};
    std::thread client([&] { result = instance_link_send(pair[0], fits.c_str(), 1000); });
    std::string got(INSTANCE_LINK_MESSAGE_SIZE, '\0');
    ASSERT_EQ(recv(pair[1], got.data(), got.size(), MSG_WAITALL), (ssize_t)got.size());
    // Both answers arrive together here, so the client must not lose the result when it reads the
    // receipt.
    send(pair[1], "ro", 2, MSG_NOSIGNAL);
    client.join();
    EXPECT_EQ(result, INSTANCE_LINK_OPENED);
    EXPECT_EQ(got.substr(4, fits.size()), fits);
    close(pair[0]);
    close(pair[1]);
}

// ---- the private folder ----------------------------------------------------------------

TEST(InstanceFolder, OnlyAPrivateFolderOfOursIsUsed)
{
    test_temp_folder base{"pelmora-folder"};
    std::string good = base.file("good"), open_one = base.file("open"), file = base.file("file");
    std::string link = base.file("link"), foreign = base.file("foreign");
    mkdir(good.c_str(), 0700);
    mkdir(open_one.c_str(), 0700);
    // mkdir's mode is reduced by the umask, while chmod sets exactly the bits the case needs.
    chmod(open_one.c_str(), 0755);
    write_text(file, "x");
    // The file gets a private folder's mode, so only its type can be the reason for refusing it.
    chmod(file.c_str(), 0700);
    // The link points to a folder that passes by itself. It is refused all the same, so the check
    // looks at the link and not at its target.
    ASSERT_EQ(symlink(good.c_str(), link.c_str()), 0);
    struct { std::string path; int expected; } cases[] = {
        {good, INSTANCE_FOLDER_OK},
        {open_one, INSTANCE_FOLDER_OPEN},
        {file, INSTANCE_FOLDER_NOT_A_FOLDER},
        {link, INSTANCE_FOLDER_NOT_A_FOLDER},
        {base.file("missing"), INSTANCE_FOLDER_MISSING},
    };
    for (auto &c : cases)
        EXPECT_EQ(instance_link_check_folder(c.path.c_str()), c.expected) << c.path;
    // Only root can give a folder away. Its mode is 0700, which leaves the owner as the sole
    // difference from the good one.
    if (geteuid() == 0) {
        mkdir(foreign.c_str(), 0700);
        ASSERT_EQ(chown(foreign.c_str(), NOBODY, NOBODY), 0);
        EXPECT_EQ(instance_link_check_folder(foreign.c_str()), INSTANCE_FOLDER_FOREIGN);
    }
}

TEST(InstanceFolder, FallbackIsMadePrivateUnderTheTemporaryFolder)
{
    test_temp_folder temp{"pelmora-tmp"};
    test_temp_folder runtime{"pelmora-runtime"};
    chmod(runtime.path.c_str(), 0755);   // not private: not used
    setenv("XDG_RUNTIME_DIR", runtime.path.c_str(), 1);
    setenv("TMPDIR", temp.path.c_str(), 1);
    // With no umask to remove bits, the 0700 found below must come from the code that makes the
    // folder.
    mode_t old = umask(0);
    char folder[4096];
    int result = instance_link_private_folder(folder, sizeof folder);
    umask(old);
    std::string expected = temp.file("pelmora-" + std::to_string(geteuid()));
    EXPECT_EQ(result, INSTANCE_FOLDER_OK);
    EXPECT_EQ(std::string(folder), expected);
    struct stat st;
    ASSERT_EQ(lstat(expected.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    // Opened up afterwards (or planted so): refused, and a start runs alone saying why.
    chmod(expected.c_str(), 0770);
    EXPECT_EQ(instance_link_private_folder(folder, sizeof folder), INSTANCE_FOLDER_OPEN);
    char why[512];
    EXPECT_EQ(instance_link_hand_over_or_claim("\"/a.pelm\"", why, sizeof why), INSTANCE_LINK_ALONE);
    EXPECT_NE(strstr(why, expected.c_str()), nullptr) << why;
    // A start that runs alone listens nowhere, so there is no descriptor for the event loop to
    // watch.
    EXPECT_EQ(instance_link_poll_fd(), -1);
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("TMPDIR");
}

// ---- peers of another user ----------------------------------------------------------------

// Runs body in a child process as user nobody; returns its exit status.
template <class F> int as_nobody(F body)
{
    pid_t pid = fork();
    if (pid == 0) {
        // The group goes first, because once root is given up the process may no longer change its
        // group.
        if (setresgid(NOBODY, NOBODY, NOBODY) != 0 || setresuid(NOBODY, NOBODY, NOBODY) != 0)
            _exit(100);
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

TEST_F(InstanceLink, ClientOfAnotherUserIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as a second user";
    // A listener in a folder the other user can reach, served by instance_link.
    test_temp_folder open_folder{"pelmora-shared"};
    chmod(open_folder.path.c_str(), 0777);
    std::string path = open_folder.file("s.socket");
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a = {};
    a.sun_family = AF_UNIX;
    snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
    ASSERT_EQ(bind(fd, (sockaddr *)&a, sizeof a), 0);
    chmod(path.c_str(), 0777);
    ASSERT_EQ(listen(fd, 8), 0);
    // Serves a listener made by the test, which leaves out the check of the folder. The user at
    // the other end is then the only ground for refusal.
    ASSERT_EQ(instance_link_serve(fd, path.c_str()), 0);
    // Serves for about a second, longer than the 800 ms for which the other user waits.
    std::thread pump([] {
        for (int i = 0; i < 100; i++) {
            instance_link_service(instance_link_now_ms());
            usleep(10000);
        }
    });
    // fork copies only the calling thread. If the pump held the allocator's lock at that moment,
    // building a string in the child could hang.
    std::string m = message(INSTANCE_LINK_TAG, "\"/x.pelm\"");   // made before the fork
    int status = as_nobody([&] {
        int c = client_connect(path);
        if (c < 0)
            return 2;
        send(c, m.data(), m.size(), MSG_NOSIGNAL);
        return client_read(c, 800) == 0 ? 0 : 1;   // closed without a receipt
    });
    pump.join();
    EXPECT_EQ(status, 0) << "2: could not connect, 1: the other user got an answer";
    EXPECT_EQ(instance_link_waiting(), 0);
}

TEST_F(InstanceLink, ListenerOfAnotherUserGetsNothing)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to listen as a second user";
    // Another user's listener planted at our name while the folder was open.
    chmod(folder.path.c_str(), 0777);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    if (pid == 0) {
        if (setresgid(NOBODY, NOBODY, NOBODY) != 0 || setresuid(NOBODY, NOBODY, NOBODY) != 0)
            _exit(100);
        int s = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a = {};
        a.sun_family = AF_UNIX;
        snprintf(a.sun_path, sizeof a.sun_path, "%s", socket_path.c_str());
        if (bind(s, (sockaddr *)&a, sizeof a) != 0 || listen(s, 8) != 0)
            _exit(2);
        // Tells the parent that the listener is ready; without it the parent could look for the
        // socket before it exists.
        write(ready[1], "x", 1);
        // If nobody ever connects, the signal ends the child. It has then not exited normally, and
        // the last check fails instead of the test hanging.
        alarm(5);
        int c = accept(s, nullptr, nullptr);
        char buffer[INSTANCE_LINK_QUEUE_MAX];
        pollfd p = {c, POLLIN, 0};
        // A closed connection also wakes poll, but recv then returns 0. So the status is 1 only if
        // at least one byte of the text came through.
        _exit(poll(&p, 1, 1000) > 0 && recv(c, buffer, sizeof buffer, 0) > 0 ? 1 : 0);
    }
    // With the parent's write end closed, a child that dies early makes the read below return 0
    // instead of blocking forever.
    close(ready[1]);
    char x;
    ASSERT_EQ(read(ready[0], &x, 1), 1);
    close(ready[0]);
    // Private again, so the folder passes its check and only the owner of the listener can stop
    // the hand-over.
    chmod(folder.path.c_str(), 0700);
    char why[512];
    int result = instance_link_hand_over_or_claim("\"/secret.pelm\"", why, sizeof why);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(result, INSTANCE_LINK_ALONE);
    EXPECT_NE(strstr(why, "another user"), nullptr) << why;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other user received bytes";
}

} // namespace
