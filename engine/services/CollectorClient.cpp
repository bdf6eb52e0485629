/*
 * Posts analytics events in numbered batches to a configured address, keeping them in a file until
 * they are accepted or rejected. Enqueue appends and saves; Tick decides when a batch is due;
 * StartPost fixes the batch and passes a copy to a worker thread. The worker posts it and sends
 * the outcome through the hub's callback queue to OnPosted, which removes the batch or sets a
 * retry time. The queue and its counters belong to the main thread, and the two threads meet only
 * in Shared.
 */
#include "engine/services/CollectorClient.h"

#include "engine/core/FileIO.h"
#include "engine/core/Log.h"
#include "engine/services/BoundedJson.h"
#include "engine/services/EventLog.h"
#include "engine/services/ServiceHub.h"

// The browser build has no libcurl (nor threads): its collector stays off until it posts through the page.
#ifndef __EMSCRIPTEN__
#include "engine/render/LazyLibrary.h"

#include <curl/curl.h>
#endif

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <optional>

namespace engine {

namespace {

// 64 MiB and eight levels, for the program's own queue file.
constexpr JsonBounds k_queueBounds{64u << 20, 8};

std::string Lower(std::string s) {
    // tolower is undefined for negative values, which a plain char can hold, hence the cast.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The host part of scheme://[user@]host[:port]/...
std::string HostOf(const std::string& rest) {
    std::string authority = rest.substr(0, rest.find_first_of("/?#"));
    if (auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
    // An IPv6 literal holds colons of its own, so it is cut at the bracket: "[::1]:9000" gives
    // "[::1]". An unclosed bracket gives an empty host.
    if (!authority.empty() && authority.front() == '[') {
        auto close = authority.find(']');
        return close == std::string::npos ? std::string() : authority.substr(0, close + 1);
    }
    return authority.substr(0, authority.find(':'));
}

bool IsLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "[::1]") return true;
    // 127.0.0.0/8 written as a dotted quad.
    int parts = 0, value = -1;
    // Runs one step past the end so that the last number is checked by the same branch as those
    // before a dot.
    for (std::size_t i = 0; i <= host.size(); ++i) {
        if (i == host.size() || host[i] == '.') {
            // A value of -1 means no digit was seen, which refuses "127..0.1" and a trailing dot.
            if (value < 0 || value > 255) return false;
            if (parts == 0 && value != 127) return false;
            ++parts;
            value = -1;
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(host[i]))) return false;
        value = (value < 0 ? 0 : value * 10) + (host[i] - '0');
        // Checked after each digit, so a long run of digits cannot overflow the int.
        if (value > 255) return false;
    }
    // Short forms such as "127.1" have too few parts and are refused.
    return parts == 4;
}

#ifndef __EMSCRIPTEN__
// libcurl is opened when a collector is first configured, not at start-up: a run that posts nothing (the
// default, and every headless run) never maps it and the thirty-odd libraries it brings (TLS, Kerberos,
// LDAP), which cost a headless run's start more than all the rest.
struct CurlApi {
    CURLcode (*globalInit)(long) = nullptr;
    CURL* (*easyInit)() = nullptr;
    void (*easyReset)(CURL*) = nullptr;
    // Variadic, so the compiler converts nothing to the type libcurl expects: numeric options must
    // be passed as long or curl_off_t, as the L suffixes and casts in Worker do.
    CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easyPerform)(CURL*) = nullptr;
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
    const char* (*easyStrerror)(CURLcode) = nullptr;
    void (*easyCleanup)(CURL*) = nullptr;
    curl_slist* (*slistAppend)(curl_slist*, const char*) = nullptr;
    void (*slistFreeAll)(curl_slist*) = nullptr;
    bool ok = false;
    std::string error;
};

template <class F>
bool Bind(LazyLibrary& lib, const char* name, F& fn) {
    fn = reinterpret_cast<F>(lib.Find(name));
    return fn != nullptr;
}

