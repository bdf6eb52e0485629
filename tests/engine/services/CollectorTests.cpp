/*
 * Runs the collector client against real loopback sockets. A small HTTP server on its own thread
 * records the posted JSON, while the test thread steps engine frames and polls the client until
 * its queue drains or a frame limit is reached. The address goes into the configuration before the
 * first Hub() call, because that call installs the services with it. Events enter through the
 * analytics service, and the recorded bodies are then compared by event name and batch number.
 */
#include "engine/services/AnalyticsService.h"
#include "engine/services/CollectorClient.h"

#include "tests/engine/services/ServiceTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace services_test {
namespace {

// A collector on 127.0.0.1 that answers every POST with 200 and keeps the bodies, in arrival order.
// It serves until stopped; each accept waits at most 100 ms so that stopping is prompt.
class LoopbackCollector {
public:
    explicit LoopbackCollector(int port = 0) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        // After a failed bind or listen no thread is started; the destructor copes because it
        // joins only a joinable thread.
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_fd, 8) != 0) {
            ADD_FAILURE() << "cannot listen on 127.0.0.1:" << port;
            return;
        }
        // With port 0 the kernel picks a port, so the real number has to be read back from the
        // socket.
        socklen_t len = sizeof addr;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        this->port = ntohs(addr.sin_port);
        // On a listening socket the receive timeout also limits accept: 100000 microseconds is 100
        // ms. Without it Serve could block in accept for good, and the join in the destructor
        // would hang.
        timeval tv{0, 100000};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        m_thread = std::thread([this] { Serve(); });
    }
    ~LoopbackCollector() {
        // The order matters: raise the flag, wait for Serve to leave its loop, then close the
        // socket, so the thread does not use a closed descriptor.
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_fd >= 0) ::close(m_fd);
    }
    // Returns a copy made under the lock, so a test can inspect it while Serve goes on appending.
    std::vector<nlohmann::json> Bodies() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bodies;
    }
    int port = 0;

private:
    void Serve() {
        while (!m_stop) {
            int c = ::accept(m_fd, nullptr, nullptr);
            // A timed-out accept ends up here, which leads back to the test of m_stop.
            if (c < 0) continue;
            // A client that connects and then stalls makes recv fail after 2 s instead of holding
            // up the server.
            timeval tv{2, 0};
            ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            std::string request;
            char buf[4096];
            // Total request size in bytes, unknown until the blank line after the headers has
            // arrived. With headers ending at offset 50 and a body of 20 bytes it becomes 50 + 4 +
            // 20 = 74, and reading stops there rather than waiting for the client to close.
            std::size_t need = std::string::npos;
            while (true) {
                ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, static_cast<std::size_t>(n));
                auto headerEnd = request.find("\r\n\r\n");
                if (headerEnd != std::string::npos && need == std::string::npos) {
                    auto cl = request.find("Content-Length: ");
                    // 16 is the length of "Content-Length: "; stoul stops at the carriage return
                    // after the digits. Without the header the body counts as empty.
                    std::size_t length = cl == std::string::npos ? 0 : std::stoul(request.substr(cl + 16));
                    need = headerEnd + 4 + length;
                }
                if (need != std::string::npos && request.size() >= need) break;
            }
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(c);
            auto headerEnd = request.find("\r\n\r\n");
            if (headerEnd == std::string::npos) continue;
            std::lock_guard<std::mutex> lock(m_mutex);
            // With exceptions turned off, a malformed body is stored as a discarded value; a throw
            // on this thread would end the whole test program.
            m_bodies.push_back(nlohmann::json::parse(request.substr(headerEnd + 4), nullptr, false));
        }
    }
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<nlohmann::json> m_bodies;
};

// A loopback port with nothing listening on it.
int FreePort() {
    // Binding to port 0 makes the kernel choose a number; closing the socket gives it up again, so
    // a test can point the client at it first and start a LoopbackCollector there later.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

TEST(CollectorUrl, OnlyHttpsOrPlainHttpToALoopbackAddress) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://collector.example/v1/batch", true},
        {"HTTPS://collector.example", true},
        {"http://127.0.0.1:8080/batch", true},
        {"http://127.3.4.5/batch", true},
        {"http://localhost:9/x", true},
        {"http://[::1]:9/x", true},
        {"http://collector.example/batch", false},
        {"http://10.0.0.1/batch", false},
        {"http://127.0.0.1.example/batch", false},
        {"http://user@127.0.0.1@evil.example/", false},
        {"ftp://127.0.0.1/x", false},
        {"https://", false},
        {"https://a b", false},
        {"file:///etc/passwd", false},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::CollectorClient::IsAllowedUrl(c.url), c.allowed) << c.url;
}

