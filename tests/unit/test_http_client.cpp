// Tests of the HTTP client: address parsing, the proxy and bypass rules and their
// environment variables, line reading, and whole requests against a server on the
// loopback that sends good, redirected, cut, silent, broken and oversized answers.
#include <gtest/gtest.h>

#include "net/http_client.h"
#include "test_files.h"
#include "test_http_server.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// ---- addresses ------------------------------------------------------------------------

TEST(HttpClientAddress, ParsesHostPortAndPath)
{
    std::string long_host(300, 'h');
    std::string long_path = "/" + std::string(300, 'p');
    struct {
        std::string address;
        int result;
        std::string host, path;
        int port;
    } cases[] = {
        {"http://host:8080/a/b?x=1", 0, "host", "/a/b", 8080},
        {"http://host", 0, "host", "/", 80},
        {"http://host/", 0, "host", "/", 80},
        {"HTTP://Host/x#frag", 0, "Host", "/x", 80},
        {"http://host/a?", 0, "host", "/a", 80},
        {"http://host?q=1", 0, "host", "/", 80},
        {"http://host:82?q=1", 0, "host", "/", 82},
        {"http://host:0/p", 0, "host", "/p", 80},
        {"http://host:/p", 0, "host", "/p", 80},
        {"http://host:81", 0, "host", "/", 81},
        {"http://host:99999999999999999999/", 0, "host", "/", 65536},
        {"http://a\\b", 0, "a", "\\b", 80},
        {"http://[::1]:8081/v", 0, "::1", "/v", 8081},
        {"http://" + long_host + "/x", 0, std::string(255, 'h'), "/x", 80},
        {"http://host" + long_path, 0, "host", long_path.substr(0, 255), 80},
        {"https://host/", 11, "", "/", 80},
        {"Http://host/", 11, "", "/", 80},
        {"ftp://host/", 11, "", "/", 80},
        {"host/", 11, "", "/", 80},
        {"http://host/a b", 11, "", "/", 80},
        {"http://host/a\r\nX: y", 11, "", "/", 80},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.address);
        char host[HTTP_CLIENT_HOST_SIZE];
        char path[HTTP_CLIENT_PATH_SIZE];
        int port = -1;
        EXPECT_EQ(http_client_parse_url(c.address.c_str(), host, path, &port), c.result);
        if (c.result != 0)
            continue;
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(port, c.port);
    }
}

// ---- proxy rules ----------------------------------------------------------------------

TEST(HttpClientProxy, SettingTextGivesHostAndPort)
{
    struct {
        const char *proxy;
        const char *host;
        int port;
    } cases[] = {
        {"http=proxy:3128 ftp=other:21", "proxy", 3128},
        {"ftp=other:21 http=web:8000", "web", 8000},
        {"ftp=other:21", "", 80},
        {"proxy.lan", "proxy.lan", 80},
        {"proxy.lan:8080", "proxy.lan", 8080},
        {"[::1]:3129", "::1", 3129},
        {"[fe80::1]", "fe80::1", 80},
        {"proxy:99999999999999999999", "proxy", 65536},
        {"proxy:65535", "proxy", 65535},
        {"proxy:", "proxy", 0},
        {"", "", 80},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.proxy);
        http_client_apply_proxy_setting(c.proxy, "");
        EXPECT_STREQ(proxy_host, c.host);
        EXPECT_EQ(proxy_port, c.port);
    }
}

TEST(HttpClientProxy, BypassRules)
{
    struct {
        const char *proxy, *bypass, *host;
        int direct;
    } cases[] = {
        // "<local>" and one starred pattern.
        {"proxy:3128", "<local> *.example.com", "intranet", 1},
        {"proxy:3128", "<local> *.example.com", "www.example.com", 1},
        {"proxy:3128", "<local> *.example.com", "a.b.example.com", 1},
        {"proxy:3128", "<local> *.example.com", "example.org", 0},
        {"proxy:3128", "<local> *.example.com", "example.com", 0},
        // Names without a dot go through the proxy unless "<local>" is given.
        {"proxy:3128", "", "intranet", 0},
        {"proxy:3128", "*.example.com", "intranet", 0},
        {"proxy:3128", "", "www.example.com", 0},
        // No proxy: everything direct.
        {"", "", "www.example.com", 1},
        {"ftp=other:21", "", "www.example.com", 1},
        // A star at the end: the host must begin with the rest.
        {"proxy:3128", "192.168.*", "192.168.1.5", 1},
        {"proxy:3128", "192.168.*", "10.192.168.1", 0},
        // No star: anywhere in the host; stars at both ends: the same.
        {"proxy:3128", "example.com", "www.example.com", 1},
        {"proxy:3128", "*corp*", "mail.corp.lan", 1},
        {"proxy:3128", "*corp*", "mail.lan", 0},
        {"proxy:3128", "*", "anything.at.all", 1},
        // Separators: spaces, ";" and ","; the first match wins, case does not matter.
        {"proxy:3128", "a.org;b.org,c.org", "www.c.org", 1},
        {"proxy:3128", "a.org;b.org,c.org", "www.d.org", 0},
        {"proxy:3128", "EXAMPLE.com", "www.example.COM", 1},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(std::string(c.proxy) + " | " + c.bypass + " | " + c.host);
        http_client_apply_proxy_setting(c.proxy, c.bypass);
        EXPECT_EQ(http_client_use_proxy(c.host), c.direct);
    }
    http_client_apply_proxy_setting(nullptr, nullptr);
}

