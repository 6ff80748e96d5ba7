// The HTTP client: address parsing, the proxy rules and their environment variables, the
// sockets (getaddrinfo, IPv4 and IPv6, time-outs on every call) and the three ways of
// fetching a body (into memory, into a file, into a file in caller-sized chunks).
#include "net/http_client.h"
#include "support/paths.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/types.h>
#include <ctime>
#include <unistd.h>

// Fetches one body per connection: the address is parsed, the proxy rules pick the peer, a GET is
// sent, the head is read, and the body then goes through http_client_tcp_read into a malloc'd
// buffer or a file. The proxy globals are read on each request without a lock, so they have to be
// set before worker threads start fetching. The deadline and stop flag belong to the calling
// thread and are looked at between slices of each wait. A read that ends early does not say why,
// so the callers ask http_client_stopped afterwards.
char agent_string[128] = "Pelmora/1.4.1";
char proxy_host[256];
int proxy_port = 80;
int proxy_bypass_local = 1;
char proxy_bypass_list[HTTP_CLIENT_BYPASS_MAX][256];
int proxy_bypass_list_total;
int http_client_timeout_ms = 30000;

// One less than the size of proxy_host, so text cut to this length keeps room for its terminator.
static const int HTTP_CLIENT_PROXY_TEXT_MAX = 255;
static const int HTTP_CLIENT_BYPASS_TEXT_MAX = 25500;
// Through a proxy the whole address goes into the request, so a long address can exceed this; the
// request then ends with HTTP_CLIENT_SEND_FAILED and nothing is sent.
static const int HTTP_CLIENT_REQUEST_MAX = 2048;
static const int HTTP_CLIENT_COPY_BLOCK = 16384;

void http_client_set_agent_string(const char *text)
{
    str_copy(agent_string, text ? text : "", sizeof agent_string);
}

// ---- proxy settings -------------------------------------------------------------------

static void http_client_add_bypass(const char *entry, int length)
{
    // Neighbouring separators give empty pieces: in "a; b" the space follows the ";" directly.
    // They must not use up a slot.
    if (length <= 0)
        return;
    // The entry is a slice of a longer text without its own terminator, hence the length test. It
    // sets a switch instead of storing a pattern, so it works even when the table is full.
    if (length == 7 && strncmp(entry, "<local>", 7) == 0) {
        proxy_bypass_local = 0;
        return;
    }
    if (proxy_bypass_list_total >= HTTP_CLIENT_BYPASS_MAX)
        return;
    int n = length < 255 ? length : 255;
    memcpy(proxy_bypass_list[proxy_bypass_list_total], entry, (size_t)n);
    proxy_bypass_list[proxy_bypass_list_total][n] = 0;
    proxy_bypass_list_total++;
}

static void http_client_split_bypass(const char *text)
{
    int limit = (int)strnlen(text, HTTP_CLIENT_BYPASS_TEXT_MAX);
    int start = 0;
    // The loop runs one step past the text, where c is taken as 0, so the last entry is handed
    // over like the others. For "a;bc" the limit is 4: i = 1 gives start 0, length 1, and i = 4
    // gives start 2, length 2.
    for (int i = 0; i <= limit; i++) {
        char c = i < limit ? text[i] : 0;
        if (c == 0 || c == ' ' || c == ';' || c == ',') {
            http_client_add_bypass(text + start, i - start);
            start = i + 1;
        }
    }
}

// The proxy named by proxy_text into proxy_host (still with its port), or empty.
static void http_client_take_proxy(const char *proxy_text)
{
    // An "=" marks the list form; without one the whole text is a single proxy.
    const char *list = strchr(proxy_text, '=');
    if (!list) {
        str_copy(proxy_host, proxy_text, HTTP_CLIENT_PROXY_TEXT_MAX + 1);
        return;
    }
    // A list without an "http=" entry leaves proxy_host empty, as the caller cleared it, and
    // connections then go direct.
    const char *http = strstr(proxy_text, "http=");
    if (!http)
        return;
    http += 5;
    size_t n = strcspn(http, " ");
    if (n > (size_t)HTTP_CLIENT_PROXY_TEXT_MAX)
        n = HTTP_CLIENT_PROXY_TEXT_MAX;
    memcpy(proxy_host, http, n);
    proxy_host[n] = 0;
}