const CurlApi& Curl() {
    // Initialised once even if the main thread and the worker arrive together.
    static const CurlApi api = [] {
        // Static, so the library object outlives this initialiser and the function pointers taken
        // from it.
        static LazyLibrary lib("libcurl.so.4");
        CurlApi a;
        // Binding stops at the first missing symbol and leaves the later pointers null, so test ok
        // before calling through any of them.
        a.ok = Bind(lib, "curl_global_init", a.globalInit) && Bind(lib, "curl_easy_init", a.easyInit) &&
               Bind(lib, "curl_easy_reset", a.easyReset) && Bind(lib, "curl_easy_setopt", a.easySetopt) &&
               Bind(lib, "curl_easy_perform", a.easyPerform) && Bind(lib, "curl_easy_getinfo", a.easyGetinfo) &&
               Bind(lib, "curl_easy_strerror", a.easyStrerror) && Bind(lib, "curl_easy_cleanup", a.easyCleanup) &&
               Bind(lib, "curl_slist_append", a.slistAppend) && Bind(lib, "curl_slist_free_all", a.slistFreeAll);
        if (!a.ok) a.error = lib.error();
        return a;
    }();
    return api;
}

void CurlGlobalInit() {
    static std::once_flag once;
    // libcurl's global set-up has to come before its other calls; the constructor runs this before
    // it starts the worker.
    std::call_once(once, [] {
        const CurlApi& curl = Curl();
        if (curl.ok) curl.globalInit(CURL_GLOBAL_DEFAULT);
        else Log::Warning("analytics collector: " + curl.error);
    });
}

// Reporting the full size tells libcurl that the data was handled; a smaller number would fail the
// transfer.
size_t DiscardBody(char*, size_t size, size_t count, void*) { return size * count; }
#endif

}  // namespace

// What the main thread and the worker share. The mutex guards job, stop and deliver, and both
// sides own the struct through a shared_ptr.
struct CollectorClient::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    // A single slot is enough, because m_inFlight holds back the next post until the last one has
    // been answered.
    std::optional<Job> job;
    bool stop = false;
    // Atomic because the progress callback reads it during a transfer, without the mutex.
    std::atomic<bool> abort{false};
    CallbackQueue* queue = nullptr;
    // Set by the worker for the main thread: batch, ok, error.
    std::function<void(uint64_t, bool, std::string)> deliver;
};

// Accepts https to a non-empty host, and plain http only to loopback. On refusal the reason goes
// to why, which may be null.
bool CollectorClient::IsAllowedUrl(const std::string& url, std::string* why) {
    auto refuse = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (url.size() > 2048) return refuse("the address is longer than 2048 characters");
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            return refuse("the address holds spaces or control characters");
    const std::string lower = Lower(url);
    std::string host;
    if (lower.rfind("https://", 0) == 0) {
        host = HostOf(lower.substr(8));
        if (host.empty()) return refuse("the address has no host");
        return true;
    }
    if (lower.rfind("http://", 0) == 0) {
        host = HostOf(lower.substr(7));
        if (IsLoopbackHost(host)) return true;
        return refuse("plain http is only allowed to a loopback address; use https");
    }
    return refuse("only https addresses are posted to");
}

CollectorClient::CollectorClient(ServiceHub& hub, const CollectorConfig& config, std::filesystem::path folder)
    : m_hub(hub), m_config(config), m_folder(std::move(folder)) {
    // Each early return leaves m_active false, which turns Enqueue and Tick into no-ops, and
    // m_shared null, which the destructor tests.
    if (m_config.url.empty()) return;
    std::string why;
    if (!IsAllowedUrl(m_config.url, &why)) {
        Log::Error("analytics collector disabled: " + why);
        return;
    }
#ifdef __EMSCRIPTEN__
    Log::Error("analytics collector disabled: this build cannot post to it yet");
    return;
#else
    m_active = true;
    LoadQueue();
    CurlGlobalInit();
    m_shared = std::make_shared<Shared>();
    m_shared->queue = &hub.queue();
    // The worker gets its own reference to the shared state and no pointer to this object, except
    // inside deliver.
    m_thread = std::thread(Worker, m_shared);
#endif
}

