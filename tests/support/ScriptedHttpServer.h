#pragma once

// A loopback HTTP server for tests: it listens on 127.0.0.1 (or ::1) at a port chosen by the system,
// records every request (method, path, headers, body, form fields in order) and answers each
// path with what the test scripted. Link with PkgConfig::HTTPLIB.

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "PortaLivre.h"

struct RecordedRequest {
  std::string method;
  std::string target;  // the request target exactly as sent (still percent-encoded)
  std::string path;    // without the query, percent-decoded by cpp-httplib
  std::string query;
  std::vector<std::pair<std::string, std::string>> headers;  // as cpp-httplib gives them: "%XX" in values decoded
  std::string body;
  std::vector<std::pair<std::string, std::string>> form;  // decoded, in the order sent
  int remotePort = 0;                                     // tells the client's connections apart

  // The first header of that name (letter case ignored), or "".
  std::string Header(const std::string& name) const {
    for (const auto& [key, value] : headers)
      if (SameText(key, name)) return value;
    return "";
  }
  bool HasHeader(const std::string& name) const {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return SameText(h.first, name); });
  }
  // The first form field of that name, or "".
  std::string Field(const std::string& name) const {
    for (const auto& [key, value] : form)
      if (key == name) return value;
    return "";
  }
  std::vector<std::string> FieldNames() const {
    std::vector<std::string> names;
    for (const auto& field : form) names.push_back(field.first);
    return names;
  }

  static bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
             return std::tolower(x) == std::tolower(y);
           });
  }
};

struct ScriptedAnswer {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;
};

class ScriptedHttpServer {
 public:
  using Handler = std::function<ScriptedAnswer(const RecordedRequest&)>;

  // `address`: "127.0.0.1", or "::1" for the IPv6 loopback.
  explicit ScriptedHttpServer(const std::string& address = "127.0.0.1")
      : host_(address.find(':') != std::string::npos ? "[" + address + "]" : address) {
    const auto handle = [this](const httplib::Request& request, httplib::Response& response) {
      Serve(request, response);
    };
    server_.Get(".*", handle);
    server_.Post(".*", handle);
    server_.Put(".*", handle);
    server_.Patch(".*", handle);
    server_.Delete(".*", handle);
    server_.Options(".*", handle);
    server_.set_keep_alive_max_count(1000);  // a client that keeps its connection keeps it
    server_.set_tcp_nodelay(true);           // no delayed-ACK wait between header and body writes
    port_ = server_.bind_to_any_port(address);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() is only heard once the loop runs; clients may connect earlier (the socket listens).
    while (!server_.is_running()) std::this_thread::yield();
  }

  ~ScriptedHttpServer() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }

  ScriptedHttpServer(const ScriptedHttpServer&) = delete;
  ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

  int Port() const { return port_; }
  // "http://127.0.0.1:<port>" (or "http://[::1]:<port>") followed by `prefix`.
  std::string BaseUrl(const std::string& prefix = "") const {
    return "http://" + host_ + ":" + std::to_string(port_) + prefix;
  }

  // The same answer to every request for `path`.
  void Answer(const std::string& path, int status, std::string body = "",
              std::string contentType = "application/json") {
    Answer(path, ScriptedAnswer{status, std::move(body), std::move(contentType), {}});
  }
  void Answer(const std::string& path, ScriptedAnswer answer) {
    Handle(path, [answer = std::move(answer)](const RecordedRequest&) { return answer; });
  }
  // One answer per request, in order; the last one repeats.
  void AnswerInTurn(const std::string& path, std::vector<ScriptedAnswer> answers) {
    auto queue = std::make_shared<std::deque<ScriptedAnswer>>(answers.begin(), answers.end());
    auto mutex = std::make_shared<std::mutex>();
    Handle(path, [queue, mutex](const RecordedRequest&) {
      std::lock_guard lock(*mutex);
      ScriptedAnswer next = queue->front();
      if (queue->size() > 1) queue->pop_front();
      return next;
    });
  }
  // Computes each answer; runs on the server's threads.
  void Handle(const std::string& path, Handler handler) {
    std::lock_guard lock(mutex_);
    handlers_[path] = std::move(handler);
  }
  // The answer for paths without a script (404 with an empty body unless set).
  void AnswerOthers(ScriptedAnswer answer) {
    std::lock_guard lock(mutex_);
    fallback_ = std::move(answer);
  }

  std::vector<RecordedRequest> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  std::vector<RecordedRequest> RequestsTo(const std::string& path) const {
    std::lock_guard lock(mutex_);
    std::vector<RecordedRequest> selected;
    for (const auto& request : requests_)
      if (request.path == path) selected.push_back(request);
    return selected;
  }
  std::size_t CountTo(const std::string& path) const { return RequestsTo(path).size(); }
  // The paths requested, in order.
  std::vector<std::string> Paths() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> paths;
    for (const auto& request : requests_) paths.push_back(request.path);
    return paths;
  }
  void ClearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
  }

  // An address on which nothing listens (a port that was just free), for "no answer" cases.
  static std::string UnusedBaseUrl(const std::string& prefix = "") {
    return "http://127.0.0.1:" + std::to_string(PortaLivre()) + prefix;
  }

  // Decodes an application/x-www-form-urlencoded body, keeping the order of the fields.
  static std::vector<std::pair<std::string, std::string>> DecodeForm(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> fields;
    std::size_t start = 0;
    while (start <= body.size() && !body.empty()) {
      std::size_t end = body.find('&', start);
      if (end == std::string::npos) end = body.size();
      const std::string pair = body.substr(start, end - start);
      const std::size_t equals = pair.find('=');
      if (!pair.empty())
        fields.emplace_back(
            httplib::detail::decode_url(pair.substr(0, equals), true),
            equals == std::string::npos ? "" : httplib::detail::decode_url(pair.substr(equals + 1), true));
      start = end + 1;
    }
    return fields;
  }

 private:
  void Serve(const httplib::Request& request, httplib::Response& response) {
    RecordedRequest recorded;
    recorded.method = request.method;
    recorded.target = request.target;
    recorded.path = request.path;
    const auto queryStart = request.target.find('?');
    if (queryStart != std::string::npos) recorded.query = request.target.substr(queryStart + 1);
    for (const auto& [key, value] : request.headers) recorded.headers.emplace_back(key, value);
    recorded.body = request.body;
    recorded.remotePort = request.remote_port;
    if (request.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded"))
      recorded.form = DecodeForm(request.body);

    Handler handler;
    ScriptedAnswer answer;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(recorded);
      const auto found = handlers_.find(recorded.path);
      if (found != handlers_.end())
        handler = found->second;
      else
        answer = fallback_;
    }
    if (handler) answer = handler(recorded);
    response.status = answer.status;
    for (const auto& [key, value] : answer.headers) response.set_header(key, value);
    if (!answer.body.empty() || answer.status != 204) response.set_content(answer.body, answer.contentType);
  }

  const std::string host_;  // as it stands in an address
  httplib::Server server_;
  int port_ = -1;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::map<std::string, Handler> handlers_;
  ScriptedAnswer fallback_{404, "", "text/plain", {}};
  std::vector<RecordedRequest> requests_;
};