// The decimal number at the start of text like atoi, but held at 65536 once it passes
// the largest port, so no run of digits overflows; connecting refuses it.
static int http_client_port_number(const char *text)
{
    // Stops at the first character that is not a digit: "8080/x" gives 8080, "70000" gives 65536,
    // and text without leading digits gives 0. Before each multiplication value is at most 65535,
    // so it cannot overflow an int.
    int value = 0;
    for (const char *p = text; *p >= '0' && *p <= '9'; p++) {
        value = value * 10 + (*p - '0');
        if (value > 65535)
            return 65536;
    }
    return value;
}

// Cuts the port off proxy_host: "host:port", or "[v6 address]:port".
static void http_client_split_proxy_port(void)
{
    proxy_port = 80;
    char *colon;
    // The colons of an IPv6 address would be mistaken for the port's, so a bracketed host takes
    // its port only from a colon right after the "]". "[::1]:3128" has its "]" at index 4, so
    // inner is 3, the host becomes "::1" and the port 3128.
    if (proxy_host[0] == '[') {
        char *close = strchr(proxy_host, ']');
        if (!close)
            return;
        colon = close[1] == ':' ? close + 1 : nullptr;
        size_t inner = (size_t)(close - proxy_host - 1);
        int port = colon ? http_client_port_number(colon + 1) : 80;
        memmove(proxy_host, proxy_host + 1, inner);
        proxy_host[inner] = 0;
        proxy_port = port;
        return;
    }
    colon = strchr(proxy_host, ':');
    if (!colon)
        return;
    *colon = 0;
    proxy_port = http_client_port_number(colon + 1);
}

// Everything is reset first, so a second call replaces the earlier setting instead of adding to
// it. The bypass text is looked at only once a proxy was found; without one, "<local>" has no
// effect either.
void http_client_apply_proxy_setting(const char *proxy_text, const char *bypass_text)
{
    proxy_host[0] = 0;
    proxy_port = 80;
    proxy_bypass_list_total = 0;
    proxy_bypass_local = 1;
    if (!proxy_text || !*proxy_text)
        return;
    http_client_take_proxy(proxy_text);
    if (!proxy_host[0])
        return;
    if (bypass_text)
        http_client_split_bypass(bypass_text);
    http_client_split_proxy_port();
}

// A variable that is set but empty counts as unset, so the upper-case name is tried next. The
// result points into the environment and is not to be freed or written to.
static const char *http_client_env(const char *lower, const char *upper)
{
    const char *value = getenv(lower);
    if (!value || !*value)
        value = getenv(upper);
    return value && *value ? value : nullptr;
}

// "http://user:pw@host:port/path" -> "host:port" into out; 1 when the address names
// another scheme (this client speaks to proxies in plain HTTP only).
static int http_client_proxy_from_env(const char *value, char *out, int cap)
{
    while (*value == ' ' || *value == '\t')
        value++;
    if (strncasecmp(value, "http://", 7) == 0)
        value += 7;
    else if (strstr(value, "://"))
        return 1;
    // The "@" is searched only inside the authority, so one in the path is ignored, and the last
    // one counts because a password may hold another. "u:p@x@host:81/a" gives "host:81".
    size_t authority = strcspn(value, "/?#");
    const char *at = nullptr;
    for (size_t i = 0; i < authority; i++)
        if (value[i] == '@')
            at = value + i;
    const char *start = at ? at + 1 : value;
    size_t n = authority - (size_t)(start - value);
    while (n > 0 && (start[n - 1] == ' ' || start[n - 1] == '\t' || start[n - 1] == '\n' || start[n - 1] == '\r'))
        n--;
    if (n >= (size_t)cap)
        n = (size_t)cap - 1;
    memcpy(out, start, n);
    out[n] = 0;
    return 0;
}

