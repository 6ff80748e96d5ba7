// The POSIX side of the single instance: private folder, lock, hand-over client and the
// server's connection table. Connections live in a fixed table and are named by handles
// (slot and generation); closing a slot changes its generation, so an answer meant for a
// client that went away, however late, finds no connection and is dropped.
#include "support/instance_link.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

static_assert(INSTANCE_LINK_MAX_CONNECTIONS <= 64, "a handle keeps the slot in 6 bits");

// Milliseconds on the monotonic clock, which setting the wall clock does not move. The 32-bit
// value wraps after about 49.7 days, so two of these times are compared by their difference and
// not by which number is larger.
uint32_t instance_link_now_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint32_t)((uint64_t)t.tv_sec * 1000u + (uint64_t)t.tv_nsec / 1000000u);
}

// ---- the private folder -----------------------------------------------------------------

constexpr size_t INSTANCE_LINK_ADDRESS_MAX = sizeof(((sockaddr_un *)nullptr)->sun_path);
// Room for the longest name put in the folder: the slash, a user id of up to ten digits and the
// terminating NUL that sizeof counts, 27 bytes in all. The lock file's name is shorter.
constexpr size_t INSTANCE_LINK_NAME_MAX = sizeof("/pelmora-4294967295.socket");
constexpr size_t INSTANCE_LINK_FOLDER_MAX = 4096;

// The checks run from existence to mode and the first that fails gives the result. lstat does not
// follow links, so a symbolic link to a good folder still counts as not a folder.
int instance_link_check_folder(const char *path)
{
    struct stat st;
    if (lstat(path, &st) != 0)
        return INSTANCE_FOLDER_MISSING;
    if (!S_ISDIR(st.st_mode))
        return INSTANCE_FOLDER_NOT_A_FOLDER;
    if (st.st_uid != geteuid())
        return INSTANCE_FOLDER_FOREIGN;
    // The mask takes in the set-id and sticky bits as well, so a folder with mode 02700 is refused
    // just like one with 0755.
    if ((st.st_mode & 07777) != 0700)
        return INSTANCE_FOLDER_OPEN;
    return INSTANCE_FOLDER_OK;
}

// With the 108-byte sun_path of Linux, a folder of 81 characters still fits (81 + 27 = 108) and
// one of 82 does not.
static int instance_link_fits(const char *folder)
{
    return strlen(folder) + INSTANCE_LINK_NAME_MAX <= INSTANCE_LINK_ADDRESS_MAX;
}

// Prefers XDG_RUNTIME_DIR when it is absolute, short enough and private as it stands; otherwise a
// folder per user under TMPDIR or /tmp is made or reused. Each failure returns after out has been
// filled, so the caller can name the folder in its message.
int instance_link_private_folder(char *out, size_t cap)
{
    const char *runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && instance_link_fits(runtime) &&
        instance_link_check_folder(runtime) == INSTANCE_FOLDER_OK) {
        snprintf(out, cap, "%s", runtime);
        return INSTANCE_FOLDER_OK;
    }
    const char *temp = getenv("TMPDIR");
    if (!temp || temp[0] != '/')
        temp = "/tmp";
    // Trailing slashes go, so "/tmp//" gives "/tmp/pelmora-1000" for user 1000. The limit of 1
    // keeps a lone "/" from becoming empty.
    size_t length = strlen(temp);
    while (length > 1 && temp[length - 1] == '/')
        length--;
    snprintf(out, cap, "%.*s/pelmora-%u", (int)length, temp, (unsigned)geteuid());
    // This comes before mkdir so that a folder no socket could use is not left behind. With the
    // caller's 4096-byte buffer, a path that snprintf had to cut is far over the limit and stops
    // here too.
    if (!instance_link_fits(out))
        return INSTANCE_FOLDER_TOO_LONG;
    // A folder this call made gets 0700 whatever the umask; one found is only checked.
    if (mkdir(out, 0700) == 0)
        chmod(out, 0700);
    else if (errno != EEXIST)
        return INSTANCE_FOLDER_MISSING;
    return instance_link_check_folder(out);
}

