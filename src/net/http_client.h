// A minimal HTTP/1.1 client on POSIX sockets: one GET per connection, plain "http://"
// only, no redirects, no chunked transfer coding. It owns the User-Agent text and the
// proxy settings taken from http_proxy and no_proxy. Every call blocks; callers run it on
// worker threads. Memory and files are bounded whatever the server sends.
#pragma once
#include <atomic>
#include <cstdint>

// Result codes of the request functions.
enum http_client_result {
    HTTP_CLIENT_OK = 0,
    HTTP_CLIENT_NO_HOST = 2,        // the host (or proxy) name did not resolve
    HTTP_CLIENT_NO_CONNECTION = 3,  // the connection failed
    HTTP_CLIENT_SEND_FAILED = 4,    // sending the request failed
    HTTP_CLIENT_NO_STATUS = 5,      // no status line ("HTTP/..."), or a header without end
    HTTP_CLIENT_NOT_200 = 6,        // the status line does not contain " 200 "
    HTTP_CLIENT_TOO_LARGE = 8,      // the body does not fit the memory or file cap
    HTTP_CLIENT_SHORT_BODY = 9,     // the body is shorter than its Content-Length
    HTTP_CLIENT_NO_FILE = 10,       // creating or writing the target file failed
    HTTP_CLIENT_BAD_ADDRESS = 11,   // the address does not begin with "http://" or "HTTP://"
    HTTP_CLIENT_STOPPED = 12,       // the calling thread's deadline passed or it was told to stop
};

constexpr int HTTP_CLIENT_HOST_SIZE = 256;   // host names of at most 255 characters
constexpr int HTTP_CLIENT_PATH_SIZE = 256;   // paths of at most 255 characters
constexpr int HTTP_CLIENT_BYPASS_MAX = 100;
constexpr int HTTP_CLIENT_STATUS_MAX = 99;   // bytes of the status line that are read
constexpr int HTTP_CLIENT_LINE_MAX = 1024;   // bytes of one header line that are looked at
constexpr int HTTP_CLIENT_HEADER_MAX = 65536;   // a longer header counts as no response
// A body without Content-Length is read into memory up to this size (and cut there).
constexpr int64_t HTTP_CLIENT_DEFAULT_CAPACITY = 1048576;
// A body fetched into memory is refused (8) when its Content-Length exceeds this.
constexpr int64_t HTTP_CLIENT_MEMORY_CAP = (int64_t)16 << 20;
// A body fetched to a file is refused (8) when its Content-Length exceeds this, and a body
// without a length stops with 8 when it reaches it.
constexpr int64_t HTTP_CLIENT_FILE_CAP = (int64_t)1 << 30;

// Set on the main thread at start-up, read by the worker threads afterwards.
extern char agent_string[128];             // the User-Agent value, "Pelmora/1.4.1"
extern char proxy_host[256];               // empty = no proxy
extern int proxy_port;                     // 80 when the setting names none
extern int proxy_bypass_local;             // 0 = names without a dot go direct; 1 (default) not
extern char proxy_bypass_list[HTTP_CLIENT_BYPASS_MAX][256];
extern int proxy_bypass_list_total;
// Send and receive time-out of every socket, in milliseconds; a receive time-out counts
// as the end of the data. 30000; tests lower it.
extern int http_client_timeout_ms;

// What bounds every request of one thread beyond the per-call time-out: an overall
// deadline on http_client_now_ms's clock (0: none) and a flag another thread sets to stop
// (null: none). Waits are made in slices of at most HTTP_CLIENT_SLICE_MS, so a stop takes
// effect within one; a stopped read reports an error (-1).
struct http_client_limits {
    uint32_t deadline_ms;
    const std::atomic<int> *stop;
};
constexpr int HTTP_CLIENT_SLICE_MS = 100;
// Sets the calling thread's limits (copied); null clears them.
void http_client_set_limits(const http_client_limits *limits);
// 1 when the calling thread's deadline has passed or its stop flag is set.
int http_client_stopped();
// A monotonic millisecond clock.
uint32_t http_client_now_ms();

// Copies at most 127 characters of text into agent_string.
void http_client_set_agent_string(const char *text);

// Reads http_proxy (else HTTP_PROXY) and no_proxy (else NO_PROXY) once at start-up and
// maps them onto the proxy globals: the proxy address loses its "http://" scheme, any
// "user:password@" and any path; the no_proxy entries become bypass patterns, and an
// entry "localhost" or "127.0.0.1" also sends names without a dot direct. An address
// with another scheme (an "https://" proxy) is not used. Returns 0 (the environment
// cannot fail to be read).
int http_client_init_proxy_settings();