// no_proxy entries to the bypass text: "," separated, a leading "." dropped (".example.com"
// means the domain and the names below it, which the substring rule covers as
// "example.com").
static void http_client_bypass_from_env(const char *value, char *out, int cap)
{
    int length = 0;
    const char *p = value;
    while (*p) {
        size_t n = strcspn(p, ", \t");
        const char *entry = p;
        if (n > 1 && entry[0] == '.')
            entry++, n--;
        // The 2 leaves room for the comma and the final zero. An entry that does not fit is left
        // out whole, since a shortened one would be a substring of more host names; later, shorter
        // entries can still go in.
        if (n > 0 && length + (int)n + 2 < cap) {
            memcpy(out + length, entry, n);
            length += (int)n;
            out[length++] = ',';
        }
        // When the dot was dropped, entry moved forward and n shrank by the same one, so this is
        // still the end of the original entry.
        p = entry + n;
        while (*p == ',' || *p == ' ' || *p == '\t')
            p++;
    }
    out[length] = 0;
}

int http_client_init_proxy_settings()
{
    // Puts the globals in the state for no proxy, which the early returns below then leave in
    // place.
    http_client_apply_proxy_setting(nullptr, nullptr);
    const char *proxy = http_client_env("http_proxy", "HTTP_PROXY");
    if (!proxy)
        return 0;
    char proxy_text[HTTP_CLIENT_PROXY_TEXT_MAX + 1];
    // A text holding "=" would be read as a list by http_client_take_proxy, so it is refused here.
    if (http_client_proxy_from_env(proxy, proxy_text, sizeof proxy_text) != 0 || strchr(proxy_text, '='))
        return 0;
    // Static storage keeps these 25501 bytes off the stack, but two threads must not run this
    // function at once.
    static char bypass_text[HTTP_CLIENT_BYPASS_TEXT_MAX + 1];
    bypass_text[0] = 0;
    const char *no_proxy = http_client_env("no_proxy", "NO_PROXY");
    if (no_proxy)
        http_client_bypass_from_env(no_proxy, bypass_text, sizeof bypass_text);
    // The loop below has to follow this call, which sets proxy_bypass_local back to 1 and fills
    // the list the loop reads.
    http_client_apply_proxy_setting(proxy_text, bypass_text);
    // The environment has no spelling for "local names": an entry naming the local host
    // is taken to mean them too.
    for (int i = 0; i < proxy_bypass_list_total; i++)
        if (strcasecmp(proxy_bypass_list[i], "localhost") == 0 || strcmp(proxy_bypass_list[i], "127.0.0.1") == 0)
            proxy_bypass_local = 0;
    return 0;
}

// Host names are compared without regard to case, as DNS does.
static int http_client_pattern_matches(const char *host, const char *pattern)
{
    size_t n = strlen(pattern);
    if (n == 0)
        return 0;
    // A star has a meaning only as the first or last character; one in the middle is compared
    // literally.
    int star_start = pattern[0] == '*';
    int star_end = pattern[n - 1] == '*';
    char inner[256];
    if (star_start && star_end) {
        // A lone "*" is both first and last character, so n is 1 and n - 2 would wrap around. It
        // leaves inner empty, which is found in every host.
        size_t k = n >= 2 ? n - 2 : 0;
        memcpy(inner, pattern + (n >= 2 ? 1 : 0), k);
        inner[k] = 0;
        return strcasestr(host, inner) != nullptr;
    }
    if (star_start)
        return strcasestr(host, pattern + 1) != nullptr;
    // The star itself is left out of the comparison: "192.168.*" has n = 9 and compares the first
    // 8 characters.
    if (star_end)
        return strncasecmp(host, pattern, n - 1) == 0;
    return strcasestr(host, pattern) != nullptr;
}

// Callers negate the result, since 1 stands for a direct connection. The dotless rule comes first,
// then a missing proxy, then the patterns; a host that matches none of these goes through the
// proxy.
int http_client_use_proxy(const char *host)
{
    if (proxy_bypass_local == 0 && !strchr(host, '.'))
        return 1;
    if (!proxy_host[0])
        return 1;
    if (proxy_bypass_list_total == 0)
        return 0;
    for (int i = 0; i < proxy_bypass_list_total; i++)
        if (http_client_pattern_matches(host, proxy_bypass_list[i]))
            return 1;
    return 0;
}