TEST(HttpClientProxy, BypassListKeepsAtMostOneHundredEntries)
{
    std::string bypass = "<local>";
    for (int i = 0; i < 150; i++)
        bypass += " host" + std::to_string(i) + ".lan";
    bypass += " " + std::string(400, 'x');
    http_client_apply_proxy_setting("proxy:1", bypass.c_str());
    EXPECT_EQ(proxy_bypass_list_total, 100);
    EXPECT_EQ(proxy_bypass_local, 0);
    EXPECT_STREQ(proxy_bypass_list[0], "host0.lan");
    EXPECT_STREQ(proxy_bypass_list[99], "host99.lan");
    EXPECT_EQ(http_client_use_proxy("host99.lan"), 1);
    EXPECT_EQ(http_client_use_proxy("host120.lan"), 0);
    http_client_apply_proxy_setting(nullptr, nullptr);
}

// The environment variables are set for each case and put back afterwards.
class HttpClientProxyEnvironment : public ::testing::Test {
protected:
    static constexpr const char *names[4] = {"http_proxy", "HTTP_PROXY", "no_proxy", "NO_PROXY"};
    std::string saved[4];
    bool had[4] = {};
    void SetUp() override
    {
        for (int i = 0; i < 4; i++) {
            const char *v = getenv(names[i]);
            had[i] = v != nullptr;
            saved[i] = v ? v : "";
        }
    }
    void TearDown() override
    {
        for (int i = 0; i < 4; i++) {
            if (had[i])
                setenv(names[i], saved[i].c_str(), 1);
            else
                unsetenv(names[i]);
        }
        http_client_apply_proxy_setting(nullptr, nullptr);
    }
    void set_all(const char *const values[4])
    {
        for (int i = 0; i < 4; i++) {
            if (values[i])
                setenv(names[i], values[i], 1);
            else
                unsetenv(names[i]);
        }
    }
};

