#pragma once
// Posts analytics events in batches to the collector address of the configuration.
//
// Only https addresses are used, and plain http to a loopback address (127.0.0.0/8, localhost, [::1])
// so that tests can run a collector of their own. Events wait in a queue that is kept in
// analytics-queue.json of the data folder (replaced atomically on every change, read back within
// bounds at start), so nothing is lost while offline or across runs. One batch is in flight at a
// time, in order; a failed post is retried after a back-off that doubles from retryInitial up to
// retryMax. Each batch carries its sequence number so that a collector can drop a repeat.
//
// The post itself runs on a worker thread (libcurl); its result comes back through the main-thread
// queue, so the queue file and the batch state are only touched on the main thread.

#include "engine/services/AnalyticsService.h"
#include "engine/services/ServiceConfig.h"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace engine {

class ServiceHub;

class CollectorClient {
public:
    static constexpr const char* k_queueFileName = "analytics-queue.json";

    CollectorClient(ServiceHub& hub, const CollectorConfig& config, std::filesystem::path folder);
    ~CollectorClient();
    CollectorClient(const CollectorClient&) = delete;
    CollectorClient& operator=(const CollectorClient&) = delete;

    // Whether `url` may be posted to: https, or http to a loopback host.
    static bool IsAllowedUrl(const std::string& url, std::string* why = nullptr);

    bool active() const { return m_active; }
    void Enqueue(const AnalyticsEvent& event);
    // Main thread, every frame: starts a post when one is due.
    void Tick(double now);

    std::size_t queued() const { return m_queue.size(); }
    bool inFlight() const { return m_inFlight; }
    uint64_t nextBatch() const { return m_nextBatch; }
    int failures() const { return m_failures; }
    double retryAt() const { return m_retryAt; }
    std::filesystem::path queueFile() const { return m_folder / k_queueFileName; }

private:
    struct Job {
        std::string url;
        std::string body;
        uint64_t batch = 0;
        double timeout = 10;
    };
    struct Shared;

    void LoadQueue();
    void SaveQueue();
    void StartPost(double now);
    void OnPosted(uint64_t batch, std::size_t count, bool ok, const std::string& error, double now);
    static void Worker(std::shared_ptr<Shared> shared);

    ServiceHub& m_hub;
    CollectorConfig m_config;
    std::filesystem::path m_folder;
    bool m_active = false;
    std::deque<nlohmann::ordered_json> m_queue;
    uint64_t m_nextBatch = 1;
    bool m_inFlight = false;
    std::size_t m_inFlightCount = 0;
    double m_oldestAt = -1;     // when the oldest queued event arrived (this run)
    double m_retryAt = 0;
    double m_backoff = 0;
    int m_failures = 0;
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};

}  // namespace engine