// ---- addresses ------------------------------------------------------------------------

// Copies the characters of text up to any of stops (or its end) into out, at most limit of
// them; returns how many characters of text were looked at (including those cut off).
static size_t http_client_copy_until(const char *text, const char *stops, char *out, size_t limit)
{
    size_t n = strcspn(text, stops);
    // Callers move on by n, not by kept: a host of 300 characters is cut to 255, yet the port
    // behind it is still found.
    size_t kept = n < limit ? n : limit;
    memcpy(out, text, kept);
    out[kept] = 0;
    return n;
}

int http_client_parse_url(const char *address, char *host, char *path, int *port)
{
    // The outputs get their defaults before the checks, so a refused address still leaves an empty
    // host, "/" and 80 rather than unset memory.
    host[0] = 0;
    str_copy(path, "/", HTTP_CLIENT_PATH_SIZE);
    *port = 80;
    if (strncmp(address, "http://", 7) != 0 && strncmp(address, "HTTP://", 7) != 0)
        return HTTP_CLIENT_BAD_ADDRESS;
    // Spaces and control characters would change the request's lines.
    for (const char *c = address; *c; c++)
        if ((unsigned char)*c <= ' ' || *c == 0x7f)
            return HTTP_CLIENT_BAD_ADDRESS;
    const char *p = address + 7;
    if (*p == '[' && strchr(p, ']')) {
        // Steps over both brackets: with "[::1]:8080/x" the copy returns 3, and p moves by 1 + 3 +
        // 1 = 5 to the colon.
        p += 1 + http_client_copy_until(p + 1, "]", host, HTTP_CLIENT_HOST_SIZE - 1) + 1;
    } else {
        // A query or fragment straight after the host ends it too.
        p += http_client_copy_until(p, ":/\\?#", host, HTTP_CLIENT_HOST_SIZE - 1);
    }
    if (*p == ':') {
        p++;
        size_t n = strcspn(p, "/\\?#");
        int value = http_client_port_number(p);
        // A missing number or 0 keeps 80. A number above 65535 arrives as 65536 and is passed on,
        // for http_client_connect to turn down.
        if (value != 0)
            *port = value;
        p += n;
    }
    // A remainder of one character can only be a bare delimiter, for which the default "/" stands.
    // For "?q=1" the copy takes nothing, and the empty path is set to "/" again.
    if (strlen(p) >= 2) {
        http_client_copy_until(p, "?#", path, HTTP_CLIENT_PATH_SIZE - 1);
        if (!path[0])
            str_copy(path, "/", HTTP_CLIENT_PATH_SIZE);
    }
    return HTTP_CLIENT_OK;
}

// ---- sockets --------------------------------------------------------------------------

// ---- limits ---------------------------------------------------------------------------

static thread_local http_client_limits http_client_thread_limits = {0, nullptr};

// The structure is copied but its stop pointer is not followed, so the flag has to live until the
// limits are cleared or replaced on this thread.
void http_client_set_limits(const http_client_limits *limits)
{
    http_client_thread_limits = limits ? *limits : http_client_limits{0, nullptr};
}

// The value wraps to 0 after about 49.7 days, so compare two times by their difference and never
// directly.
uint32_t http_client_now_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint32_t)((uint64_t)t.tv_sec * 1000u + (uint64_t)t.tv_nsec / 1000000u);
}

int http_client_stopped()
{
    const http_client_limits &l = http_client_thread_limits;
    if (l.stop && l.stop->load(std::memory_order_acquire))
        return 1;
    // The signed difference holds across the wrap: with now 4294967290 and deadline 5 it is -11,
    // so the deadline is still ahead. This needs deadlines less than 2^31 ms away, about 24 days.
    // A computed deadline that happens to be 0 would mean none.
    return l.deadline_ms != 0 && (int32_t)(http_client_now_ms() - l.deadline_ms) >= 0;
}