CollectorClient::~CollectorClient() {
    if (!m_shared) return;
    {
        // Setting stop under the mutex keeps the worker from missing the wake-up between testing
        // its condition and going to sleep.
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->stop = true;
        // Makes the progress callback cancel a running transfer, so the join below need not sit
        // out the whole time-out.
        m_shared->abort = true;
    }
    m_shared->wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void CollectorClient::LoadQueue() {
    const std::filesystem::path file = queueFile();
    std::error_code ec;
    // A missing file is the normal first run and passes silently. symlink_status does not follow
    // links, so a dangling link goes on to the reader and is moved aside.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return;
    nlohmann::json j;
    std::string error;
    if (!ReadJsonBounded(file, k_queueBounds, j, error) || !j.is_object() || !j.contains("events") ||
        !j["events"].is_array()) {
        // Kept aside rather than overwritten: its events may still be recovered by hand.
        MoveAside(file, error.empty() ? "not an analytics queue" : error);
        return;
    }
    // Batch numbers start at 1; a missing or negative value keeps the member's initial one.
    if (auto it = j.find("nextBatch"); it != j.end() && it->is_number_unsigned())
        m_nextBatch = std::max<uint64_t>(1, it->get<uint64_t>());
    for (const auto& e : j["events"])
        if (e.is_object()) m_queue.push_back(nlohmann::ordered_json(e));
    if (auto it = j.find("pendingCount"); it != j.end() && it->is_number_unsigned())
        m_inFlightCount = std::min<std::size_t>(it->get<std::size_t>(), m_queue.size());
    while (m_queue.size() > static_cast<std::size_t>(m_config.maxQueued)) m_queue.pop_front();
    // Trimming may have left fewer events than the pending count, which must not exceed the queue
    // because StartPost indexes by it.
    m_inFlightCount = std::min(m_inFlightCount, m_queue.size());
    if (!m_queue.empty()) {
        m_oldestAt = m_hub.now() - m_config.flushSeconds;  // left from an earlier run: due at once
        Log::Info("analytics collector: " + std::to_string(m_queue.size()) + " events waiting from an earlier run");
    }
}

// Rewrites the whole file. pendingCount records how many events at the front belong to the batch
// numbered nextBatch, so a later run can resend that batch.
void CollectorClient::SaveQueue() {
    nlohmann::ordered_json j;
    j["version"] = 1;
    j["nextBatch"] = m_nextBatch;
    j["pendingCount"] = m_inFlightCount;
    nlohmann::ordered_json events = nlohmann::ordered_json::array();
    for (const auto& e : m_queue) events.push_back(e);
    j["events"] = std::move(events);
    std::string error;
    // Invalid UTF-8 is replaced, as a throw here would come out of Enqueue.
    if (!WriteFileAtomic(queueFile(), j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n", &error))
        Log::Error("analytics collector: cannot keep the queue: " + error);
}

void CollectorClient::Enqueue(const AnalyticsEvent& event) {
    if (!m_active) return;
    // The waiting time counts from the first event put into an empty queue.
    if (m_queue.empty()) m_oldestAt = m_hub.now();
    m_queue.push_back(EventLog::ToJson(event));
    if (m_queue.size() > static_cast<std::size_t>(m_config.maxQueued)) {
        // The batch being posted stays whole; the oldest of the rest goes.
        std::size_t drop = m_inFlightCount < m_queue.size() ? m_inFlightCount : 0;
        // With maxQueued 100 and a pending batch of 20, the 101st event removes index 20; indices
        // 0 to 19 stay as they were for a retry.
        m_queue.erase(m_queue.begin() + static_cast<std::ptrdiff_t>(drop));
        Log::Warning("analytics collector: queue full, oldest event dropped");
    }
    // Saved for each event, so those still waiting outlast a run that ends abruptly.
    SaveQueue();
}

void CollectorClient::Tick(double now) {
    // One post at a time, and none while offline or before the retry time.
    if (!m_active || m_inFlight || m_queue.empty() || now < m_retryAt || !m_hub.online()) return;
    // A fixed batch with no post under way is one that failed or was left by an earlier run; it
    // goes again without waiting for size or age.
    const bool retrying = m_inFlightCount > 0;
    const bool full = m_queue.size() >= static_cast<std::size_t>(m_config.batchSize);
    const bool old = m_oldestAt >= 0 && now - m_oldestAt >= m_config.flushSeconds;
    if (retrying || full || old) StartPost(now);
}

void CollectorClient::StartPost(double) {
    if (m_inFlightCount == 0) {
        // The batch is fixed before its first attempt and kept in the queue file, so a retry (in this run
        // or the next) sends the same events under the same number.
        m_inFlightCount = std::min(m_queue.size(), static_cast<std::size_t>(m_config.batchSize));
        SaveQueue();
    }
    nlohmann::ordered_json body;
    body["batch"] = m_nextBatch;
    nlohmann::ordered_json events = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < m_inFlightCount; ++i) events.push_back(m_queue[i]);
    body["events"] = std::move(events);
    // The job holds copies, so the worker can read it while the main thread goes on changing the
    // queue.
    Job job{m_config.url, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), m_nextBatch,
            m_config.timeoutSeconds};
    m_inFlight = true;
    const std::size_t count = m_inFlightCount;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->job = std::move(job);
        CollectorClient* self = this;
        ServiceHub* hub = &m_hub;
        // Runs on the worker, where it only posts to the queue; OnPosted then runs on the main
        // thread in a pump. The hub comparison comes before self is used, so the client must live
        // as long as its hub.
        m_shared->deliver = [self, hub, count](uint64_t batch, bool ok, std::string error) {
            hub->queue().Post([self, hub, batch, count, ok, error] {
                if (ServiceHub::TryGet() == hub) self->OnPosted(batch, count, ok, error, hub->now());
            });
        };
    }
    // Notified after the lock is released, so the worker does not wake only to wait for the mutex.
    m_shared->wake.notify_one();
}

