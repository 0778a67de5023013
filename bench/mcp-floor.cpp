// The floor of the MCP load: a responder that does no work at all, answering each request on
// its own connection as the development server does (one request, "Connection: close"), with
// the JSON-RPC result the load generator checks. What the generator measures against it is its
// own cost of a connection per call, the least any such server can show on this machine.
// mcp_floor prints "listening PORT" and serves 127.0.0.1 until killed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

namespace {

struct Connection {
    std::string in;
    bool answered = false;
};

// The reply to a whole request, or nothing while it is not whole.
bool answer(const std::string& in, std::string& out)
{
    const size_t end = in.find("\r\n\r\n");
    if (end == std::string::npos)
        return false;
    size_t length = 0;
    for (const char* name : { "Content-Length:", "content-length:" }) {
        const size_t at = in.find(name);
        if (at != std::string::npos && at < end)
            length = size_t(std::strtoul(in.c_str() + at + std::strlen(name), nullptr, 10));
    }
    if (in.size() < end + 4 + length)
        return false;
    const std::string body = in.substr(end + 4, length);
    const size_t id = body.find("\"id\":");
    std::string json;
    if (id == std::string::npos) {
        out = "HTTP/1.1 202 Accepted\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        return true;
    }
    const size_t from = id + 5;
    const std::string value = body.substr(from, body.find_first_of(",}", from) - from);
    if (body.find("\"initialize\"") != std::string::npos)
        json = "{\"jsonrpc\":\"2.0\",\"id\":" + value
            + ",\"result\":{\"protocolVersion\":\"2025-11-25\",\"capabilities\":{},"
              "\"serverInfo\":{\"name\":\"floor\",\"version\":\"1\"}}}";
    else
        json = "{\"jsonrpc\":\"2.0\",\"id\":" + value
            + ",\"result\":{\"content\":[{\"type\":\"text\",\"text\":\"ok\"}]}}";
    out = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(json.size())
        + "\r\nConnection: close\r\nContent-Type: application/json\r\n\r\n" + json;
    return true;
}

} // namespace

int main()
{
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    const int yes = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || listen(listener, 4096) != 0) {
        std::perror("mcp_floor");
        return 1;
    }
    socklen_t size = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    std::printf("listening %d\n", ntohs(address.sin_port));
    std::fflush(stdout);

    const int poll = epoll_create1(0);
    epoll_event event {};
    event.events = EPOLLIN;
    event.data.fd = listener;
    epoll_ctl(poll, EPOLL_CTL_ADD, listener, &event);
    std::unordered_map<int, Connection> connections;
    epoll_event events[256];
    char chunk[65536];
    for (;;) {
        const int count = epoll_wait(poll, events, 256, -1);
        for (int i = 0; i < count; ++i) {
            const int fd = events[i].data.fd;
            if (fd == listener) {
                for (int accepted;
                     (accepted = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK)) >= 0;) {
                    epoll_event added {};
                    added.events = EPOLLIN | EPOLLRDHUP;
                    added.data.fd = accepted;
                    epoll_ctl(poll, EPOLL_CTL_ADD, accepted, &added);
                    connections[accepted] = {};
                }
                continue;
            }
            Connection& connection = connections[fd];
            const ssize_t read = ::read(fd, chunk, sizeof chunk);
            if (read <= 0) {
                connections.erase(fd);
                close(fd);
                continue;
            }
            if (connection.answered)
                continue;
            connection.in.append(chunk, size_t(read));
            std::string out;
            if (!answer(connection.in, out))
                continue;
            connection.answered = true;
            send(fd, out.data(), out.size(), MSG_NOSIGNAL);
            shutdown(fd, SHUT_WR); // then read until the peer closes, as the server does
        }
    }
}