// The proxy rules on a proxy text and a bypass text: resets the globals, then takes the
// proxy from proxy_text ("host[:port]", or a list "http=host:port ftp=..." from which the
// "http=" entry is taken), splits bypass_text at spaces, ";" and "," into patterns ("<local>"
// sends names without a dot direct) and cuts the port off the host ("[v6]:port" keeps the
// address inside the brackets). Either text may be null.
void http_client_apply_proxy_setting(const char *proxy_text, const char *bypass_text);

// 1 when a connection to host goes direct, 0 when it goes through the proxy.
int http_client_use_proxy(const char *host);

// Splits address into host (at most 255 characters; an IPv6 literal in brackets is given
// without them), port (80 unless a non-zero number follows ":") and path (at most 255
// characters, query and fragment dropped, "/" when there is none). 0, or 11 when the
// address does not begin with "http://" or "HTTP://".
int http_client_parse_url(const char *address, char *host, char *path, int *port);

// Resolves host (or the proxy, as http_client_use_proxy says) with getaddrinfo, IPv4 and
// IPv6, and connects to the first address that answers. 0 with *socket_out set, 2 the
// name did not resolve, 3 no address could be connected to.
int http_client_connect(int *socket_out, const char *host, int port);

// Both set the socket's send and receive time-outs first. Write: every byte sent, or -1.
// Read: bytes received (at most length), 0 at the end of the data or on a time-out, -1
// on another error or when the thread's limits stop it.
int http_client_tcp_write(int socket, const char *bytes, int length);
int http_client_tcp_read(int socket, char *buffer, int length);
// Reads single bytes until carriage return and line feed (both become zero bytes), until
// size bytes were read, or until a read does not deliver one byte; buffer holds size + 1
// bytes and always ends in a zero byte. Returns the bytes consumed.
int http_client_tcp_read_line(int socket, char *buffer, int size);

// The request text for address as it is sent (direct: the path; through the proxy: the
// whole address). Returns its length, or -1 when it does not fit in cap.
int http_client_format_request(const char *address, const char *host, const char *path, int via_proxy,
                               char *out, int cap);

// The response head as it is judged: status is the first line (without its line end),
// 0 when it is a status line holding " 200 ", 5 when it is no status line, 6 otherwise.
int http_client_check_status(const char *status);
// 1 with *value set when the header line holds "Content-Length: " (its decimal value as
// atoi reads it, but values beyond the file cap come back as the cap + 1, so they are
// refused, never held); 0 when the line holds none.
int http_client_header_length(const char *line, int64_t *value);

// Creates path for the body of a download: an old file or link of that name is removed
// first, then the file is made anew with O_EXCL | O_NOFOLLOW and mode 0600, so nobody else
// can have it open or write it. Returns the descriptor, or -1.
int http_client_create_file(const char *path);

// Reads the status line (at most 99 bytes) and the header lines up to the empty one
// (at most 64 KB in all). 0 with *length = the last Content-Length (0 when none), 5 or 6.
int http_client_read_head(int socket, int64_t *length);
// Reads the body that follows a head into a new buffer of length + 1 bytes (or 1 MB + 1
// without a length, cut there), ended by a zero byte. 0 with *buffer and *received set,
// 8 when length exceeds the memory cap or memory runs out, 9 when fewer than a positive
// length arrived (nothing is kept then).
int http_client_receive_body(int socket, int64_t length, char **buffer, int64_t *received);

// Fetches address into memory. On 0, *buffer holds the body followed by one zero byte and
// *length its size; give it back with http_client_release.
int http_client_download(const char *address, char **buffer, int64_t *length = nullptr);
void http_client_release(char **buffer);

// Fetches address into the file path (created 0600, replacing a regular file there). A
// failure after the file was created removes it again, so no partial file is left.
int http_client_download_to_disk(const char *address, const char *path);

// Sends the request and reads the header, leaving the body on the socket for
// http_client_download_to_disk_chunked_get; *length = Content-Length or 0. On a failure
// the socket is closed (and *socket_out is -1). The caller closes the socket after the
// last chunk; file_fd is the caller's open file, not used until the chunks come.
int http_client_download_to_disk_chunked_open(const char *address, int *socket_out, int file_fd,
                                              int64_t *length);
// Copies at most count bytes from the socket into file_fd; fewer only at the end of the
// data, on an error (a failed write stops the copy too) or when the thread's limits stop
// it. Returns the bytes copied.
int64_t http_client_download_to_disk_chunked_get(int64_t count, int socket, int file_fd);
