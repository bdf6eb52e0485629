// stride events: prints the analytics event log of the data folder, one event a line:
//   TIME  PROVIDER  NAME  PARAMETERS  session SESSION
// With --follow it keeps printing events as the game appends them (and after the log is rotated)
// until interrupted.

#include "app/Options.h"
#include "engine/core/Application.h"
#include "engine/services/EventLog.h"

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t k_maxLine = 64 * 1024;
constexpr auto k_pollInterval = std::chrono::milliseconds(200);

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

std::string Format(const engine::AnalyticsEvent& e) {
    std::string params;
    for (const auto& p : e.parameters) {
        if (!params.empty()) params += ' ';
        params += p.name + '=';
        if (const auto* s = std::get_if<std::string>(&p.value)) params += '"' + *s + '"';
        else params += std::to_string(std::get<int64_t>(p.value));
    }
    return e.time + "  " + e.provider + "  " + e.name + "  " + (params.empty() ? "-" : params) + "  session " +
           e.session;
}

// Prints the complete lines from the stream's position on; returns false on a read error.
// A partial last line (being written) stays unread for the next round.
void PrintNew(std::ifstream& in, std::streamoff& offset, uint64_t& lineNumber, const fs::path& file) {
    in.clear();
    in.seekg(offset);
    std::string line;
    while (true) {
        line.clear();
        char c;
        bool complete = false;
        while (in.get(c)) {
            if (c == '\n') {
                complete = true;
                break;
            }
            if (line.size() <= k_maxLine) line += c;
        }
        if (!complete) break;
        offset = in.tellg();
        ++lineNumber;
        engine::AnalyticsEvent event;
        if (line.size() > k_maxLine) {
            std::cerr << "stride: " << file.string() << ":" << lineNumber << ": line too long, skipped\n";
        } else if (!line.empty() && engine::EventLog::FromLine(line, event)) {
            std::cout << Format(event) << "\n";
        } else if (!line.empty()) {
            std::cerr << "stride: " << file.string() << ":" << lineNumber << ": not an event, skipped\n";
        }
    }
    std::cout.flush();
}

bool IsRegular(const fs::path& file, ino_t* inode = nullptr, off_t* size = nullptr) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (inode) *inode = st.st_ino;
    if (size) *size = st.st_size;
    return true;
}

}  // namespace

int RunEvents(const Options& o) {
    const fs::path folder = o.dataDir.empty() ? engine::Application::DefaultDataPath() : fs::path(o.dataDir);
    const fs::path file = folder / engine::EventLog::k_fileName;
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        if (!o.eventsFollow) {
            std::cerr << "stride: no analytics events yet (" << file.string() << " does not exist)\n";
            return 0;
        }
    } else if (!IsRegular(file)) {
        std::cerr << "stride: " << file.string() << " is not a regular file\n";
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::ifstream in;
    std::streamoff offset = 0;
    uint64_t lineNumber = 0;
    ino_t inode = 0;
    auto open = [&] {
        in.close();
        in.clear();
        offset = 0;
        lineNumber = 0;
        off_t size = 0;
        if (!IsRegular(file, &inode, &size)) return false;
        in.open(file, std::ios::binary);
        return in.is_open();
    };
    if (open()) PrintNew(in, offset, lineNumber, file);
    while (o.eventsFollow && !g_stop) {
        std::this_thread::sleep_for(k_pollInterval);
        ino_t now = 0;
        off_t size = 0;
        const bool there = IsRegular(file, &now, &size);
        // A rotated or replaced log starts over from its beginning.
        if (there && (!in.is_open() || now != inode || size < offset)) {
            if (!open()) continue;
        }
        if (in.is_open()) PrintNew(in, offset, lineNumber, file);
    }
    return 0;
}