const char *instance_link_folder_message(int result)
{
    switch (result) {
    case INSTANCE_FOLDER_OK: return "private";
    case INSTANCE_FOLDER_MISSING: return "cannot be made";
    case INSTANCE_FOLDER_NOT_A_FOLDER: return "is not a folder";
    case INSTANCE_FOLDER_FOREIGN: return "belongs to another user";
    case INSTANCE_FOLDER_OPEN: return "is open to other users (mode is not 0700)";
    case INSTANCE_FOLDER_TOO_LONG: return "is too long a path for a socket";
    default: return "cannot be used";
    }
}

// ---- client ----------------------------------------------------------------------------------

int instance_link_peer_is_us(int fd)
{
    ucred cred;
    socklen_t length = sizeof cred;
    // The kernel supplies these credentials, so the other side cannot choose them by what it
    // sends. Both ends use this test: the client on the server it reached, the server on each
    // client it accepts. A failed query counts as another user.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred)
        return 0;
    return cred.uid == geteuid();
}

// 0 when path fits a socket address (never cut: a cut path names another socket).
static int instance_link_address(const char *path, sockaddr_un *a)
{
    memset(a, 0, sizeof *a);
    a->sun_family = AF_UNIX;
    size_t length = strlen(path);
    if (length >= sizeof a->sun_path)
        return 1;
    memcpy(a->sun_path, path, length);
    return 0;
}

// The signed difference stays right when the clock wraps: a deadline of 5 seen at 0xfffffffb
// leaves 10 ms. A deadline that has passed gives 0, because a negative value would make poll wait
// without limit.
static int instance_link_remaining(uint32_t deadline)
{
    int32_t left = (int32_t)(deadline - instance_link_now_ms());
    return left < 0 ? 0 : left;
}

// Waits until fd is ready for events or the deadline passes (timeout_ms -1: no limit).
// 1 ready (or hung up), 0 timed out.
static int instance_link_wait(int fd, short events, int timeout_ms)
{
    pollfd p = {fd, events, 0};
    for (;;) {
        int n = poll(&p, 1, timeout_ms);
        if (n > 0)
            return 1;
        if (n == 0)
            return 0;
        if (errno != EINTR)
            return 1;   // the read or write that follows reports the failure
    }
}

// Reads one answer byte: the byte, 0 when the peer went away, -1 on time-out.
static int instance_link_read_answer(int fd, int timeout_ms)
{
    if (!instance_link_wait(fd, POLLIN, timeout_ms))
        return -1;
    char c;
    for (;;) {
        ssize_t n = recv(fd, &c, 1, 0);
        if (n == 1)
            return (unsigned char)c;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return instance_link_wait(fd, POLLIN, timeout_ms) ? instance_link_read_answer(fd, timeout_ms) : -1;
        return 0;
    }
}

// End of connection (0) and any byte that is not a known final answer both come out as gone.
static int instance_link_result(int answer)
{
    if (answer == INSTANCE_LINK_ANSWER_OPENED)
        return INSTANCE_LINK_OPENED;
    if (answer == INSTANCE_LINK_ANSWER_FAILED)
        return INSTANCE_LINK_NOT_OPENED;
    return INSTANCE_LINK_GONE;
}

