/*
 * Runs a one-thread HTTP server on a kernel-chosen loopback port for tests. The constructor binds
 * and starts Serve on a background thread. Serve takes one connection at a time, reads the head
 * and a Content-Length body, records the Request under the mutex, lets Answer reply and closes the
 * connection. Answers registered with On take precedence over the built-in paths, and an empty one
 * holds the connection open. The destructor sets stopping_ and closes the listener so accept fails
 * and the thread can be joined.
 */
#pragma once

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vellutab::testing {

// A tiny HTTP server on the loopback interface that answers each request from a fixed table of
// paths and the answers a test adds, for as long as the object lives. It keeps every request.
class LoopbackServer {
 public:
  struct Request {
    std::string method;
    std::string target;  // path and query
    std::string head;    // request line and header lines
    std::string body;
  };

  // An answer that never comes: the connection is held open until the server ends.
  static constexpr const char* kHold = "";

  // The Content-Length matches the body, e.g. "hello" gives 5.
  static std::string Ok(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
  }

  LoopbackServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves port 0, so bind lets the kernel pick a free port, which
    // getsockname then reads back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 8);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;
  ~LoopbackServer() {
    // stopping_ is set before the listener closes, so a held or slow answer stops waiting and
    // Serve ends once accept fails.
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }

  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  // Answers requests for `path` (the query not counted) with the whole HTTP `response`.
  void On(const std::string& path, const std::string& response) {
    const std::lock_guard lock(mutex_);
    // A later call for the same path replaces the earlier answer.
    answers_[path] = response;
  }

  std::vector<Request> Requests() const {
    const std::lock_guard lock(mutex_);
    // Returns a copy the caller can inspect while the server thread keeps appending.
    return requests_;
  }

 private:
  static void Send(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
      // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE; any
      // error or zero return abandons the rest.
      const ssize_t sent = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
      if (sent <= 0) return;
      done += static_cast<std::size_t>(sent);
    }
  }

  void Answer(int fd, const std::string& target) {
    // The query is cut off before lookup, so /ok?x=1 matches /ok.
    const std::string path = target.substr(0, target.find('?'));
    std::string added;
    bool found = false;
    {
      const std::lock_guard lock(mutex_);
      const auto answer = answers_.find(path);
      found = answer != answers_.end();
      if (found) added = answer->second;
    }
    // Polls every 10 ms; since connections are served one at a time, a held answer also delays
    // every later connection until the server stops.
    if (found && added.empty()) {
      while (!stopping_)
        ::usleep(10000);
    } else if (found) {
      Send(fd, added);
    } else if (path == "/ok") {
      Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
    } else if (path == "/chunked") {
      Send(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
      // Thirty one-byte chunks 2 ms apart make a 30-byte body of x's that arrives in pieces.
      for (int i = 0; i < 30; ++i) {
        Send(fd, "1\r\nx\r\n");
        ::usleep(2000);
      }
      Send(fd, "0\r\n\r\n");
    } else if (path == "/redirect") {
      Send(fd, "HTTP/1.1 302 Found\r\nLocation: " + Url("/ok") +
                   "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    } else if (path == "/to-file") {
      Send(fd,
           "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n"
           "Connection: close\r\n\r\n");
    } else if (path == "/slow") {
      // Announces 100000 bytes but sends at most 100 blocks of 100, 10000 bytes over about two
      // seconds, and stops early on shutdown, so the body never completes.
      Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n");
      for (int i = 0; i < 100 && !stopping_; ++i) {
        Send(fd, std::string(100, 'y'));
        ::usleep(20000);
      }
    } else {
      Send(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
    }
  }

  static std::size_t ContentLength(const std::string& head) {
    for (const char* name : {"Content-Length: ", "content-length: "}) {
      const std::size_t at = head.find(name);
      // Both spellings are 16 characters long, so the number starts right after the name; other
      // casings are not found and mean no body is read.
      if (at != std::string::npos) return std::strtoul(head.c_str() + at + 16, nullptr, 10);
    }
    return 0;
  }

  void Serve() {
    while (!stopping_) {
      const int fd = ::accept(listener_, nullptr, nullptr);
      // accept fails once the destructor has shut the listener, which ends the thread.
      if (fd < 0) return;
      std::string request;
      char buffer[1024];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        request.append(buffer, static_cast<std::size_t>(got));
      }
      const std::size_t head_end = request.find("\r\n\r\n");
      Request seen;
      seen.head = request.substr(0, head_end);
      seen.method = request.substr(0, request.find(' '));
      const auto start = request.find(' ') + 1;
      // The target is the text between the first and second spaces of the request line.
      seen.target = request.substr(start, request.find(' ', start) - start);
      if (head_end != std::string::npos) {
        seen.body = request.substr(head_end + 4);
        if (seen.head.find("Expect: 100-continue") != std::string::npos) {
          // Sent before reading the body, since a client that asked for it waits for this interim
          // reply.
          Send(fd, "HTTP/1.1 100 Continue\r\n\r\n");
        }
        const std::size_t length = ContentLength(seen.head);
        while (seen.body.size() < length) {
          const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
          if (got <= 0) break;
          seen.body.append(buffer, static_cast<std::size_t>(got));
        }
      }
      {
        const std::lock_guard lock(mutex_);
        // Recorded before answering, so a test can see a request whose answer is held.
        requests_.push_back(seen);
      }
      Answer(fd, seen.target);
      ::close(fd);
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  // Guards answers_ and requests_; mutable so the const Requests can lock it.
  mutable std::mutex mutex_;
  std::map<std::string, std::string> answers_;
  std::vector<Request> requests_;
  std::thread thread_;
};

}  // namespace vellutab::testing
