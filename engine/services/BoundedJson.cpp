/*
 * Loads JSON only after its size and nesting have been checked. ReadJsonBounded opens the file,
 * checks type and size on the descriptor, reads the bytes and passes them to ParseJsonBounded,
 * which repeats the size check on what was actually read. Every failure closes the descriptor,
 * leaves out as null and puts the reason in error.
 */
#include "engine/services/BoundedJson.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

// A plain scan, not a validation: bracket kinds need not match. {"a":[1,"]"]} gives 2, since the
// bracket inside the string is skipped.
int JsonNestingDepth(std::string_view text) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is passed over, so an escaped quote does not end the
            // string.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') deepest = std::max(deepest, ++depth);
        else if ((c == ']' || c == '}') && depth > 0) --depth;
    }
    return deepest;
}

bool ParseJsonBounded(std::string_view text, const JsonBounds& bounds, nlohmann::json& out, std::string& error) {
    out = nlohmann::json();
    if (text.size() > bounds.maxBytes) {
        error = "larger than " + std::to_string(bounds.maxBytes) + " bytes";
        return false;
    }
    // Measured before parsing, so text that is too deep does not reach the parser.
    if (JsonNestingDepth(text) > bounds.maxDepth) {
        error = "nested deeper than " + std::to_string(bounds.maxDepth) + " levels";
        return false;
    }
    // With exceptions turned off, bad input comes back as a discarded value.
    out = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (out.is_discarded()) {
        // Callers get null rather than the discarded marker.
        out = nlohmann::json();
        error = "not valid JSON";
        return false;
    }
    return true;
}

bool ReadJsonBounded(const std::filesystem::path& path, const JsonBounds& bounds, nlohmann::json& out,
                     std::string& error) {
    out = nlohmann::json();
    // Opened first and checked through the descriptor, so the file checked is the file read.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = errno == ENOENT ? "no such file" : std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    struct stat st {};
    // O_NONBLOCK keeps the open from waiting on a FIFO with no writer; the FIFO is then turned
    // away here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "not a regular file";
        return false;
    }
    if (static_cast<unsigned long long>(st.st_size) > bounds.maxBytes) {
        ::close(fd);
        error = "larger than " + std::to_string(bounds.maxBytes) + " bytes";
        return false;
    }
    std::string text;
    text.resize(static_cast<std::size_t>(st.st_size) + 1);  // one more, to see a file that grew meanwhile
    std::size_t got = 0;
    // A read may return fewer bytes than asked for, so it goes on until end of file or a full
    // buffer.
    while (got < text.size()) {
        ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::string("cannot read: ") + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text.resize(got);
    // A file of exactly maxBytes that grew after fstat fills the extra byte and is refused here as
    // too large.
    return ParseJsonBounded(text, bounds, out, error);
}

}  // namespace engine