// Sends one message of fixed size and waits for two answers: the receipt, within receipt_ms
// counted from here and shared with the sending, and then the result, without a limit. fd stays
// open on every return and is the caller's to close.
int instance_link_send(int fd, const char *text, uint32_t receipt_ms)
{
    size_t length = strlen(text);
    if (length >= (size_t)INSTANCE_LINK_FIELD_SIZE)
        return INSTANCE_LINK_TOO_LONG;
    // Zero-filled, so the text needs no NUL copied after it and the unused bytes go out as zeros.
    // The server waits for the full size, whatever the length of the text.
    unsigned char message[INSTANCE_LINK_MESSAGE_SIZE] = {};
    // The tag goes out lowest byte first, the order in which instance_link_message_complete puts
    // it together again.
    for (int i = 0; i < 4; i++)
        message[i] = (unsigned char)(INSTANCE_LINK_TAG >> (8 * i));
    memcpy(message + 4, text, length);
    uint32_t deadline = instance_link_now_ms() + receipt_ms;
    size_t sent = 0;
    while (sent < sizeof message) {
        // MSG_NOSIGNAL turns a vanished server into an error return; without it the write would
        // raise SIGPIPE, which by default ends the process. A partial send is continued from sent.
        ssize_t n = send(fd, message + sent, sizeof message - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += (size_t)n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!instance_link_wait(fd, POLLOUT, instance_link_remaining(deadline)))
                return INSTANCE_LINK_NO_ANSWER;
        } else {
            return INSTANCE_LINK_GONE;
        }
    }
    int answer = instance_link_read_answer(fd, instance_link_remaining(deadline));
    if (answer < 0)
        return INSTANCE_LINK_NO_ANSWER;
    // A result can come in place of the receipt: a server whose queue is full answers "failed"
    // straight away, and a closed connection reads as 0.
    if (answer != INSTANCE_LINK_ANSWER_RECEIVED)
        return instance_link_result(answer);
    // Received: the instance is alive and will say how it went, however long that takes.
    return instance_link_result(instance_link_read_answer(fd, -1));
}

// Only LINK_NOBODY lets a start claim the name; the other three mean that a server was reached or
// is there.
enum { LINK_CONNECTED, LINK_NOBODY, LINK_FOREIGN, LINK_BUSY };

// Connects to the instance's socket. A full backlog means an instance is there but busy,
// so the connection is tried again until the deadline.
static int instance_link_connect(const char *path, uint32_t deadline, int *out)
{
    sockaddr_un a;
    if (instance_link_address(path, &a) != 0)
        return LINK_NOBODY;
    for (;;) {
        // A fresh socket for each try. Non-blocking matters here: on a full backlog connect then
        // fails with EAGAIN instead of blocking past the deadline.
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return LINK_NOBODY;
        if (connect(fd, (sockaddr *)&a, sizeof a) == 0) {
            if (!instance_link_peer_is_us(fd)) {
                close(fd);
                return LINK_FOREIGN;
            }
            *out = fd;
            return LINK_CONNECTED;
        }
        // Saved first, because close may change errno.
        int error = errno;
        close(fd);
        if (error != EAGAIN && error != EINTR)
            return LINK_NOBODY;
        if (instance_link_remaining(deadline) == 0)
            return LINK_BUSY;
        usleep(10000);
    }
}

// Binds and listens on path; a socket left by a dead instance is removed first.
static int instance_link_listen(const char *path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    sockaddr_un a;
    if (instance_link_address(path, &a) != 0) {
        close(fd);
        return -1;
    }
    // bind fails on a name that exists, even when nobody listens there. Removing it is right only
    // while the caller holds the lock and has found nobody answering; otherwise this would cut off
    // a live instance.
    unlink(path);
    // The socket file takes its mode from the umask, so it is created without rights for group and
    // others. The umask belongs to the whole process and is put back at once.
    mode_t old = umask(077);
    int bound = bind(fd, (sockaddr *)&a, sizeof a);
    umask(old);
    if (bound != 0 || listen(fd, 128) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The lock file beside the socket, held while a start decides; -1 when it cannot be used.
static int instance_link_lock(const char *folder)
{
    char path[INSTANCE_LINK_FOLDER_MAX + INSTANCE_LINK_NAME_MAX];
    snprintf(path, sizeof path, "%s/pelmora-%u.lock", folder, (unsigned)geteuid());
    // O_NOFOLLOW refuses a symbolic link under this name, and the check on the open descriptor
    // then demands a regular file of this user. The file is left in place afterwards; the lock,
    // not the file's existence, is what counts.
    int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        close(fd);
        return -1;
    }
    // Blocks until another start that holds the lock has decided; a signal merely restarts the
    // wait.
    while (flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            close(fd);
            return -1;
        }
    }
    return fd;
}