void CollectorClient::OnPosted(uint64_t batch, std::size_t count, bool ok, const std::string& error, double now) {
    m_inFlight = false;
    // An answer for any batch but the current one must not remove events.
    if (batch != m_nextBatch) return;
    // Worker starts its message with "rejected" when a retry would not help, so the two wordings
    // must stay in step.
    const bool rejected = !ok && error.rfind("rejected", 0) == 0;
    if (ok || rejected) {
        if (rejected) Log::Error("analytics collector: batch " + std::to_string(batch) + " " + error + "; dropped");
        const std::size_t n = std::min(count, m_queue.size());
        // Only the posted events go; those queued during the post lie behind them and stay.
        m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(n));
        m_inFlightCount = 0;
        // The number moves on only here, after acceptance or rejection, so a failed batch keeps
        // its own.
        ++m_nextBatch;
        m_failures = 0;
        m_backoff = 0;
        m_retryAt = 0;
        m_oldestAt = m_queue.empty() ? -1 : now;
        SaveQueue();
        return;
    }
    // m_inFlightCount is left as it is, so Tick resends the same batch once m_retryAt has passed.
    ++m_failures;
    // Doubles up to the limit: with retryInitial 5 and retryMax 60 the waits are 5, 10, 20, 40, 60
    // and 60 seconds.
    m_backoff = m_backoff <= 0 ? m_config.retryInitial : std::min(m_config.retryMax, m_backoff * 2);
    m_retryAt = now + m_backoff;
    // Logs the first failure and then each tenth, so a long outage does not flood the log.
    if (m_failures == 1 || m_failures % 10 == 0)
        Log::Warning("analytics collector: batch " + std::to_string(batch) + " not delivered (" + error +
                     "); retrying in " + std::to_string(m_backoff) + " s");
}