// Waits until the socket is readable, at most http_client_timeout_ms, looking at the
// thread's limits between slices. 1 readable (or failed: the read says how), 0 timed out,
// -1 stopped.
static int http_client_wait_readable(int socket)
{
    uint32_t start = http_client_now_ms();
    for (;;) {
        if (http_client_stopped())
            return -1;
        // Worked out anew from the start time on each round, so signals and short slices do not
        // lengthen the total wait.
        int32_t left = http_client_timeout_ms - (int32_t)(http_client_now_ms() - start);
        if (left <= 0)
            return 0;
        pollfd p = {socket, POLLIN, 0};
        int n = poll(&p, 1, left < HTTP_CLIENT_SLICE_MS ? left : HTTP_CLIENT_SLICE_MS);
        if (n > 0)
            return 1;
        // An interrupted poll goes round again, as does a slice that ran out. Another failure is
        // reported as readable, so that the following recv returns the error.
        if (n < 0 && errno != EINTR)
            return 1;
    }
}

static void http_client_set_timeouts(int socket)
{
    struct timeval tv;
    // The time is split because tv_usec must stay below one million: 1500 ms becomes 1 s and
    // 500000 us. Both parts 0 would mean no time-out at all to the socket.
    tv.tv_sec = http_client_timeout_ms / 1000;
    tv.tv_usec = (http_client_timeout_ms % 1000) * 1000;
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

int http_client_connect(int *socket_out, const char *host, int port)
{
    *socket_out = -1;
    const char *name = host;
    // The proxy replaces both name and port; the target then appears only in the request text.
    if (!http_client_use_proxy(host)) {
        name = proxy_host;
        port = proxy_port;
    }
    if (!name[0])
        return HTTP_CLIENT_NO_HOST;
    struct addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_UNSPEC;
    // Without a socket type, getaddrinfo would list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    struct addrinfo *found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found)
        return HTTP_CLIENT_NO_HOST;
    int result = HTTP_CLIENT_NO_CONNECTION;
    // Port 0 or 65536 tries no address and ends as HTTP_CLIENT_NO_CONNECTION. Without the test,
    // the cast to 16 bits would turn 65536 into 0.
    for (struct addrinfo *a = found; a && port > 0 && port <= 65535; a = a->ai_next) {
        if (a->ai_family == AF_INET)
            ((struct sockaddr_in *)a->ai_addr)->sin_port = htons((uint16_t)port);
        else if (a->ai_family == AF_INET6)
            ((struct sockaddr_in6 *)a->ai_addr)->sin6_port = htons((uint16_t)port);
        else
            continue;
        int s = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0)
            continue;
        // The send time-out bounds connect as well.
        http_client_set_timeouts(s);
        if (connect(s, a->ai_addr, a->ai_addrlen) == 0) {
            *socket_out = s;
            result = HTTP_CLIENT_OK;
            break;
        }
        close(s);
    }
    freeaddrinfo(found);
    return result;
}

