/*
 * Serves canned HTTP answers to the client under test from one background thread, one connection
 * at a time. The constructor binds a port and starts the thread; Run accepts connections and hands
 * each to Serve, which reads the request head, records it and sends the answer that Route stored
 * for its target. Routes and recorded requests are shared with the test's thread under one mutex,
 * while the held sockets belong to the server thread until the destructor has joined it. A route
 * must be set before the client asks for it, or the client gets a 404.
 */
#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <sstream>

namespace tt::test {
namespace {

using Clock = std::chrono::steady_clock;
// Run checks this between connections; inside Serve the two limits below apply.
constexpr auto LIFETIME = std::chrono::seconds(30);
constexpr auto READ_LIMIT = std::chrono::seconds(5);
constexpr auto SEND_LIMIT = std::chrono::seconds(10);
// Checked before each read, so a head can grow past it by less than one 4096-byte buffer.
constexpr size_t MAX_REQUEST_BYTES = 64 * 1024;

std::string Lower(std::string s) {
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char can hold.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The wait for one poll: 3500 ms left gives 20, 7 ms gives 7. A deadline already past gives 0,
// since poll takes a negative wait as endless. The cap of 20 lets the loops notice `stop_` soon.
int PollMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::clamp<int64_t>(left.count(), 0, 20));
}

RecordedRequest Parse(const std::string& head) {
    RecordedRequest r;
    std::istringstream in(head);
    std::string line;
    std::getline(in, line);
    std::istringstream first(line);
    first >> r.method >> r.target >> r.version;
    while (std::getline(in, line)) {
        // getline cuts at '\n' and leaves the '\r' of the line ending.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        // For a value that is empty or all spaces the search gives npos, and the erase then clears
        // the whole string.
        value.erase(0, value.find_first_not_of(' '));
        r.headers.emplace_back(line.substr(0, colon), value);
    }
    return r;
}

/// Binds a TCP socket to 127.0.0.1 on an ephemeral port; -1 on failure.
int BindLoopback(uint16_t& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one; getsockname below reads back which.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(addr.sin_port);
    return fd;
}

}  // namespace

std::string RecordedRequest::Header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (Lower(key) == Lower(name)) return value;
    return {};
}

// Tells a header with an empty value from a missing one, for which Header returns "" alike.
bool RecordedRequest::HasHeader(const std::string& name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return Lower(h.first) == Lower(name); });
}

LocalHttpServer::LocalHttpServer() {
    uint16_t port = 0;
    listenFd_ = BindLoopback(port);
    if (listenFd_ < 0 || ::listen(listenFd_, 16) != 0) return;
    // Set only once the socket listens, so running() stays false after a failure. The thread
    // starts last, when the members it reads are ready.
    port_ = port;
    thread_ = std::thread([this] { Run(); });
}

LocalHttpServer::~LocalHttpServer() {
    // The order matters: after the join no other thread touches `held_` or polls the listening
    // socket, so both can be closed here.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (int fd : held_) ::close(fd);
    if (listenFd_ >= 0) ::close(listenFd_);
}

CannedResponse LocalHttpServer::Reply(int status, const std::string& contentType,
                                      const std::string& body, const std::string& extraHeaders) {
    std::ostringstream out;
    out << "HTTP/1.1 " << status << " Canned\r\n";
    if (!contentType.empty()) out << "Content-Type: " << contentType << "\r\n";
    // `extraHeaders` goes in as it is, so each line in it must end with "\r\n", as Redirect's
    // does. The bare "\r\n" after it ends the head.
    out << "Content-Length: " << body.size() << "\r\nConnection: close\r\n"
        << extraHeaders << "\r\n"
        << body;
    return {out.str(), false};
}

CannedResponse LocalHttpServer::Redirect(int status, const std::string& location) {
    return Reply(status, "text/html", "<p>moved</p>", "Location: " + location + "\r\n");
}

void LocalHttpServer::Route(const std::string& path, CannedResponse response) {
    // The server thread may be looking up a route at this moment. A second call for the same path
    // replaces the first answer.
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(response);
}

std::string LocalHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<RecordedRequest> LocalHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

size_t LocalHttpServer::requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

void LocalHttpServer::Run() {
    auto end = Clock::now() + LIFETIME;
    while (!stop_ && Clock::now() < end) {
        // Index 0 is the listening socket, the held connections follow.
        std::vector<pollfd> fds{{listenFd_, POLLIN, 0}};
        for (int fd : held_) fds.push_back({fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
        // Walks the snapshot in `fds`, not `held_`, because the erase below shortens `held_`
        // during the loop.
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char scratch[512];
            // Bytes from a held client are read and dropped; 0 or an error means that it has gone.
            if (::recv(fds[i].fd, scratch, sizeof scratch, 0) > 0) continue;
            ::close(fds[i].fd);
            held_.erase(std::find(held_.begin(), held_.end(), fds[i].fd));
            ++closedByClient_;
        }
        if (fds[0].revents & POLLIN) {
            int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            // Serve runs to its end here, so further clients wait in the listen queue meanwhile.
            if (fd >= 0) Serve(fd);
        }
    }
}

void LocalHttpServer::Serve(int fd) {
    std::string head;
    auto readEnd = Clock::now() + READ_LIMIT;
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < MAX_REQUEST_BYTES &&
           !stop_ && Clock::now() < readEnd) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, PollMs(readEnd)) <= 0) continue;
        char buffer[4096];
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        head.append(buffer, static_cast<size_t>(n));
        // Not a request line (a TLS hello): answer in plain text at once, as a plain server would.
        if (!std::isupper(static_cast<unsigned char>(head[0]))) break;
    }
    // A TLS handshake starts with byte 0x16, an HTTP method such as GET with a capital letter.
    // This attempt is not recorded, so requestCount() leaves it out.
    if (!head.empty() && !std::isupper(static_cast<unsigned char>(head[0]))) {
        std::string reply = Reply(400, "text/plain", "plain HTTP here").raw;
        ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
        ::close(fd);
        return;
    }
    // The client left, a limit was reached or the server is stopping: nothing is recorded or
    // answered.
    if (head.find("\r\n\r\n") == std::string::npos) {
        ::close(fd);
        return;
    }
    RecordedRequest request = Parse(head.substr(0, head.find("\r\n\r\n")));
    CannedResponse response;
    {
        // Recorded before the answer goes out, so a test that has its answer finds the request in
        // the list. The response is copied, so the lock isn't held while sending.
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        auto it = routes_.find(request.target);
        response = it != routes_.end() ? it->second : Reply(404, "text/plain", "no such page");
    }
    size_t sent = 0;
    auto sendEnd = Clock::now() + SEND_LIMIT;
    // An empty `raw`, as from Silence, skips the loop and goes straight to the hold.
    while (sent < response.raw.size() && !stop_ && Clock::now() < sendEnd) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, PollMs(sendEnd)) <= 0) continue;
        ssize_t n =
            ::send(fd, response.raw.data() + sent, response.raw.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;  // the client went away (a body it refused, a cancel)
        sent += static_cast<size_t>(n);
    }
    if (response.hold) {
        // The descriptor now belongs to `held_`; Run closes it when the client leaves, otherwise
        // the destructor does.
        held_.push_back(fd);
        return;
    }
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

uint16_t ClosedLoopbackPort() {
    uint16_t port = 0;
    // If the bind fails, the port stays 0 and that is returned.
    int fd = BindLoopback(port);
    if (fd >= 0) ::close(fd);
    return port;
}

}  // namespace tt::test
