/*
 * Formats each trace line in a fixed member buffer and hands it to a buffered stdio file. Write
 * does nothing until Open has succeeded. A failed write is only remembered in m_failed and comes
 * to light in Close, which flushes, syncs, closes and then renames the partial file. One object
 * can write several traces in turn, since Open first closes the one before.
 */
#include "engine/input/TraceWriter.h"

#include "engine/core/FloatChars.h"
#include "engine/core/Log.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>
#include <type_traits>
#include <unistd.h>

namespace engine {

namespace {

// Always returns false, so callers can report and leave in one statement. The message goes to the
// caller's string or to the log, not both.
bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    else Log::Error(message);
    return false;
}

// Appends into a fixed buffer; text that does not fit is cut (a state name is never that long).
class LineBuilder {
public:
    LineBuilder(char* begin, char* end) : m_at(begin), m_end(end) {}
    void Text(std::string_view s) {
        for (char c : s) Char(c);
    }
    void Char(char c) {
        if (m_at < m_end) *m_at++ = c;
    }
    template <class F>
    void Number(F v) {
        std::to_chars_result written;
        if constexpr (std::is_floating_point_v<F>) {
            // JSON has no spelling for NaN or infinity.
            if (!std::isfinite(v)) { Text("null"); return; }
            written = FloatToChars(m_at, m_end, v);
        } else {
            written = std::to_chars(m_at, m_end, v);
        }
        // A number that does not fit leaves m_at where it was, so it is left out whole instead of
        // being cut to a different value.
        if (written.ec == std::errc()) m_at = written.ptr;
    }
    void Vector(const Vector3& v) {
        Char('[');
        Number(v.x);
        Text(", ");
        Number(v.y);
        Text(", ");
        Number(v.z);
        Char(']');
    }
    void String(std::string_view s) {
        Char('"');
        for (char c : s) {
            // Plain char may be signed, and then UTF-8 bytes from 0x80 up would be negative and
            // pass for control characters below. As unsigned they are copied unchanged.
            const auto u = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') { Char('\\'); Char(c); }
            else if (u < 0x20) {
                static constexpr char k_hex[] = "0123456789abcdef";
                Text("\\u00");
                Char(k_hex[u >> 4]);
                Char(k_hex[u & 15]);
            } else Char(c);
        }
        Char('"');
    }
    char* end() const { return m_at; }

private:
    char* m_at;
    char* m_end;
};

}  // namespace

// With no error string to fill, a failure here goes to the log.
TraceWriter::~TraceWriter() { Close(); }

bool TraceWriter::Open(const std::filesystem::path& path, std::string* error) {
    Close();
    if (path.empty() || !path.has_filename()) return Fail(error, "cannot write trace '" + path.string() + "': not a file path");
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return Fail(error, "cannot write trace '" + path.string() + "': " + ec.message());
    m_path = path;
    m_partial = path;
    // Appends to the file name without a separator: run.jsonl becomes run.jsonl.partial. Both
    // names share a folder, so the later rename need not cross file systems.
    m_partial += ".partial";
    m_file = std::fopen(m_partial.c_str(), "wb");
    if (!m_file) return Fail(error, "cannot write trace '" + m_partial.string() + "': " + std::strerror(errno));
    m_failed = false;
    return true;
}

void TraceWriter::Write(uint64_t frame, double time, const Vector3& position, const Vector3& velocity,
                        std::string_view state, bool grounded) {
    if (!m_file) return;
    // The last byte stays free for the newline, so a cut line still ends its line.
    LineBuilder b(m_line.data(), m_line.data() + m_line.size() - 1);
    b.Text("{\"frame\": ");
    b.Number(frame);
    b.Text(", \"time\": ");
    b.Number(time);
    b.Text(", \"position\": ");
    b.Vector(position);
    b.Text(", \"velocity\": ");
    b.Vector(velocity);
    b.Text(", \"state\": ");
    b.String(state);
    b.Text(grounded ? ", \"grounded\": true}" : ", \"grounded\": false}");
    char* end = b.end();
    *end++ = '\n';
    const size_t size = static_cast<size_t>(end - m_line.data());
    if (std::fwrite(m_line.data(), 1, size, m_file) != size) m_failed = true;
}

bool TraceWriter::Close(std::string* error) {
    if (!m_file) return true;
    // fflush moves stdio's buffer to the system and fsync moves the system's copy to the disk, so
    // the order matters. A full disk may show only here, after each fwrite seemed to succeed.
    bool ok = !m_failed && std::fflush(m_file) == 0 && ::fsync(::fileno(m_file)) == 0;
    // Saved now because fclose may change errno.
    const int err = errno;
    // fclose stands left of && so that the file is closed even when an earlier step failed.
    ok = std::fclose(m_file) == 0 && ok;
    m_file = nullptr;
    if (!ok) return Fail(error, "cannot finish trace '" + m_partial.string() + "': " + std::strerror(err ? err : EIO));
    std::error_code ec;
    // Reached only when all went well; after a failure the lines stay under the partial name.
    std::filesystem::rename(m_partial, m_path, ec);
    if (ec) return Fail(error, "cannot rename trace '" + m_partial.string() + "' to '" + m_path.string() + "': " + ec.message());
    return true;
}

}  // namespace engine
