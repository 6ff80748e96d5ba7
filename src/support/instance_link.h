// The POSIX side of the single instance, shared by every platform: the user's private
// socket folder, the decision under a lock, the hand-over client, and a server whose
// connections are held by handles that a disconnect invalidates. No toolkit: a platform
// drives the server from its event loop through one pollable descriptor and one deadline.
#pragma once
#include <cstddef>
#include <cstdint>

// ---- the message ------------------------------------------------------------------------
// A hand-over is the tag (4 bytes, little-endian) and a 261-byte field holding the quoted
// command line and its NUL. The instance answers one byte at once (received) and one more
// when the page is open or has failed.
constexpr uint32_t INSTANCE_LINK_TAG = 392817;
constexpr int INSTANCE_LINK_FIELD_SIZE = 261;
constexpr int INSTANCE_LINK_MESSAGE_SIZE = 4 + INSTANCE_LINK_FIELD_SIZE;
constexpr char INSTANCE_LINK_ANSWER_RECEIVED = 'r';
constexpr char INSTANCE_LINK_ANSWER_OPENED = 'o';
constexpr char INSTANCE_LINK_ANSWER_FAILED = 'f';

constexpr int INSTANCE_LINK_MAX_CONNECTIONS = 32;
// Hand-overs that may wait while one is handled; a start beyond them is answered with
// INSTANCE_LINK_ANSWER_FAILED at once, without a receipt.
constexpr int INSTANCE_LINK_QUEUE_MAX = 16;
constexpr uint32_t INSTANCE_LINK_MESSAGE_MS = 5000;   // a client must send its message within
constexpr uint32_t INSTANCE_LINK_RECEIPT_MS = 10000;  // the instance must confirm within
constexpr uint32_t INSTANCE_LINK_RETRY_MS = 100;      // accept pause when descriptors run out

// ---- the private folder -----------------------------------------------------------------
enum {
    INSTANCE_FOLDER_OK = 0,
    INSTANCE_FOLDER_MISSING = 1,      // could not be made or looked at
    INSTANCE_FOLDER_NOT_A_FOLDER = 2, // a file, a link or anything else
    INSTANCE_FOLDER_FOREIGN = 3,      // owned by another user
    INSTANCE_FOLDER_OPEN = 4,         // mode other than 0700
    INSTANCE_FOLDER_TOO_LONG = 5,     // the socket path would not fit an address
};

// lstat-checks path: a real folder (no link), owned by this user, mode exactly 0700.
int instance_link_check_folder(const char *path);
// Finds the folder for the socket and the lock: XDG_RUNTIME_DIR when it is this user's
// private folder, else "pelmora-<uid>" under TMPDIR (or /tmp), made 0700 when missing.
// Writes the folder into out (also on failure, for the message). Returns INSTANCE_FOLDER_*.
int instance_link_private_folder(char *out, size_t cap);
const char *instance_link_folder_message(int result);

// ---- deciding and handing over ---------------------------------------------------------
enum {
    INSTANCE_LINK_FIRST = 0,       // nobody served: this process now serves the name
    INSTANCE_LINK_OPENED = 1,      // handed over, the instance opened it
    INSTANCE_LINK_NOT_OPENED = 2,  // handed over, the instance could not open it
    INSTANCE_LINK_NO_ANSWER = 3,   // no instance confirmed within the receipt time
    INSTANCE_LINK_GONE = 4,        // the instance went away before its result
    INSTANCE_LINK_TOO_LONG = 5,    // the text does not fit the field; nothing was sent
    INSTANCE_LINK_ALONE = 6,       // no private folder or a foreign listener: run unshared
};

// Under the folder's lock: hands text to a listener of this user, or, when nobody listens,
// removes what a dead instance left and serves the name (instance_link_serve). why gets a
// line for standard error when the result is INSTANCE_LINK_ALONE. Blocks until the
// instance answers; the receipt must come within INSTANCE_LINK_RECEIPT_MS.
int instance_link_hand_over_or_claim(const char *text, char *why, size_t why_cap);
// Client steps, usable on any connected stream: sends text and waits up to receipt_ms for
// the receipt, then for the result without limit. Returns INSTANCE_LINK_OPENED..TOO_LONG.
int instance_link_send(int fd, const char *text, uint32_t receipt_ms);
// 1 when the peer of a connected socket runs as this user (SO_PEERCRED).
int instance_link_peer_is_us(int fd);

// ---- serving ------------------------------------------------------------------------------
// Takes over a listening socket (made non-blocking); instance_link_stop closes it, also
// after a failure. 0 on success.
int instance_link_serve(int listen_fd, const char *socket_path);
// Readable whenever the server has something to do; -1 when not serving.
int instance_link_poll_fd();
// Accepts, reads, answers receipts, queues complete messages (at most
// INSTANCE_LINK_QUEUE_MAX; a client that goes away leaves the queue) and drops clients that
// are gone or too slow. Never blocks. now_ms: a monotonic clock (instance_link_now_ms).
void instance_link_service(uint32_t now_ms);
// Milliseconds until service must run again without a wake-up; -1 when no deadline.
int instance_link_wait_ms(uint32_t now_ms);
// Handles queued messages one at a time in arrival order with handler (0 opened, else
// failed) and sends each client its result, if it is still there. A call made while
// handler runs (a nested event loop) returns at once; the outer call takes the new ones.
typedef int (*instance_link_handler)(const char *text);
void instance_link_drain(instance_link_handler handler);
// Inside the handler: tells the second start how its hand-over went now, while the handler
// goes on (a page turn still playing); the handler's own result is then not sent again.
void instance_link_answer_now(int opened);
int instance_link_waiting();        // queued messages not yet handled
int instance_link_connections();    // connections held, at most INSTANCE_LINK_MAX_CONNECTIONS
// Closes every connection (clients see the instance go away) and the listener, and
// removes the socket when it is still the one this process made.
void instance_link_stop();
uint32_t instance_link_now_ms();