static int instance_link_alone(char *why, size_t cap, const char *folder, const char *reason)
{
    snprintf(why, cap, "pelmora: %s %s; running on its own without sharing an instance", folder, reason);
    return INSTANCE_LINK_ALONE;
}

// Decides what this start becomes: it hands text to a running instance, claims the name and
// serves, or runs alone. why gets a message when the result is INSTANCE_LINK_ALONE and is empty
// otherwise.
int instance_link_hand_over_or_claim(const char *text, char *why, size_t why_cap)
{
    if (why_cap)
        why[0] = 0;
    char folder[INSTANCE_LINK_FOLDER_MAX];
    int checked = instance_link_private_folder(folder, sizeof folder);
    if (checked != INSTANCE_FOLDER_OK)
        return instance_link_alone(why, why_cap, folder, instance_link_folder_message(checked));
    char path[INSTANCE_LINK_FOLDER_MAX + INSTANCE_LINK_NAME_MAX];   // fits an address: checked
    snprintf(path, sizeof path, "%s/pelmora-%u.socket", folder, (unsigned)geteuid());
    // Held from the connection attempt until the new socket is being served. Without it two starts
    // could both find nobody, and the second would unlink the socket the first had just bound.
    int lock = instance_link_lock(folder);
    if (lock < 0)
        return instance_link_alone(why, why_cap, folder, "has no usable lock file");
    uint32_t deadline = instance_link_now_ms() + INSTANCE_LINK_RECEIPT_MS;
    int fd = -1;
    int found = instance_link_connect(path, deadline, &fd);
    if (found != LINK_NOBODY) {
        // Let go before the hand-over, since waiting for the result has no limit and other starts
        // would be stuck behind it.
        close(lock);   // closing releases the lock
        if (found == LINK_FOREIGN)
            return instance_link_alone(why, why_cap, path, "is served by another user");
        if (found == LINK_BUSY)
            return INSTANCE_LINK_NO_ANSWER;
        int result = instance_link_send(fd, text, instance_link_remaining(deadline));
        close(fd);
        return result;
    }
    // Nobody answers on the name: whatever is left there belongs to a dead instance.
    int listener = instance_link_listen(path);
    // From this call on the listener belongs to the serving side, so a failure is cleaned up with
    // instance_link_stop and not by closing the descriptor here.
    int served = listener >= 0 && instance_link_serve(listener, path) == 0;
    close(lock);
    if (!served) {
        if (listener >= 0)
            instance_link_stop();
        return instance_link_alone(why, why_cap, path, "cannot be listened on");
    }
    return INSTANCE_LINK_FIRST;
}

// ---- serving ------------------------------------------------------------------------------

enum { LINK_FREE, LINK_READING, LINK_QUEUED, LINK_HANDLING };

// One client. state goes from reading to queued when the message is complete, to handling when the
// drain takes it, and back to free on closing; closing can happen from any of the three.
struct instance_link_connection {
    int fd;
    int state;
    uint32_t generation;   // changes whenever the slot is closed
    uint32_t since_ms;     // accepted at
    int got;               // message bytes read so far
    unsigned char message[INSTANCE_LINK_MESSAGE_SIZE];
};

// Static storage starts as zeros and LINK_FREE is 0, so every slot is free from the beginning;
// instance_link_serve raises the generations from 0 to 1.
static instance_link_connection instance_link_table[INSTANCE_LINK_MAX_CONNECTIONS];
static int instance_link_table_total = 0;
static uint32_t instance_link_queue[INSTANCE_LINK_QUEUE_MAX];   // handles, oldest first
static int instance_link_queue_total = 0;
static int instance_link_listen_fd = -1;
static int instance_link_epoll_fd = -1;
static int instance_link_listening = 0;   // the listener is in the epoll set
static int instance_link_paused = 0;      // accept ran out of descriptors
static uint32_t instance_link_resume_ms = 0;
static int instance_link_busy = 0;
static char instance_link_path[INSTANCE_LINK_FOLDER_MAX + INSTANCE_LINK_NAME_MAX];
// Device and inode of the socket file as found when serving began; instance_link_stop compares
// them before it removes the name.
static dev_t instance_link_path_dev;
static ino_t instance_link_path_ino;

