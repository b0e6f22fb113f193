/*
 * Filesystem helpers that report every failure as a return value, built on std::filesystem with
 * error codes and on POSIX calls where durability matters. An atomic write runs openSibling,
 * writeAll, fsync, close, rename and syncDirectory in that order, and the shared syncsWrites
 * switch lets both sync steps be skipped. A temporary's name is kTemporaryMark, the target's name,
 * a dot and a UUID; atomicWriteTarget parses that layout back, so the two must agree.
 */
#include "FileManager.h"

#include "Paths.h"
#include "Uuid.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace base {

namespace {

// Loops because write may take fewer bytes than asked; an interrupted call is retried, while an
// error or a zero-byte write fails instead of spinning.
bool writeAll(int fd, const uint8_t *bytes, size_t length) {
    while (length > 0) {
        ssize_t n = ::write(fd, bytes, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        length -= size_t(n);
    }
    return true;
}

// atomicWriteTarget relies on this same leading character to recognise a temporary.
constexpr char kTemporaryMark = '.';

// Whether the text is laid out as newUuid() makes it.
bool isUuid(std::string_view text) {
    // 32 hex digits with hyphens at 8, 13, 18 and 23; either letter case passes.
    constexpr size_t kLength = 36;
    if (text.size() != kLength)
        return false;
    for (size_t i = 0; i < kLength; ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

// Opens a new file beside `path`, with the permissions a plain new file would get.
int openSibling(const fs::path &path, std::string &tempPath, unsigned mode) {
    // O_EXCL makes open refuse an existing name, so a clash gets a fresh UUID, up to eight tries;
    // any other error returns at once.
    for (int attempt = 0; attempt < 8; ++attempt) {
        tempPath =
            (path.parent_path() / (kTemporaryMark + path.filename().string() + "." + newUuid())).string();
        int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(mode));
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Read and written from any thread, hence atomic.
std::atomic<bool> syncsWrites{true};

void syncDirectory(const fs::path &dir) {
    if (!syncsWrites.load())
        return;
    // A bare file name has an empty parent, meaning the current directory. Syncing the directory
    // makes the rename itself durable; a directory that cannot be opened is skipped.
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool FileManager::exists(const std::string &path, bool *isDir) {
    std::error_code ec;
    // status follows symbolic links, so a dangling link counts as absent, and any error answers
    // false.
    auto status = fs::status(path, ec);
    bool found = !ec && fs::exists(status);
    if (isDir)
        *isDir = found && fs::is_directory(status);
    return found;
}

bool FileManager::createDirectory(const std::string &path, bool intermediates) {
    std::error_code ec;
    if (intermediates) {
        // Judged by the result, not the error code: an existing directory passes, a file in the
        // way fails.
        fs::create_directories(path, ec);
        return fs::is_directory(path, ec);
    }
    return fs::create_directory(path, ec) && !ec;
}

bool FileManager::remove(const std::string &path) {
    std::error_code ec;
    auto removed = fs::remove_all(path, ec);
    // remove_all answers 0 when nothing existed and -1 on error; both fail.
    return !ec && removed != 0 && removed != static_cast<std::uintmax_t>(-1);
}

std::vector<std::string> FileManager::subpaths(const std::string &dir) {
    std::vector<std::string> out;
    std::error_code ec;
    // Stops at the first error with what it has gathered; sorting puts "a" before "a/b.txt".
    fs::recursive_directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec))
        out.push_back(fs::relative(it->path(), dir, ec).string());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> FileManager::contents(const std::string &dir) {
    std::vector<std::string> out;
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec))
        out.push_back(it->path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<Data> FileManager::read(const std::string &path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reading to the end sets eof and fail as expected; only bad marks a read error.
    if (in.bad())
        return std::nullopt;
    return Data(std::move(bytes));
}

bool FileManager::writeAtomically(const std::string &path, const Data &data, unsigned mode) {
    fs::path target(path);
    std::error_code ec;
    if (target.filename().empty() || fs::is_directory(target, ec))
        return false;
    std::string tempPath;
    int fd = openSibling(target, tempPath, mode);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, data.bytes(), data.length()) && (!syncsWrites.load() || ::fsync(fd) == 0);
    // close runs even after a failed write, and its own failure fails the write too.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(tempPath.c_str(), path.c_str()) == 0;
    // The temporary is removed on any failure, leaving the old file as it was.
    if (!ok) {
        ::unlink(tempPath.c_str());
        return false;
    }
    syncDirectory(target.parent_path());
    return true;
}

std::optional<std::string> FileManager::atomicWriteTarget(const std::string &fileName) {
    // For ".a.plist.<uuid>", rfind finds the dot before the UUID and the answer runs from index 1
    // up to it, "a.plist"; dot < 2 rejects names whose target would be empty.
    const size_t dot = fileName.rfind('.');
    if (fileName.empty() || fileName[0] != kTemporaryMark || dot == std::string::npos || dot < 2 ||
        !isUuid(std::string_view(fileName).substr(dot + 1)))
        return std::nullopt;
    return fileName.substr(1, dot - 1);
}

std::optional<std::string> FileManager::keepAside(const std::string &path, const std::string &suffix) {
    std::string aside = path + suffix;
    // With "p.bad" taken this tries "p.bad-2", then "p.bad-3"; the check and the rename are
    // separate steps.
    for (int n = 2; exists(aside); ++n)
        aside = path + suffix + "-" + std::to_string(n);
    std::error_code ec;
    fs::rename(path, aside, ec);
    return ec ? std::nullopt : std::optional(aside);
}

void FileManager::setSyncsWrites(bool syncs) {
    syncsWrites.store(syncs);
}

std::string FileManager::uniqueTemporaryPath() {
    return Paths::join(Paths::temporary(), newUuid());
}

} // namespace base