class Collector : public ServiceTest {
protected:
    void Configure(int port) {
        config.analytics.collector.url = "http://127.0.0.1:" + std::to_string(port) + "/batch";
        // Batches of 3 split seven events into 3, 3 and 1, hence the expected batch numbers 1, 2,
        // 3; four events give 3 and 1, hence 1, 2.
        config.analytics.collector.batchSize = 3;
        config.analytics.collector.flushSeconds = 1;
        config.analytics.collector.retryInitial = 0.5;
        config.analytics.collector.retryMax = 2;
        config.analytics.collector.timeoutSeconds = 5;
    }
    void Send(int from, int to) {
        // The range is half-open: Send(5, 6) logs e5 alone. Collection starts switched off, so it
        // is enabled before logging.
        engine::AnalyticsService& a = Hub().analytics("Ember");
        a.SetAnalyticsCollectionEnabled(true);
        for (int i = from; i < to; ++i) a.LogEvent("e" + std::to_string(i));
    }
    // Frames of 0.1 s, with a short real pause for the worker, until `done` or a bounded count.
    template <class F>
    bool RunUntil(F done, int maxFrames = 600) {
        // The default of 600 frames is 60 s of engine time but at least 3 s of real time, since
        // the worker needs real time for its socket calls.
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            rt->Frame(0.1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Looks once more, because the last frame may have fulfilled the condition.
        return done();
    }
    static std::vector<std::string> Names(const std::vector<nlohmann::json>& bodies, std::vector<uint64_t>* batches) {
        std::vector<std::string> names;
        for (const auto& b : bodies) {
            // A body without a batch number is recorded as 0, which matches none of the expected
            // lists.
            if (batches) batches->push_back(b.value("batch", uint64_t{0}));
            for (const auto& e : b["events"]) names.push_back(e["name"]);
        }
        return names;
    }
};

TEST_F(Collector, BatchesArriveOnceEachInOrderAfterTheCollectorWasDown) {
    const int port = FreePort();
    Configure(port);
    Send(0, 7);
    engine::CollectorClient& client = Hub().collector();
    ASSERT_TRUE(client.active());
    // Down: posts fail and back off, and the events stay queued (and on disk).
    ASSERT_TRUE(RunUntil([&] { return client.failures() >= 3; }));
    EXPECT_EQ(client.queued(), 7u);
    EXPECT_TRUE(fs::exists(client.queueFile()));

    // Takes the very port the client has been failing to reach, so recovery needs no change of
    // configuration.
    LoopbackCollector collector(port);
    ASSERT_TRUE(RunUntil([&] { return client.queued() == 0 && !client.inFlight(); }));
    std::vector<uint64_t> batches;
    const auto names = Names(collector.Bodies(), &batches);
    EXPECT_EQ(names, (std::vector<std::string>{"e0", "e1", "e2", "e3", "e4", "e5", "e6"}));
    EXPECT_EQ(batches, (std::vector<uint64_t>{1, 2, 3}));
}

TEST_F(Collector, QueuedEventsSurviveARestartAndGoOutUnderTheSameBatchNumbers) {
    const int port = FreePort();
    Configure(port);
    Send(0, 4);
    // Waits until the failed post is finished, so the run ends with the events queued and none
    // under way.
    ASSERT_TRUE(RunUntil([&] { return Hub().collector().failures() >= 1 && !Hub().collector().inFlight(); }));
    rt.reset();  // the run ends while offline

    rt = std::make_unique<engine::Runtime>();
    LoopbackCollector collector(port);
    engine::CollectorClient& client = Hub().collector();
    // The new runtime has logged nothing, so these four can only come from the data folder, which
    // outlives the runtime.
    EXPECT_EQ(client.queued(), 4u);
    ASSERT_TRUE(RunUntil([&] { return client.queued() == 0 && !client.inFlight(); }));
    std::vector<uint64_t> batches;
    EXPECT_EQ(Names(collector.Bodies(), &batches), (std::vector<std::string>{"e0", "e1", "e2", "e3"}));
    EXPECT_EQ(batches, (std::vector<uint64_t>{1, 2}));
}

TEST_F(Collector, NothingIsSentBeforeConsent) {
    LoopbackCollector collector;
    Configure(collector.port);
    config.consent.required = true;
    Hub().consent().Update({}, nullptr);
    Seconds(0.2);
    Send(0, 5);
    // The condition stays false on purpose: all 40 frames run, 4 s of engine time against a flush
    // time of 1 s, so an event wrongly queued would have had time to go out.
    RunUntil([] { return false; }, 40);
    EXPECT_TRUE(collector.Bodies().empty());
    // Events logged before consent are dropped, not held back, which is why e5 arrives alone
    // below.
    EXPECT_EQ(Hub().collector().queued(), 0u);

    Hub().consent().Record(true);
    Send(5, 6);
    ASSERT_TRUE(RunUntil([&] { return !collector.Bodies().empty(); }));
    EXPECT_EQ(Names(collector.Bodies(), nullptr), (std::vector<std::string>{"e5"}));
}

TEST_F(Collector, APlainHttpAddressOutsideTheMachineIsRefused) {
    config.analytics.collector.url = "http://collector.example/batch";
    EXPECT_FALSE(Hub().collector().active());
    EXPECT_EQ(log.Count("plain http is only allowed to a loopback address"), 1);
}

}  // namespace
}  // namespace services_test
