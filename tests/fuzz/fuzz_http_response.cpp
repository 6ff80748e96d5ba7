// libFuzzer harness for the HTTP response reader: any bytes from the server must give a
// head result of 0, 5 or 6, and a body that respects its length, the memory cap and its
// terminating zero byte, without a fault and without waiting.
#include "net/http_client.h"
#include "platform/null/sys_null.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

static void fuzz_check(bool ok, const char *what)
{
    if (ok)
        return;
    fprintf(stderr, "fuzz_http_response: %s\n", what);
    abort();
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Nothing here waits: the peer is closed before the reading starts.
    http_client_timeout_ms = 1000;
    sys_null_reset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A socket pair holds the whole answer, so it is written at once and then closed.
    if (size > 100000)
        return 0;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        abort();
    int buffer_size = 1 << 20;
    setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &buffer_size, sizeof buffer_size);
    size_t sent = 0;
    while (sent < size) {
        ssize_t n = send(pair[1], data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0)
            abort();
        sent += (size_t)n;
    }
    close(pair[1]);

    int64_t length = -7;
    int head = http_client_read_head(pair[0], &length);
    fuzz_check(head == 0 || head == 5 || head == 6, "unexpected head result");
    if (head == 0) {
        fuzz_check(length <= HTTP_CLIENT_FILE_CAP + 1, "length beyond the cap + 1");
        char *body = nullptr;
        int64_t received = -1;
        int result = http_client_receive_body(pair[0], length, &body, &received);
        fuzz_check(result == 0 || result == 8 || result == 9, "unexpected body result");
        if (result == 0) {
            fuzz_check(body != nullptr, "no body buffer");
            fuzz_check(received >= 0 && received <= (int64_t)size, "more body than input");
            fuzz_check(length <= 0 || received == length, "body does not match its length");
            fuzz_check(received <= HTTP_CLIENT_DEFAULT_CAPACITY || received == length, "body beyond its capacity");
            fuzz_check(body[received] == 0, "body without its zero byte");
        } else {
            fuzz_check(body == nullptr, "a refused body kept its buffer");
            fuzz_check(result != 8 || length > HTTP_CLIENT_MEMORY_CAP, "refused a length within the cap");
        }
        http_client_release(&body);
    } else {
        fuzz_check(length == 0, "a refused head set a length");
    }
    close(pair[0]);
    return 0;
}
