// A small HTTP server on the loopback for the client tests: it answers each request with
// the raw bytes set for its path (status line and all, so any broken answer can be
// served), records the request texts, can accept and then never answer, and can send an
// answer without end (fast, or dribbled a few bytes at a time).
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class test_http_server {
public:
    // Starts listening on 127.0.0.1 (or ::1 with v6) on a free port; false when it cannot.
    bool start(bool v6 = false)
    {
        listen_fd = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listen_fd < 0)
            return false;
        int one = 1;
        setsockopt(listen_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (v6) {
            sockaddr_in6 a{};
            a.sin6_family = AF_INET6;
            a.sin6_addr = in6addr_loopback;
            if (bind(listen_fd, (sockaddr *)&a, sizeof a) != 0)
                return false;
            socklen_t len = sizeof a;
            getsockname(listen_fd, (sockaddr *)&a, &len);
            port = ntohs(a.sin6_port);
        } else {
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (bind(listen_fd, (sockaddr *)&a, sizeof a) != 0)
                return false;
            socklen_t len = sizeof a;
            getsockname(listen_fd, (sockaddr *)&a, &len);
            port = ntohs(a.sin_port);
        }
        if (listen(listen_fd, 16) != 0)
            return false;
        worker = std::thread([this] { serve(); });
        return true;
    }

    void stop()
    {
        stopping = true;
        if (listen_fd >= 0)
            shutdown(listen_fd, SHUT_RDWR);
        if (worker.joinable())
            worker.join();
        if (listen_fd >= 0)
            close(listen_fd);
        listen_fd = -1;
    }

    ~test_http_server() { stop(); }

    // The raw answer to a GET of path (the request's target, a whole address included).
    void set(const std::string &path, const std::string &response)
    {
        std::lock_guard<std::mutex> lock(mutex);
        responses[path] = response;
    }
    // The answer to a GET of path: head, then fill bytes in blocks of block bytes, one
    // block every interval_ms (0: as fast as the client takes them), until the client goes
    // away, the server stops or limit bytes of fill were sent.
    void set_endless(const std::string &path, const std::string &head, size_t block, int interval_ms, size_t limit)
    {
        std::lock_guard<std::mutex> lock(mutex);
        endless[path] = endless_answer{head, block, interval_ms, limit};
    }
    // How many endless answers the client hung up on before their limit.
    int hang_ups() const { return hung_up.load(); }

    // Accept every connection and never answer (until stop).
    void set_silent(bool silent) { this->silent = silent; }

    std::vector<std::string> requests()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return received;
    }

    std::string address(const std::string &path) const
    {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    int port = 0;

private:
    void serve()
    {
        while (!stopping) {
            int fd = accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                return;
            answer(fd);
            close(fd);
        }
    }

    // Reads the request head (bounded), then sends the answer for its target.
    void answer(int fd)
    {
        std::string request;
        char c;
        while (request.size() < 65536 && request.find("\r\n\r\n") == std::string::npos) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 2000) <= 0 || recv(fd, &c, 1, 0) != 1)
                break;
            request.push_back(c);
        }
        std::string response;
        endless_answer without_end;
        bool is_endless = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            received.push_back(request);
            size_t start = request.find(' ');
            size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
            if (end != std::string::npos) {
                std::string target = request.substr(start + 1, end - start - 1);
                auto found = responses.find(target);
                auto endless_found = endless.find(target);
                if (endless_found != endless.end()) {
                    without_end = endless_found->second;
                    is_endless = true;
                } else if (found != responses.end()) {
                    response = found->second;
                } else {
                    response = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
                }
            }
        }
        if (is_endless) {
            send_endless(fd, without_end);
            return;
        }
        if (silent) {
            while (!stopping)
                usleep(10000);
            return;
        }
        size_t sent = 0;
        while (sent < response.size()) {
            ssize_t n = send(fd, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += (size_t)n;
        }
        // Let the client read everything before the close, so a close never turns into a
        // reset that loses unread bytes.
        shutdown(fd, SHUT_WR);
        pollfd p{fd, POLLIN, 0};
        while (poll(&p, 1, 2000) > 0 && recv(fd, &c, 1, 0) == 1) {
        }
    }

    struct endless_answer {
        std::string head;
        size_t block = 1;
        int interval_ms = 0;
        size_t limit = 0;
    };

    // Sends all of bytes, waiting for room at most 2 s at a time; false when the client
    // went away (or never read) or the server stops.
    bool send_all(int fd, const char *bytes, size_t length)
    {
        size_t sent = 0;
        while (sent < length && !stopping) {
            pollfd p{fd, POLLOUT, 0};
            if (poll(&p, 1, 2000) <= 0)
                return false;
            ssize_t n = send(fd, bytes + sent, length - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (n <= 0)
                return false;
            sent += (size_t)n;
        }
        return sent == length;
    }

    void send_endless(int fd, const endless_answer &a)
    {
        if (!send_all(fd, a.head.data(), a.head.size()))
            return;
        std::string fill(a.block, 'x');
        for (size_t total = 0; total < a.limit && !stopping; total += a.block) {
            if (!send_all(fd, fill.data(), fill.size())) {
                if (!stopping)
                    hung_up++;
                return;
            }
            if (a.interval_ms > 0)
                usleep((useconds_t)a.interval_ms * 1000);
        }
    }

    int listen_fd = -1;
    std::thread worker;
    std::atomic<bool> stopping{false};
    std::atomic<bool> silent{false};
    std::mutex mutex;
    std::map<std::string, std::string> responses;
    std::map<std::string, endless_answer> endless;
    std::atomic<int> hung_up{0};
    std::vector<std::string> received;
};

// A whole 200 answer with its Content-Length.
inline std::string http_ok(const std::string &body)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}