TEST_F(HttpClientProxyEnvironment, VariablesMapOntoTheSettings)
{
    struct {
        const char *values[4];   // http_proxy, HTTP_PROXY, no_proxy, NO_PROXY
        const char *host;
        int port;
        int bypass_local;
        std::vector<std::string> list;
    } cases[] = {
        {{"http://proxy.lan:3128/", nullptr, nullptr, nullptr}, "proxy.lan", 3128, 1, {}},
        {{"http://user:secret@proxy.lan:8080", nullptr, nullptr, nullptr}, "proxy.lan", 8080, 1, {}},
        {{"proxy.lan", nullptr, nullptr, nullptr}, "proxy.lan", 80, 1, {}},
        {{nullptr, "HTTP://upper.lan:81", nullptr, nullptr}, "upper.lan", 81, 1, {}},
        {{"", "upper.lan:82", nullptr, nullptr}, "upper.lan", 82, 1, {}},
        {{"http://[::1]:3128", nullptr, nullptr, nullptr}, "::1", 3128, 1, {}},
        {{"https://secure.lan:443", nullptr, "localhost", nullptr}, "", 80, 1, {}},
        {{nullptr, nullptr, "localhost", nullptr}, "", 80, 1, {}},
        {{"p.lan:1", nullptr, "localhost,.corp.example, 10.0.0.1", nullptr}, "p.lan", 1, 0,
         {"localhost", "corp.example", "10.0.0.1"}},
        {{"p.lan:1", nullptr, "127.0.0.1", nullptr}, "p.lan", 1, 0, {"127.0.0.1"}},
        {{"p.lan:1", nullptr, "LocalHost", nullptr}, "p.lan", 1, 0, {"LocalHost"}},
        {{"p.lan:1", nullptr, nullptr, "intranet.lan,*.example.org"}, "p.lan", 1, 1, {"intranet.lan", "*.example.org"}},
        {{"p.lan:1", nullptr, "mine.lan", "theirs.lan"}, "p.lan", 1, 1, {"mine.lan"}},
        {{"p.lan:1", nullptr, "localhost.example.org", nullptr}, "p.lan", 1, 1, {"localhost.example.org"}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(std::string(c.values[0] ? c.values[0] : "-") + " " + (c.values[1] ? c.values[1] : "-") + " " +
                     (c.values[2] ? c.values[2] : "-") + " " + (c.values[3] ? c.values[3] : "-"));
        set_all(c.values);
        EXPECT_EQ(http_client_init_proxy_settings(), 0);
        EXPECT_STREQ(proxy_host, c.host);
        EXPECT_EQ(proxy_port, c.port);
        EXPECT_EQ(proxy_bypass_local, c.bypass_local);
        ASSERT_EQ(proxy_bypass_list_total, (int)c.list.size());
        for (size_t i = 0; i < c.list.size(); i++)
            EXPECT_EQ(proxy_bypass_list[i], c.list[i]);
    }
}

TEST_F(HttpClientProxyEnvironment, LocalhostInNoProxySendsLocalNamesDirect)
{
    const char *values[4] = {"http://proxy.lan:3128", nullptr, "localhost", nullptr};
    set_all(values);
    http_client_init_proxy_settings();
    EXPECT_EQ(http_client_use_proxy("localhost"), 1);
    EXPECT_EQ(http_client_use_proxy("printer"), 1);
    EXPECT_EQ(http_client_use_proxy("updates.example.org"), 0);
}

// ---- response head --------------------------------------------------------------------

TEST(HttpClientResponse, StatusLines)
{
    struct {
        const char *line;
        int result;
    } cases[] = {
        {"HTTP/1.1 200 OK", 0},
        {"HTTP/1.0 200 Fine", 0},
        {"HTTP/1.1 302 Found", 6},
        {"HTTP/1.1 404 Not Found", 6},
        {"HTTP/1.1 200", 6},
        {"HTTP/1.1 2000 OK", 6},
        {"garbage", 5},
        {"ICY 200 OK", 5},
        {"http/1.1 200 OK", 5},
        {"", 5},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(http_client_check_status(c.line), c.result);
    }
}

TEST(HttpClientResponse, ContentLengthLines)
{
    struct {
        const char *line;
        int found;
        int64_t value;
    } cases[] = {
        {"Content-Length: 42", 1, 42},
        {"Content-Length:  7", 1, 7},
        {"X-Content-Length: 5", 1, 5},
        {"Content-Length: -5", 1, -5},
        {"Content-Length: abc", 1, 0},
        {"Content-Length: 1000000000000", 1, HTTP_CLIENT_FILE_CAP + 1},
        {"Content-Length: 99999999999999999999999999", 1, HTTP_CLIENT_FILE_CAP + 1},
        {"content-length: 42", 0, 0},
        {"Content-Length:42", 0, 0},
        {"Content-Type: text/xml", 0, 0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.line);
        int64_t value = -12345;
        EXPECT_EQ(http_client_header_length(c.line, &value), c.found);
        if (c.found) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(HttpClientResponse, ReadLineStopsAtLineEndSizeOrData)
{
    struct {
        std::string sent;
        int size;
        std::vector<std::string> lines;   // each read's text, until one consumes nothing
        std::vector<int> consumed;
    } cases[] = {
        {"ab\r\ncd", 10, {"ab", "cd"}, {4, 2}},
        {"\r\n\r\n", 10, {"", ""}, {2, 2}},
        {"abcdef\r\n", 3, {"abc", "def", ""}, {3, 3, 2}},
        {"a\rb\r\n", 10, {"a\rb"}, {5}},
        {"a\nb\r\n", 10, {"a\nb"}, {5}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.sent);
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        ASSERT_EQ(write(pair[1], c.sent.data(), c.sent.size()), (ssize_t)c.sent.size());
        close(pair[1]);
        std::vector<char> buffer((size_t)c.size + 1, 'x');
        for (size_t i = 0; i < c.lines.size(); i++) {
            EXPECT_EQ(http_client_tcp_read_line(pair[0], buffer.data(), c.size), c.consumed[i]);
            EXPECT_EQ(std::string(buffer.data()), c.lines[i]);
        }
        EXPECT_EQ(http_client_tcp_read_line(pair[0], buffer.data(), c.size), 0);
        EXPECT_EQ(buffer[0], 0);
        close(pair[0]);
    }
}

TEST(HttpClientRequest, BytesDirectAndThroughTheProxy)
{
    http_client_set_agent_string("Pelmora/1.4.1");
    char out[1024];
    const char *direct = "GET /current_version.xml HTTP/1.1\r\nHost: updates.example.org\r\nConnection: close\r\n"
                         "User-Agent: Pelmora/1.4.1\r\nAccept: html/text\r\nCache-Control: no\r\nReferer: -\r\n\r\n";
    int n = http_client_format_request("http://updates.example.org:81/current_version.xml?x", "updates.example.org",
                                       "/current_version.xml", 0, out, sizeof out);
    EXPECT_EQ(std::string(out, n > 0 ? (size_t)n : 0), direct);
    n = http_client_format_request("http://updates.example.org:81/current_version.xml?x", "updates.example.org",
                                   "/current_version.xml", 1, out, sizeof out);
    EXPECT_EQ(std::string(out, n > 0 ? (size_t)n : 0),
              "GET http://updates.example.org:81/current_version.xml?x HTTP/1.1\r\nHost: updates.example.org\r\n"
              "Connection: close\r\nUser-Agent: Pelmora/1.4.1\r\nAccept: html/text\r\nCache-Control: no\r\n"
              "Referer: -\r\n\r\n");
    EXPECT_EQ(http_client_format_request("http://x/", "x", "/", 0, out, 20), -1);
}

// ---- against a server ------------------------------------------------------------------

class HttpClientServer : public ::testing::Test {
protected:
    test_http_server server;
    test_temp_folder folder{"pelmora-http"};
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        ASSERT_FALSE(folder.path.empty());
        http_client_apply_proxy_setting(nullptr, nullptr);
        http_client_set_agent_string("Pelmora/1.4.1");
    }
    void TearDown() override
    {
        server.stop();
        http_client_timeout_ms = 30000;
        http_client_apply_proxy_setting(nullptr, nullptr);
    }
};

const std::string big_body(1048576 + 5000, 'b');

struct served_case {
    const char *name;
    std::string response;
    int result;
    std::string body;
};

std::vector<served_case> served_cases()
{
    return {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", 0, "hello"},
        {"no length", "HTTP/1.1 200 OK\r\nServer: test\r\n\r\nread to the close", 0, "read to the close"},
        {"last length wins", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nContent-Length: 3\r\n\r\nabcdef", 0, "abc"},
        {"empty body", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", 0, ""},
        {"header never ends", "HTTP/1.1 200 OK\r\nServer: test\r\n", 0, ""},
        {"long header line", "HTTP/1.1 200 OK\r\nX-Long: " + std::string(5000, 'l') + "\r\nContent-Length: 2\r\n\r\nok", 0, "ok"},
        {"binary body", std::string("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n\0\r\n\xff", 42), 0, std::string("\0\r\n\xff", 4)},
        {"redirect", "HTTP/1.1 302 Found\r\nLocation: http://elsewhere/\r\n\r\n", 6, ""},
        {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nno!", 6, ""},
        {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort", 9, ""},
        {"one byte short", "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nhello", 9, ""},
        {"longer than its length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello, and more after it", 0,
         "hello"},
        {"one byte longer than its length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello!", 0, "hello"},
        // A line end falling just after a full line buffer ends that line, not the head.
        {"header line of exactly the looked-at size",
         "HTTP/1.1 200 OK\r\nX-Long: " + std::string(HTTP_CLIENT_LINE_MAX - 8, 'l') +
             "\r\nContent-Length: 2\r\n\r\nok",
         0, "ok"},
        {"header line of twice the looked-at size",
         "HTTP/1.1 200 OK\r\nX-Long: " + std::string(2 * HTTP_CLIENT_LINE_MAX - 8, 'l') +
             "\r\nContent-Length: 2\r\n\r\nok",
         0, "ok"},
        {"status line of exactly its size",
         "HTTP/1.1 200 OK" + std::string(HTTP_CLIENT_STATUS_MAX - 15, 'k') + "\r\nContent-Length: 2\r\n\r\nok", 0,
         "ok"},
        // Only the first bytes of a long line are looked at: a length in its end is not one.
        {"length in the end of a long header line",
         "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nX-Long: " + std::string(2000, 'l') +
             " Content-Length: 3\r\n\r\nhello",
         0, "hello"},
        {"garbage", "garbage instead of a status line\r\n\r\n", 5, ""},
        {"closed at once", "", 5, ""},
        {"huge length", "HTTP/1.1 200 OK\r\nContent-Length: 1000000000000\r\n\r\nxyz", 8, ""},
        {"endless header", "HTTP/1.1 200 OK\r\n" + std::string(70000, 'h') + "\r\n\r\nbody", 5, ""},
    };
}

TEST_F(HttpClientServer, IntoMemory)
{
    for (const served_case &c : served_cases()) {
        SCOPED_TRACE(c.name);
        server.set("/doc", c.response);
        char *buffer = (char *)1;
        int64_t length = -1;
        EXPECT_EQ(http_client_download(server.address("/doc").c_str(), &buffer, &length), c.result);
        if (c.result != 0) {
            EXPECT_EQ(buffer, nullptr);
            continue;
        }
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(std::string(buffer, (size_t)length), c.body);
        EXPECT_EQ(buffer[length], 0);
        http_client_release(&buffer);
        EXPECT_EQ(buffer, nullptr);
    }
}

TEST_F(HttpClientServer, WithoutLengthAtMostOneMegabyteIntoMemory)
{
    server.set("/big", "HTTP/1.1 200 OK\r\n\r\n" + big_body);
    char *buffer = nullptr;
    int64_t length = 0;
    ASSERT_EQ(http_client_download(server.address("/big").c_str(), &buffer, &length), 0);
    EXPECT_EQ(length, 1048576);
    EXPECT_EQ(buffer[length], 0);
    http_client_release(&buffer);
}

TEST_F(HttpClientServer, LengthAboveTheMemoryCapIsRefused)
{
    server.set("/big", "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(HTTP_CLIENT_MEMORY_CAP + 1) + "\r\n\r\nabc");
    char *buffer = nullptr;
    EXPECT_EQ(http_client_download(server.address("/big").c_str(), &buffer), 8);
    EXPECT_EQ(buffer, nullptr);
}

TEST_F(HttpClientServer, ToDiskLeavesNoFileOnFailure)
{
    std::string path = folder.file("body.bin");
    for (const served_case &c : served_cases()) {
        SCOPED_TRACE(c.name);
        server.set("/file", c.response);
        write_text(path, "old contents");
        EXPECT_EQ(http_client_download_to_disk(server.address("/file").c_str(), path.c_str()), c.result);
        struct stat st;
        if (c.result == 0) {
            EXPECT_EQ(read_text(path), c.body);
            ASSERT_EQ(stat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        } else if (c.result == 9 || c.result == 10) {
            EXPECT_NE(stat(path.c_str(), &st), 0) << "a partial file was left";
        } else {
            // Refused before the body: the old file is not touched.
            EXPECT_EQ(read_text(path), "old contents");
        }
    }
}

TEST_F(HttpClientServer, ToDiskRefusesALinkAndAnUncreatableFile)
{
    server.set("/file", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    std::string target = folder.file("target");
    write_text(target, "keep");
    std::string link = folder.file("link");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    // The link itself is replaced by a new file; what it pointed to is untouched.
    EXPECT_EQ(http_client_download_to_disk(server.address("/file").c_str(), link.c_str()), 0);
    EXPECT_EQ(read_text(target), "keep");
    EXPECT_EQ(read_text(link), "ok");
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(http_client_download_to_disk(server.address("/file").c_str(), folder.file("no/such/folder").c_str()),
              10);
}

TEST_F(HttpClientServer, ChunkedCopiesAtMostEachCount)
{
    std::string body;
    for (int i = 0; i < 100; i++)
        body.push_back((char)('a' + i % 26));
    server.set("/setup", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + body);
    std::string path = folder.file("chunks.bin");
    int fd = http_client_create_file(path.c_str());
    ASSERT_GE(fd, 0);
    int s = -1;
    int64_t length = -1;
    ASSERT_EQ(http_client_download_to_disk_chunked_open(server.address("/setup").c_str(), &s, fd, &length), 0);
    EXPECT_EQ(length, 100);
    std::vector<int64_t> copied;
    for (int i = 0; i < 6; i++)
        copied.push_back(http_client_download_to_disk_chunked_get(30, s, fd));
    close(s);
    close(fd);
    EXPECT_EQ(copied, (std::vector<int64_t>{30, 30, 30, 10, 0, 0}));
    EXPECT_EQ(read_text(path), body);
}

TEST_F(HttpClientServer, ChunkedOpenResults)
{
    struct {
        std::string response;
        int result;
        int64_t length;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\n\r\nxyz", 0, 0},
        {"HTTP/1.1 200 OK\r\nContent-Length: -4\r\n\r\nxyz", 0, 0},
        {"HTTP/1.1 302 Found\r\n\r\n", 6, 0},
        {"nonsense\r\n", 5, 0},
        {"HTTP/1.1 200 OK\r\nContent-Length: 1000000000000\r\n\r\nxyz", 8, 0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.response);
        server.set("/setup", c.response);
        int s = 99;
        int64_t length = -1;
        EXPECT_EQ(http_client_download_to_disk_chunked_open(server.address("/setup").c_str(), &s, -1, &length), c.result);
        EXPECT_EQ(length, c.length);
        if (c.result == 0) {
            EXPECT_GE(s, 0);
            close(s);
        } else {
            EXPECT_EQ(s, -1);
        }
    }
}

TEST_F(HttpClientServer, RequestBytesAsReceived)
{
    server.set("/a/b", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx");
    char *buffer = nullptr;
    ASSERT_EQ(http_client_download(server.address("/a/b?query=1#f").c_str(), &buffer), 0);
    http_client_release(&buffer);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], "GET /a/b HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nUser-Agent: Pelmora/1.4.1\r\n"
                           "Accept: html/text\r\nCache-Control: no\r\nReferer: -\r\n\r\n");
}

TEST_F(HttpClientServer, ThroughTheProxyAndPastIt)
{
    // The test server stands in for the proxy: it sees the whole address.
    std::string proxy = "127.0.0.1:" + std::to_string(server.port);
    http_client_apply_proxy_setting(proxy.c_str(), "*.direct.invalid");
    server.set("http://updates.example.invalid/current_version.xml",
               "HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\nproxied");
    char *buffer = nullptr;
    ASSERT_EQ(http_client_download("http://updates.example.invalid/current_version.xml", &buffer), 0);
    EXPECT_STREQ(buffer, "proxied");
    http_client_release(&buffer);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].rfind("GET http://updates.example.invalid/current_version.xml HTTP/1.1\r\n"
                                "Host: updates.example.invalid\r\n", 0),
              0u);
    // A bypassed name is resolved itself, and .invalid names never resolve.
    EXPECT_EQ(http_client_download("http://www.direct.invalid/x", &buffer), 2);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(HttpClientServer, SilentServerTimesOut)
{
    server.set_silent(true);
    http_client_timeout_ms = 300;
    auto start = std::chrono::steady_clock::now();
    char *buffer = nullptr;
    EXPECT_EQ(http_client_download(server.address("/doc").c_str(), &buffer), 5);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(ms, 250);
    EXPECT_LT(ms, 5000);
    EXPECT_EQ(buffer, nullptr);
}

TEST_F(HttpClientServer, ConnectionFailures)
{
    // A port nobody listens on: the server's, once it is stopped.
    std::string address = server.address("/doc");
    server.stop();
    char *buffer = nullptr;
    EXPECT_EQ(http_client_download(address.c_str(), &buffer), 3);
    EXPECT_EQ(http_client_download("http://127.0.0.1:70000/doc", &buffer), 3);
    EXPECT_EQ(http_client_download("http://no-such-host.invalid/doc", &buffer), 2);
    EXPECT_EQ(http_client_download("https://127.0.0.1/doc", &buffer), 11);
    EXPECT_EQ(http_client_download_to_disk("ftp://127.0.0.1/doc", folder.file("x").c_str()), 11);
    http_client_apply_proxy_setting("no-such-proxy.invalid:3128", "");
    EXPECT_EQ(http_client_download(address.c_str(), &buffer), 2);
    EXPECT_EQ(buffer, nullptr);
}

TEST(HttpClientServerV6, LoopbackOverIpv6)
{
    test_http_server server;
    if (!server.start(true))
        GTEST_SKIP() << "no IPv6 loopback here";
    server.set("/v6", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nv6");
    http_client_apply_proxy_setting(nullptr, nullptr);
    std::string address = "http://[::1]:" + std::to_string(server.port) + "/v6";
    char *buffer = nullptr;
    ASSERT_EQ(http_client_download(address.c_str(), &buffer), 0);
    EXPECT_STREQ(buffer, "v6");
    http_client_release(&buffer);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].find("\r\nHost: [::1]\r\n"), std::string::npos);
}

}  // namespace