// Marks the listener's events in the epoll set. Connections are registered there under their bare
// slot number, below 64, so the two cannot be confused.
constexpr uint32_t INSTANCE_LINK_LISTENER = 0xffffffffu;

// Slot 2 in generation 5 gives 5 * 64 + 2 = 322; once closed, the slot is in generation 6 and its
// handle is 386, so a kept 322 no longer matches.
static uint32_t instance_link_handle(int slot)
{
    return (instance_link_table[slot].generation << 6) | (uint32_t)slot;
}

// The slot a handle names, or -1 when that connection is gone.
static int instance_link_slot(uint32_t handle, int state)
{
    int slot = (int)(handle & 63u);
    if (slot >= INSTANCE_LINK_MAX_CONNECTIONS)
        return -1;
    instance_link_connection *c = &instance_link_table[slot];
    // The state must match as well: a connection already taken for handling is no longer found as
    // a queued one.
    if (c->state != state || instance_link_handle(slot) != handle)
        return -1;
    return slot;
}

// Listens while there is room for a connection and descriptors are not exhausted.
static void instance_link_update_listener()
{
    if (instance_link_epoll_fd < 0 || instance_link_listen_fd < 0)
        return;
    // epoll goes on reporting a listener that has clients waiting. Left in the set while none can
    // be accepted, it would wake the caller's loop again and again, so it is taken out and those
    // clients wait in the backlog.
    int want = !instance_link_paused && instance_link_table_total < INSTANCE_LINK_MAX_CONNECTIONS;
    if (want == instance_link_listening)
        return;
    epoll_event e = {};
    e.events = EPOLLIN;
    e.data.u32 = INSTANCE_LINK_LISTENER;
    // The flag changes only when epoll agreed, so after a failure the next call tries again.
    if (epoll_ctl(instance_link_epoll_fd, want ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, instance_link_listen_fd, &e) == 0)
        instance_link_listening = want;
}

// Takes a closing connection's hand-over out of the queue, so a client that went away
// never holds a place there.
static void instance_link_unqueue(uint32_t handle)
{
    int kept = 0;
    for (int i = 0; i < instance_link_queue_total; i++)
        if (instance_link_queue[i] != handle)
            instance_link_queue[kept++] = instance_link_queue[i];
    instance_link_queue_total = kept;
}

static void instance_link_close(int slot)
{
    instance_link_connection *c = &instance_link_table[slot];
    if (c->state == LINK_FREE)
        return;
    // The queue entry has to go before the generation changes below, because the handle is worked
    // out from the current generation.
    if (c->state == LINK_QUEUED)
        instance_link_unqueue(instance_link_handle(slot));
    epoll_ctl(instance_link_epoll_fd, EPOLL_CTL_DEL, c->fd, nullptr);
    close(c->fd);
    c->fd = -1;
    c->state = LINK_FREE;
    c->got = 0;
    // 26 bits, what remains of a handle beside the 6 of the slot. Zero is skipped on wrapping,
    // since it stands for a slot not yet set up and serving would replace it.
    c->generation = (c->generation + 1) & 0x3ffffffu;
    if (c->generation == 0)
        c->generation = 1;
    instance_link_table_total--;
    // The freed place may bring the listener back into the epoll set.
    instance_link_update_listener();
}