#ifdef __EMSCRIPTEN__
// Not started in this build, since the constructor returns before it creates the thread.
void CollectorClient::Worker(std::shared_ptr<Shared>) {}
#else
void CollectorClient::Worker(std::shared_ptr<Shared> shared) {
    const CurlApi& api = Curl();
    // One handle serves all jobs, which lets libcurl reuse an open connection.
    CURL* curl = api.ok ? api.easyInit() : nullptr;
    while (true) {
        Job job;
        std::function<void(uint64_t, bool, std::string)> deliver;
        {
            std::unique_lock<std::mutex> lock(shared->mutex);
            // The condition covers spurious wake-ups and a job stored before the worker began to
            // wait.
            shared->wake.wait(lock, [&] { return shared->stop || shared->job.has_value(); });
            // Stop wins over a waiting job. Its batch was saved by StartPost, so the next run can
            // send it.
            if (shared->stop) break;
            // Taken under the lock but posted without it, so the main thread does not wait on the
            // network.
            job = std::move(*shared->job);
            shared->job.reset();
            deliver = shared->deliver;
        }
        bool ok = false;
        std::string error;
        if (!curl) {
            // This does not count as a rejection, so the events stay queued and are retried.
            error = "no HTTP client";
        } else {
            // Clears the options of the last job but keeps live connections.
            api.easyReset(curl);
            curl_slist* headers = nullptr;
            headers = api.slistAppend(headers, "Content-Type: application/json");
            // Stays the same over retries, so a receiver can recognise a batch it already has.
            const std::string batchHeader = "X-Batch-Id: " + std::to_string(job.batch);
            headers = api.slistAppend(headers, batchHeader.c_str());
            api.easySetopt(curl, CURLOPT_URL, job.url.c_str());
            api.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
            // A redirect could lead to an address IsAllowedUrl has not checked. Its 3xx status
            // ends up in the last branch below and is retried.
            api.easySetopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
            // Keeps libcurl from using signals for time-outs, which do not suit a program with
            // several threads.
            api.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
            api.easySetopt(curl, CURLOPT_HTTPHEADER, headers);
            // libcurl keeps the pointer and does not copy, so job.body must stay unchanged until
            // the transfer ends. Setting it also makes the request a POST.
            api.easySetopt(curl, CURLOPT_POSTFIELDS, job.body.c_str());
            api.easySetopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.body.size()));
            // Seconds to whole milliseconds: 2.5 becomes 2500.
            api.easySetopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(job.timeout * 1000));
            // Connecting gets at most five seconds of the total, or less when the total is
            // shorter.
            api.easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::min(job.timeout, 5.0) * 1000));
            api.easySetopt(curl, CURLOPT_WRITEFUNCTION, DiscardBody);
            // Zero turns progress reports on; without them the abort callback below would not be
            // called.
            api.easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
            api.easySetopt(curl, CURLOPT_XFERINFODATA, shared.get());
            api.easySetopt(curl, CURLOPT_XFERINFOFUNCTION,
                             +[](void* p, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
                                 // A non-zero result makes libcurl cancel the transfer.
                                 return static_cast<Shared*>(p)->abort.load() ? 1 : 0;
                             });
            const CURLcode rc = api.easyPerform(curl);
            long status = 0;
            api.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
            // The list has to last through the transfer, so it is freed only now.
            api.slistFreeAll(headers);
            if (rc != CURLE_OK) {
                error = api.easyStrerror(rc);
            } else if (status >= 200 && status < 300) {
                ok = true;
            } else if (status >= 400 && status < 500 && status != 408 && status != 429) {
                // Other 4xx answers would come again for the same body, so OnPosted drops the
                // batch; 408 and 429 may pass with time and are retried.
                error = "rejected with HTTP " + std::to_string(status);
            } else {
                error = "HTTP " + std::to_string(status);
            }
        }
        // Called without the mutex held, on the worker's own copy of the function.
        if (deliver) deliver(job.batch, ok, std::move(error));
    }
    if (curl) api.easyCleanup(curl);
}
#endif

}  // namespace engine
