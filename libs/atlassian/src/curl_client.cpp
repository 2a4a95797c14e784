/*
 * Performs one HTTPS GET per call through libcurl's easy interface and hands back either the
 * status with the whole body or an error text. Options go in through a setter that remembers the
 * first failure, so one check before the transfer covers them. During the transfer libcurl passes
 * the body piece by piece to a callback that fills a bounded sink. The handle and lists are freed
 * on every return path by their owners.
 */
#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "tessel/atlassian/http.hpp"

namespace tessel::atlassian {
namespace {

struct EasyHandleDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyHandleDeleter>;
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

// Collects the reply body up to a bound; a longer body ends the transfer.
struct BodySink {
  std::string body;
  std::size_t limit = 0;
  bool over_limit = false;
};

// Returning less than `length` makes libcurl abort the transfer with a write error, so
// `over_limit` records the real reason for `get`.
std::size_t collect_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& sink = *static_cast<BodySink*>(user);
  const std::size_t length = size * count;
  // The body never grows past `limit`, so the subtraction cannot wrap. With a limit of 10 and 8
  // bytes held, 2 more fit and 3 are refused whole.
  if (length > sink.limit - sink.body.size()) {
    sink.over_limit = true;
    return 0;
  }
  sink.body.append(data, length);
  return length;
}

// Adds one entry to `list`; returns false when out of memory (the old list is kept either way).
bool append(HeaderList& list, const std::string& entry) {
  curl_slist* longer = curl_slist_append(list.get(), entry.c_str());
  if (longer == nullptr) return false;
  // Appending to a non-empty list returns the same head, so resetting without releasing first
  // would free the list just extended.
  static_cast<void>(list.release());
  list.reset(longer);
  return true;
}

// Sets the options of one request, keeping the first failure.
class Setter {
 public:
  explicit Setter(CURL* handle) : handle_(handle) {}

  // `curl_easy_setopt` is variadic and converts nothing, so `Value` must be exactly the type the
  // option expects, hence the `1L` and the casts at the calls.
  template <typename Value>
  void operator()(CURLoption option, Value value) {
    if (result_ == CURLE_OK) result_ = curl_easy_setopt(handle_, option, value);
  }
  CURLcode result() const { return result_; }

 private:
  CURL* handle_;
  CURLcode result_ = CURLE_OK;
};

std::string text_of(CURLcode code, const char* detail) {
  return detail[0] != '\0' ? std::string(detail) : std::string(curl_easy_strerror(code));
}

}  // namespace

std::expected<HttpReply, std::string> CurlClient::get(const HttpRequest& request) const {
  static std::once_flag initialised;
  std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  EasyHandle handle(curl_easy_init());
  if (!handle) return std::unexpected(std::string(curl_easy_strerror(CURLE_FAILED_INIT)));
  HeaderList headers;
  HeaderList connect_to;
  if (!append(headers, "Accept: " + request.accept)) {
    return std::unexpected(std::string(curl_easy_strerror(CURLE_OUT_OF_MEMORY)));
  }
  for (const std::string& entry : options_.connect_to) {
    if (!append(connect_to, entry)) {
      return std::unexpected(std::string(curl_easy_strerror(CURLE_OUT_OF_MEMORY)));
    }
  }

  // libcurl keeps pointers to the sink, the error buffer and the lists, so they must outlive the
  // transfer.
  BodySink sink;
  sink.limit = options_.max_body_bytes;
  char detail[CURL_ERROR_SIZE] = "";
  Setter set(handle.get());
  set(CURLOPT_ERRORBUFFER, detail);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_URL, request.url.c_str());
  set(CURLOPT_PROTOCOLS_STR, "https");
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connect_timeout.count()));
  set(CURLOPT_TIMEOUT_MS, static_cast<long>(options_.total_timeout.count()));
  set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.max_body_bytes));
  set(CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
  set(CURLOPT_USERNAME, request.user.c_str());
  set(CURLOPT_PASSWORD, request.password.c_str());
  set(CURLOPT_HTTPHEADER, headers.get());
  set(CURLOPT_WRITEFUNCTION, &collect_body);
  set(CURLOPT_WRITEDATA, &sink);
  if (!options_.ca_file.empty()) set(CURLOPT_CAINFO, options_.ca_file.c_str());
  if (connect_to) set(CURLOPT_CONNECT_TO, connect_to.get());
  if (set.result() != CURLE_OK) return std::unexpected(text_of(set.result(), detail));

  const CURLcode result = curl_easy_perform(handle.get());
  // A declared length above the bound is refused by libcurl itself; an undeclared one is caught by
  // the sink. Both give the same text.
  if (sink.over_limit || result == CURLE_FILESIZE_EXCEEDED) {
    return std::unexpected(std::string(curl_easy_strerror(CURLE_FILESIZE_EXCEEDED)));
  }
  // A 404 or a redirect still counts as success here; `authed_get` judges the status.
  if (result != CURLE_OK) return std::unexpected(text_of(result, detail));
  long status = 0;
  curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status);
  return HttpReply{.status = static_cast<std::uint16_t>(status), .body = std::move(sink.body)};
}

}  // namespace tessel::atlassian