// Takes over listen_fd, also when it returns 1; instance_link_stop then releases everything.
// Whatever was being served before is stopped first.
int instance_link_serve(int listen_fd, const char *socket_path)
{
    instance_link_stop();
    instance_link_listen_fd = listen_fd;   // from here on instance_link_stop closes it
    // Accepting loops until accept reports nothing left, which would block on a blocking listener.
    int flags = fcntl(listen_fd, F_GETFL);
    if (flags < 0 || fcntl(listen_fd, F_SETFL, flags | O_NONBLOCK) != 0)
        return 1;
    instance_link_epoll_fd = epoll_create1(EPOLL_CLOEXEC);
    if (instance_link_epoll_fd < 0)
        return 1;
    instance_link_listening = 0;
    instance_link_paused = 0;
    snprintf(instance_link_path, sizeof instance_link_path, "%s", socket_path ? socket_path : "");
    struct stat st;
    if (instance_link_path[0] && lstat(instance_link_path, &st) == 0) {
        instance_link_path_dev = st.st_dev;
        instance_link_path_ino = st.st_ino;
    } else {
        // Without a recorded identity the path is forgotten, so stopping does not remove a file it
        // cannot recognise.
        instance_link_path[0] = 0;
    }
    for (auto &c : instance_link_table)
        if (c.generation == 0)
            c.generation = 1;
    instance_link_update_listener();
    return instance_link_listening ? 0 : 1;
}

// An epoll descriptor can itself be polled and is readable when something in its set is ready, so
// the caller's loop needs to watch just this one. It is -1 while nothing is served.
int instance_link_poll_fd()
{
    return instance_link_epoll_fd;
}

static int instance_link_free_slot()
{
    for (int i = 0; i < INSTANCE_LINK_MAX_CONNECTIONS; i++)
        if (instance_link_table[i].state == LINK_FREE)
            return i;
    return -1;
}

static void instance_link_read(int slot);

static void instance_link_accept(uint32_t now_ms)
{
    while (instance_link_table_total < INSTANCE_LINK_MAX_CONNECTIONS) {
        int fd = accept4(instance_link_listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // An interrupted call, or a client that gave up while waiting, says nothing about the
            // next one in the backlog.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors: the client waits in the backlog and the listener
                // stays open; accepting resumes shortly.
                instance_link_paused = 1;
                instance_link_resume_ms = now_ms + INSTANCE_LINK_RETRY_MS;
            }
            break;
        }
        if (!instance_link_peer_is_us(fd)) {
            close(fd);
            continue;
        }
        // The loop condition guarantees a free slot, as the total counts exactly the slots in use.
        int slot = instance_link_free_slot();
        instance_link_connection *c = &instance_link_table[slot];
        epoll_event e = {};
        // EPOLLRDHUP also reports a client that shuts down its sending side; the read then sees
        // the end and closes the connection, even if its hand-over is queued or being handled.
        e.events = EPOLLIN | EPOLLRDHUP;
        e.data.u32 = (uint32_t)slot;
        if (epoll_ctl(instance_link_epoll_fd, EPOLL_CTL_ADD, fd, &e) != 0) {
            close(fd);
            break;
        }
        c->fd = fd;
        c->state = LINK_READING;
        c->since_ms = now_ms;
        c->got = 0;
        instance_link_table_total++;
        instance_link_read(slot);   // the message is often there already
    }
    // Takes the listener out of the set when the table filled up or accepting was paused above.
    instance_link_update_listener();
}