int http_client_tcp_write(int socket, const char *bytes, int length)
{
    http_client_set_timeouts(socket);
    int sent = 0;
    while (sent < length) {
        // MSG_NOSIGNAL turns a connection closed by the peer into an error return; otherwise
        // SIGPIPE would by default end the process. A send may take only part of the bytes, hence
        // the loop.
        ssize_t n = send(socket, bytes + sent, (size_t)(length - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        sent += (int)n;
    }
    return sent;
}

int http_client_tcp_read(int socket, char *buffer, int length)
{
    http_client_set_timeouts(socket);
    for (;;) {
        int ready = http_client_wait_readable(socket);
        if (ready < 0)
            return -1;
        if (ready == 0)
            return 0;   // the time-out ends the data
        // A socket can be reported readable and still have nothing to give. MSG_DONTWAIT makes
        // recv return then, so the wait goes back to the sliced loop, where a stop is noticed,
        // instead of blocking here.
        ssize_t n = recv(socket, buffer, (size_t)length, MSG_DONTWAIT);
        if (n >= 0)
            return (int)n;
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
            continue;
        return -1;
    }
}

int http_client_tcp_read_line(int socket, char *buffer, int size)
{
    int n = 0;
    while (n < size) {
        // One byte at a time, because there is no buffer to hand on: bytes read past the header's
        // end would be lost to the body.
        if (http_client_tcp_read(socket, buffer + n, 1) != 1)
            break;
        n++;
        // The two cleared bytes stay counted in n, so an empty line returns 2 and is told apart
        // from the 0 of a closed connection. A line feed alone does not end a line.
        if (n >= 2 && buffer[n - 2] == '\r' && buffer[n - 1] == '\n') {
            buffer[n - 2] = 0;
            buffer[n - 1] = 0;
            break;
        }
    }
    buffer[n] = 0;
    return n;
}

// ---- request and response head --------------------------------------------------------

int http_client_format_request(const char *address, const char *host, const char *path, int via_proxy,
                               char *out, int cap)
{
    // A literal IPv6 host keeps its brackets in the Host line.
    int v6 = strchr(host, ':') != nullptr;
    // With "Connection: close" the server ends a body without Content-Length by closing, which the
    // body readers rely on. A proxy gets the whole address because the path alone would not tell
    // it where to go.
    int n = snprintf(out, (size_t)cap,
                     "GET %s HTTP/1.1\r\n"
                     "Host: %s%s%s\r\n"
                     "Connection: close\r\n"
                     "User-Agent: %s\r\n"
                     "Accept: html/text\r\n"
                     "Cache-Control: no\r\n"
                     "Referer: -\r\n"
                     "\r\n",
                     via_proxy ? address : path, v6 ? "[" : "", host, v6 ? "]" : "", agent_string);
    // snprintf returns the length the full text needs, so a result of cap or more means it was
    // cut.
    return (n < 0 || n >= cap) ? -1 : n;
}

int http_client_check_status(const char *status)
{
    if (strncmp(status, "HTTP/", 5) != 0)
        return HTTP_CLIENT_NO_STATUS;
    return strstr(status, " 200 ") ? HTTP_CLIENT_OK : HTTP_CLIENT_NOT_200;
}

int http_client_header_length(const char *line, int64_t *value)
{
    const char *p = strstr(line, "Content-Length: ");
    if (!p)
        return 0;
    p += 16;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        p++;
    int negative = *p == '-';
    if (*p == '-' || *p == '+')
        p++;
    int64_t v = 0;
    while (*p >= '0' && *p <= '9') {
        // Digits beyond the cap are skipped without being added. Before each step v is at most
        // 2^30, so the product stays far inside 64 bits.
        if (v <= HTTP_CLIENT_FILE_CAP)
            v = v * 10 + (*p - '0');
        p++;
    }
    // One above the file cap is also above the memory cap, so both kinds of download refuse it. A
    // negative value passes through, and the body readers treat it like a missing length.
    if (v > HTTP_CLIENT_FILE_CAP)
        v = HTTP_CLIENT_FILE_CAP + 1;
    *value = negative ? -v : v;
    return 1;
}

// 1 when the n bytes read_line consumed ended with the line end it cleared.
static int http_client_line_ended(const char *line, int n)
{
    return n >= 2 && line[n - 1] == 0 && line[n - 2] == 0;
}

int http_client_read_head(int socket, int64_t *length)
{
    char line[HTTP_CLIENT_LINE_MAX + 1];
    *length = 0;
    int n = http_client_tcp_read_line(socket, line, HTTP_CLIENT_STATUS_MAX);
    if (n == 0)
        return HTTP_CLIENT_NO_STATUS;
    int status = http_client_check_status(line);
    if (status != HTTP_CLIENT_OK)
        return status;
    int total = n;
    // 1 while the last piece filled its buffer without reaching a line end, so that the
    // line end which follows is not taken for the empty line.
    int continued = !http_client_line_ended(line, n) && n == HTTP_CLIENT_STATUS_MAX;
    for (;;) {
        n = http_client_tcp_read_line(socket, line, HTTP_CLIENT_LINE_MAX);
        if (n == 0)
            return HTTP_CLIENT_OK;   // closed or timed out: no body
        total += n;
        if (total > HTTP_CLIENT_HEADER_MAX)
            return HTTP_CLIENT_NO_STATUS;
        int ended = http_client_line_ended(line, n);
        if (!continued && ended && n == 2)
            return HTTP_CLIENT_OK;
        // Only a line's first HTTP_CLIENT_LINE_MAX bytes are looked at: a piece that
        // continues a longer line is skipped, whatever it holds.
        int64_t value;
        // Each match overwrites the one before, so the last Content-Length counts.
        if (!continued && http_client_header_length(line, &value))
            *length = value;
        // A header of exactly 1024 bytes fills the buffer, and its line end arrives as a separate
        // piece with n = 2. Without this flag that piece would end the head early and leave the
        // remaining headers in the body.
        continued = !ended && n == HTTP_CLIENT_LINE_MAX;
    }
}

// Parses, connects, sends the request and reads the head. 0 with *socket_out open and
// *length set; any other result closes the socket.
static int http_client_request(const char *address, int *socket_out, int64_t *length)
{
    char host[HTTP_CLIENT_HOST_SIZE];
    char path[HTTP_CLIENT_PATH_SIZE];
    int port;
    *socket_out = -1;
    *length = 0;
    int result = http_client_parse_url(address, host, path, &port);
    if (result != 0)
        return result;
    // http_client_connect asks the same question again. Both answers must agree, or the request
    // line would have the wrong form for the peer, so the proxy globals must not change in
    // between.
    int via_proxy = !http_client_use_proxy(host);
    if (http_client_stopped())
        return HTTP_CLIENT_STOPPED;
    int s;
    result = http_client_connect(&s, host, port);
    if (result != 0)
        return result;
    char request[HTTP_CLIENT_REQUEST_MAX];
    int n = http_client_format_request(address, host, path, via_proxy, request, sizeof request);
    if (n < 0 || http_client_tcp_write(s, request, n) != n) {
        close(s);
        return HTTP_CLIENT_SEND_FAILED;
    }
    result = http_client_read_head(s, length);
    if (result == 0 && http_client_stopped())
        result = HTTP_CLIENT_STOPPED;   // a head cut off by the limits is no head
    if (result != 0) {
        close(s);
        return result;
    }
    *socket_out = s;
    return HTTP_CLIENT_OK;
}

// ---- bodies ---------------------------------------------------------------------------

int http_client_receive_body(int socket, int64_t length, char **buffer, int64_t *received)
{
    *buffer = nullptr;
    *received = 0;
    if (length > HTTP_CLIENT_MEMORY_CAP)
        return HTTP_CLIENT_TOO_LARGE;
    // A length of 0 or less counts as unknown: up to 1 MB is read until the connection closes or a
    // read times out.
    int64_t capacity = length > 0 ? length : HTTP_CLIENT_DEFAULT_CAPACITY;
    char *body = (char *)malloc((size_t)capacity + 1);
    if (!body)
        return HTTP_CLIENT_TOO_LARGE;
    int64_t got = 0;
    while (got < capacity) {
        int64_t want = capacity - got;
        int n = http_client_tcp_read(socket, body + got, want < HTTP_CLIENT_COPY_BLOCK ? (int)want : HTTP_CLIENT_COPY_BLOCK);
        if (n <= 0)
            break;
        got += n;
    }
    body[got] = 0;
    // The limits matter only when the body fell short of capacity; a body that arrived in full is
    // kept even if the deadline passed meanwhile.
    int stopped = got < capacity && http_client_stopped();
    if (stopped || (length > 0 && got < length)) {
        free(body);
        return stopped ? HTTP_CLIENT_STOPPED : HTTP_CLIENT_SHORT_BODY;
    }
    *buffer = body;
    *received = got;
    return HTTP_CLIENT_OK;
}

int http_client_download(const char *address, char **buffer, int64_t *length_out)
{
    *buffer = nullptr;
    int64_t got = 0;
    int s;
    int64_t length;
    int result = http_client_request(address, &s, &length);
    if (result == 0) {
        result = http_client_receive_body(s, length, buffer, &got);
        close(s);
    }
    // On failure this writes 0, since got is set only together with a kept buffer.
    if (length_out)
        *length_out = got;
    return result;
}

void http_client_release(char **buffer)
{
    if (!buffer)
        return;
    free(*buffer);
    *buffer = nullptr;
}

int http_client_create_file(const char *path)
{
    struct stat st;
    // lstat looks at a link itself, so the link is removed and its target stays. A directory is
    // left alone, and the open below then fails because the name exists.
    if (lstat(path, &st) == 0 && !S_ISDIR(st.st_mode))
        unlink(path);
    return open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

static int http_client_write_all(int fd, const char *data, int length)
{
    int done = 0;
    while (done < length) {
        ssize_t n = write(fd, data + done, (size_t)(length - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 1;
        done += (int)n;
    }
    return 0;
}

// Copies at most count bytes from the socket into the file; *write_failed says whether a
// write stopped the copy. Returns the bytes copied.
static int64_t http_client_copy(int64_t count, int socket, int file_fd, int *write_failed)
{
    char block[HTTP_CLIENT_COPY_BLOCK];
    int64_t copied = 0;
    *write_failed = 0;
    while (copied < count) {
        int64_t want = count - copied;
        int n = http_client_tcp_read(socket, block, want < (int64_t)sizeof block ? (int)want : (int)sizeof block);
        if (n <= 0)
            break;
        if (http_client_write_all(file_fd, block, n) != 0) {
            *write_failed = 1;
            // The failed block is not counted, although part of it may already be in the file. The
            // flag is needed because a low count alone looks like the end of the data.
            break;
        }
        copied += n;
    }
    return copied;
}

int64_t http_client_download_to_disk_chunked_get(int64_t count, int socket, int file_fd)
{
    int write_failed;
    // The flag is dropped here, so the caller sees a failed write only as a count below the one
    // asked for.
    return http_client_copy(count, socket, file_fd, &write_failed);
}

int http_client_download_to_disk_chunked_open(const char *address, int *socket_out, int file_fd, int64_t *length)
{
    (void)file_fd;
    int result = http_client_request(address, socket_out, length);
    if (result != 0)
        return result;
    // The socket is open after a successful request, so this refusal has to close it to keep the
    // rule that a failure leaves none open.
    if (*length > HTTP_CLIENT_FILE_CAP) {
        close(*socket_out);
        *socket_out = -1;
        *length = 0;
        return HTTP_CLIENT_TOO_LARGE;
    }
    if (*length < 0)
        *length = 0;
    return HTTP_CLIENT_OK;
}

int http_client_download_to_disk(const char *address, const char *path)
{
    int s;
    int64_t length;
    int result = http_client_request(address, &s, &length);
    if (result != 0)
        return result;
    // Checked before the file is created, so a refused body, like a failed request, leaves an
    // existing file at path untouched.
    if (length > HTTP_CLIENT_FILE_CAP) {
        close(s);
        return HTTP_CLIENT_TOO_LARGE;
    }
    int fd = http_client_create_file(path);
    if (fd < 0) {
        close(s);
        return HTTP_CLIENT_NO_FILE;
    }
    int64_t want = length > 0 ? length : HTTP_CLIENT_FILE_CAP;
    int write_failed;
    int64_t copied = http_client_copy(want, s, fd, &write_failed);
    // One byte more than the cap, when no length was given, means the body is larger.
    char extra;
    int larger = length <= 0 && copied == want && http_client_tcp_read(s, &extra, 1) == 1;
    close(s);
    // Some file systems report a write error only on close, so its result is judged as well.
    int closed = close(fd);
    // The order picks the cause over its effect: a failed write or a stop also leaves too few
    // bytes. With length 1000, 400 copied and the deadline passed, the result is
    // HTTP_CLIENT_STOPPED, not HTTP_CLIENT_SHORT_BODY.
    if (write_failed)
        result = HTTP_CLIENT_NO_FILE;
    else if (copied < want && http_client_stopped())
        result = HTTP_CLIENT_STOPPED;
    else if (larger)
        result = HTTP_CLIENT_TOO_LARGE;
    else if (length > 0 && copied < length)
        result = HTTP_CLIENT_SHORT_BODY;
    else if (closed != 0)
        result = HTTP_CLIENT_NO_FILE;
    if (result != 0)
        unlink(path);
    return result;
}