// Runs once per connection, when the last byte of the message has arrived. It leaves the slot
// either queued or closed, so instance_link_read looks at the state again before each round.
static void instance_link_message_complete(int slot)
{
    instance_link_connection *c = &instance_link_table[slot];
    uint32_t tag = 0;
    for (int i = 0; i < 4; i++)
        tag |= (uint32_t)c->message[i] << (8 * i);
    if (tag != INSTANCE_LINK_TAG) {
        instance_link_close(slot);
        return;
    }
    if (instance_link_queue_total >= INSTANCE_LINK_QUEUE_MAX) {
        // No room to wait: the start hears at once that its page was not opened.
        char failed = INSTANCE_LINK_ANSWER_FAILED;
        send(c->fd, &failed, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        instance_link_close(slot);
        return;
    }
    char receipt = INSTANCE_LINK_ANSWER_RECEIVED;
    // Sent before the message is queued, so the client sees the receipt ahead of the result. If
    // even one byte cannot be sent, the client is treated as gone and its page is not opened.
    if (send(c->fd, &receipt, 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1) {
        instance_link_close(slot);
        return;
    }
    c->state = LINK_QUEUED;
    instance_link_queue[instance_link_queue_total++] = instance_link_handle(slot);
}

// Reads what a client sent: its message, then only the end of the connection (anything
// more is discarded).
static void instance_link_read(int slot)
{
    instance_link_connection *c = &instance_link_table[slot];
    // At most 16 rounds, so a client that keeps sending cannot hold up the others; epoll reports
    // what is left at the next service call.
    for (int round = 0; round < 16 && c->state != LINK_FREE; round++) {
        unsigned char scratch[512];
        unsigned char *into = c->state == LINK_READING ? c->message + c->got : scratch;
        // The room ends exactly at the message's end, so surplus bytes cannot run past the buffer;
        // they land in scratch in a later round.
        size_t room = c->state == LINK_READING ? sizeof c->message - (size_t)c->got : sizeof scratch;
        ssize_t n = recv(c->fd, into, room, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return;
        if (n <= 0) {
            instance_link_close(slot);
            return;
        }
        if (c->state == LINK_READING) {
            c->got += (int)n;
            if (c->got == INSTANCE_LINK_MESSAGE_SIZE)
                instance_link_message_complete(slot);
        }
    }
}

static void instance_link_expire(uint32_t now_ms)
{
    for (int i = 0; i < INSTANCE_LINK_MAX_CONNECTIONS; i++) {
        instance_link_connection *c = &instance_link_table[i];
        // The limit covers the arrival of the message; queued and handled connections may take as
        // long as the handler needs. The unsigned difference gives the right age across a wrap of
        // the clock.
        if (c->state == LINK_READING && now_ms - c->since_ms >= INSTANCE_LINK_MESSAGE_MS)
            instance_link_close(i);
    }
    if (instance_link_paused && (int32_t)(now_ms - instance_link_resume_ms) >= 0) {
        instance_link_paused = 0;
        instance_link_update_listener();
    }
}

// Does the pending socket work without blocking and calls no handler; complete messages wait in
// the queue for instance_link_drain. It should run when the poll descriptor is ready or the time
// from instance_link_wait_ms is up.
void instance_link_service(uint32_t now_ms)
{
    if (instance_link_epoll_fd < 0)
        return;
    // Done before asking epoll, so slots freed and a pause ended here let waiting clients in
    // during this same call.
    instance_link_expire(now_ms);
    epoll_event events[INSTANCE_LINK_MAX_CONNECTIONS + 1];
    int n = epoll_wait(instance_link_epoll_fd, events, INSTANCE_LINK_MAX_CONNECTIONS + 1, 0);
    for (int i = 0; i < n; i++) {
        uint32_t which = events[i].data.u32;
        if (which == INSTANCE_LINK_LISTENER)
            instance_link_accept(now_ms);
        else if (which < (uint32_t)INSTANCE_LINK_MAX_CONNECTIONS)
            instance_link_read((int)which);
    }
}

// The time until instance_link_expire next has something to do, as a poll timeout: -1 for nothing,
// 0 for already due. Two clients with 300 and 120 ms left and a pause with 50 ms left give 50.
int instance_link_wait_ms(uint32_t now_ms)
{
    int wait = -1;
    for (const auto &c : instance_link_table) {
        if (c.state != LINK_READING)
            continue;
        int32_t left = (int32_t)(c.since_ms + INSTANCE_LINK_MESSAGE_MS - now_ms);
        left = left < 0 ? 0 : left;
        if (wait < 0 || left < wait)
            wait = left;
    }
    if (instance_link_paused) {
        int32_t left = (int32_t)(instance_link_resume_ms - now_ms);
        left = left < 0 ? 0 : left;
        if (wait < 0 || left < wait)
            wait = left;
    }
    return wait;
}

// Takes the oldest message whose client is still there; 1 when there was one.
static int instance_link_take(uint32_t *handle, char *text)
{
    while (instance_link_queue_total > 0) {
        uint32_t h = instance_link_queue[0];
        // Lowered first, so the new total is the number of handles to move down.
        instance_link_queue_total--;
        memmove(instance_link_queue, instance_link_queue + 1, sizeof(uint32_t) * (size_t)instance_link_queue_total);
        int slot = instance_link_slot(h, LINK_QUEUED);
        if (slot < 0)
            continue;
        instance_link_connection *c = &instance_link_table[slot];
        c->state = LINK_HANDLING;
        memcpy(text, c->message + 4, INSTANCE_LINK_FIELD_SIZE);
        // The bytes come from the client, which need not have ended them with a NUL.
        text[INSTANCE_LINK_FIELD_SIZE - 1] = 0;
        *handle = h;
        return 1;
    }
    return 0;
}

// Sends the result to the client the handle names, when it is still connected.
static void instance_link_answer(uint32_t handle, int opened)
{
    int slot = instance_link_slot(handle, LINK_HANDLING);
    if (slot < 0)
        return;
    char answer = opened ? INSTANCE_LINK_ANSWER_OPENED : INSTANCE_LINK_ANSWER_FAILED;
    send(instance_link_table[slot].fd, &answer, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    // The result is the last thing a client gets, so its slot is freed here even when the send
    // failed.
    instance_link_close(slot);
}

// The hand-over being handled, and whether its second start has had its answer already.
static uint32_t instance_link_current;
static int instance_link_current_answered;

// Hands each queued text to handler, oldest first, including those that arrive while it runs; a
// result of 0 is reported as opened.
void instance_link_drain(instance_link_handler handler)
{
    // A handler that runs an event loop may get back here. The inner call returns at once, which
    // protects the current handle, and the outer loop takes the remaining messages.
    if (instance_link_busy)
        return;
    instance_link_busy = 1;
    char text[INSTANCE_LINK_FIELD_SIZE];
    while (instance_link_take(&instance_link_current, text)) {
        instance_link_current_answered = 0;
        int result = handler(text);
        if (!instance_link_current_answered)
            instance_link_answer(instance_link_current, result == 0);
    }
    instance_link_busy = 0;
}

// Lets a handler release the waiting client before it returns; the drain then skips its own
// answer. Outside a drain, or when called a second time for one message, it does nothing.
void instance_link_answer_now(int opened)
{
    if (!instance_link_busy || instance_link_current_answered)
        return;
    instance_link_answer(instance_link_current, opened);
    instance_link_current_answered = 1;
}

int instance_link_waiting()
{
    int total = 0;
    for (int i = 0; i < instance_link_queue_total; i++)
        total += instance_link_slot(instance_link_queue[i], LINK_QUEUED) >= 0;
    return total;
}

int instance_link_connections()
{
    return instance_link_table_total;
}

// Can be called at any time, also twice or when nothing is served. Connections go first, while the
// epoll descriptor they are removed from is still open.
void instance_link_stop()
{
    for (int i = 0; i < INSTANCE_LINK_MAX_CONNECTIONS; i++)
        instance_link_close(i);
    // If a handler stops the serving, this also ends the drain that called it: the queue is empty
    // and the pending answer finds no connection.
    instance_link_queue_total = 0;
    if (instance_link_listen_fd >= 0) {
        // Removed only when it is still the socket this process bound.
        struct stat st;
        if (instance_link_path[0] && lstat(instance_link_path, &st) == 0 &&
            st.st_dev == instance_link_path_dev && st.st_ino == instance_link_path_ino)
            unlink(instance_link_path);
        close(instance_link_listen_fd);
    }
    if (instance_link_epoll_fd >= 0)
        close(instance_link_epoll_fd);
    // The value -1 is what the other functions test, so servicing and listener updates do nothing
    // until serving starts again.
    instance_link_listen_fd = instance_link_epoll_fd = -1;
    instance_link_listening = instance_link_paused = 0;
    instance_link_path[0] = 0;
}
