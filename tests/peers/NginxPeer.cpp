/*
 * Starts a real nginx as a child process in a fresh temporary folder and tears it down again. The
 * constructor makes the folder and served root, picks free loopback ports, makes a certificate
 * when HTTPS is asked for, writes the password file and the configuration config() builds, then
 * starts nginx in the foreground and waits on inotify for its pid file, which nginx writes once
 * its sockets are bound. pid_ is set only when that file appears, so running() tells whether the
 * start succeeded. The destructor ends the process and removes the whole folder; files served from
 * root_ are refilled by emptyRoot, writeFile and copyNewsRoot.
 */
#include "peers/NginxPeer.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <string_view>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace peers {

namespace {

constexpr const char *PidFileName = "nginx.pid";
// Where the news documents name their own host.
constexpr const char *HostMark = "__NEWS_HOST__";

// std::system answers the shell's exit status, so only a command that exits with 0 counts as
// success.
bool run(const std::string &command) {
    return std::system(command.c_str()) == 0;
}

// nginx writes its pid file once every listening socket is bound. Waits for that file to be
// written and closed, or for nginx to exit; the bound only turns a hung start into a failure.
bool awaitPidFile(int watch, pid_t pid) {
    constexpr int StartLimitMs = 30000;
    // pidfd_open gives a descriptor that polls readable once the process exits; when it fails (-1)
    // only the inotify watch is polled.
    const int exited = int(syscall(SYS_pidfd_open, pid, 0));
    pollfd fds[] = {{watch, POLLIN, 0}, {exited, POLLIN, 0}};
    bool written = false;
    // Ends on the pid file seen, a poll timeout or error, or nginx exiting. Each poll waits up to
    // 30 s, so an event for another file in the folder starts a new wait.
    while (!written && poll(fds, exited >= 0 ? 2 : 1, StartLimitMs) > 0 && !(fds[1].revents & POLLIN)) {
        alignas(inotify_event) char buffer[4096];
        const ssize_t n = read(watch, buffer, sizeof buffer);
        // Events vary in length: each header is followed by `len` bytes of name, so the offset
        // steps over both; only events with a name are compared.
        for (ssize_t at = 0; at < n;) {
            auto *event = reinterpret_cast<inotify_event *>(buffer + at);
            written |= event->len && std::string_view(event->name) == PidFileName;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    if (exited >= 0)
        close(exited);
    return written;
}

// A free loopback port for the server to listen on (a refused one is TcpPeer::closedPort()).
uint16_t freePort() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding port 0 lets the kernel choose a free port, read back with getsockname; the socket is
    // closed at once, leaving the port for nginx to bind.
    bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

} // namespace

NginxPeer::NginxPeer(Options options) {
    std::string pattern = (std::filesystem::temp_directory_path() / "qv-nginx-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place. On failure the constructor returns with dir_ empty and
    // pid_ -1, so running() is false and the destructor removes nothing.
    if (!mkdtemp(pattern.data()))
        return;
    dir_ = pattern;
    root_ = dir_ + "/www";
    // emptyRoot works on root_, so root_ must be set first.
    emptyRoot();
    std::filesystem::create_directories(dir_ + "/logs");
    port_ = freePort();
    if (options.https) {
        // config() adds the TLS server only when tlsPort_ is nonzero. If openssl fails, the
        // constructor returns before nginx is started.
        tlsPort_ = freePort();
        if (!run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
                 " -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " +
                 dir_ + "/key.pem -out " + dir_ + "/cert.pem >/dev/null 2>&1"))
            return;
    }
    // The password as it stands: no hashing program to start for each server.
    std::ofstream(dir_ + "/htpasswd") << "user:{PLAIN}pass\n";
    // config() reads dir_, root_, port_ and tlsPort_, all set above.
    std::ofstream(dir_ + "/nginx.conf") << config(options);

    std::string conf = dir_ + "/nginx.conf", errorLog = dir_ + "/logs/error.log";
    // -p makes the temporary folder nginx's prefix, -e sends even start-up errors to its log, and
    // "daemon off;" keeps nginx in the child itself, so pid is the process to watch and signal.
    const char *argv[] = {"nginx",      "-e", errorLog.c_str(), "-p",   dir_.c_str(), "-c",
                          conf.c_str(), "-g", "daemon off;",    nullptr};
    // Watched before nginx starts, so that the pid file cannot be written unseen.
    const int watch = inotify_init1(IN_CLOEXEC);
    // IN_CLOSE_WRITE reports a file only once it is closed after writing, so the pid file is whole
    // when seen.
    inotify_add_watch(watch, dir_.c_str(), IN_CLOSE_WRITE);
    // vfork: the test process may hold a whole market, and copying its page tables for a child that
    // only execs costs more than the server's start.
    pid_t pid = vfork();
    // Under vfork the child shares the parent's memory until exec, so it only calls prctl, execv
    // and _exit; _exit(127) reports a failed exec without running the parent's exit handlers.
    if (pid == 0) {
        // A test that dies must not leave its server behind.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        execv("/usr/sbin/nginx", const_cast<char **>(argv));
        _exit(127);
    }
    // An nginx that exits or never writes its pid file in time is killed and reaped; a failed
    // vfork (-1) leaves pid_ at -1 as well.
    if (pid > 0 && awaitPidFile(watch, pid)) {
        pid_ = pid;
    } else if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    close(watch);
}

NginxPeer::~NginxPeer() {
    if (pid_ > 0) {
        // waitpid blocks until nginx has exited, so the folder is removed only after nginx stops
        // writing into it.
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    if (!dir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
}

std::string NginxPeer::url(const std::string &path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string NginxPeer::tlsUrl(const std::string &path) const {
    return "https://127.0.0.1:" + std::to_string(tlsPort_) + path;
}

void NginxPeer::serveNewsRoot() const {
    copyNewsRoot(root_, url(""));
}

void NginxPeer::copyNewsRoot(const std::string &folder, const std::string &address) {
    namespace fs = std::filesystem;
    const fs::path source = QV_NEWS_ROOT;
    std::string host = address;
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(source)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The search goes on past the inserted host, so a host that itself contains the mark is
        // not replaced again.
        for (size_t at = contents.find(HostMark); at != std::string::npos;
             at = contents.find(HostMark, at + host.size()))
            contents.replace(at, std::strlen(HostMark), host);
        // The layout under the source folder is kept under `folder`.
        fs::path target = fs::path(folder) / fs::relative(entry.path(), source);
        fs::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary) << contents;
    }
}

void NginxPeer::emptyRoot() const {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
    // The slow folder comes back empty because the /slow/ location serves from it, and basic/x is
    // written again for the Basic location.
    std::filesystem::create_directories(root_ + "/slow");
    writeFile("basic/x", "welcome");
}

void NginxPeer::writeFile(const std::string &relativePath, const std::string &contents) const {
    std::filesystem::path path = std::filesystem::path(root_) / relativePath;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
}

std::string NginxPeer::config(const Options &options) const {
    std::ostringstream locations;
    // With i from 1 to 7, /chain/7 leads to /chain/6 and so on down to /chain/1 leading to
    // /chain/0, so /chain/N takes N redirects before "done".
    for (int i = 1; i <= 7; ++i)
        locations << "location = /chain/" << i << " { return 302 /chain/" << i - 1 << "; }\n";
    for (int code : {301, 302, 303, 307})
        locations << "location = /redirect/" << code << " { return " << code << " /echo/method; }\n";
    for (int code : {200, 204, 400, 401, 403, 404, 407, 416, 500, 503})
        locations << "location = /status/" << code << " { return " << code << "; }\n";
    locations << R"(
location = /chain/0 { return 200 "done"; }
location = /conn { return 200 "$connection"; }
location = /echo/headers { echo -n $echo_client_request_headers; }
location = /echo/method { echo -n $request_method; }
location = /echo/body { echo_read_request_body; echo -n $request_body; }
location /basic/ { auth_basic "Members"; auth_basic_user_file )"
              << dir_ << R"(/htpasswd; }
location = /cookie { add_header Set-Cookie "a=1; Path=/"; return 200 "cookie"; }
location /slow/ { limit_rate 1k; }
location = /close { keepalive_timeout 0; return 200 "closing"; }
)" << (options.companyPages ? PanelLocation : "")
              << options.extraLocations;

    // master_process off and one worker keep nginx a single process, the one the destructor
    // signals; every temporary path lies inside the folder, so removing it removes all nginx
    // wrote.
    std::ostringstream out;
    // Room for many connections: a server serves every suite of its program, whose clients may leave
    // idle connections open until the server times them out, and one over the limit waits unanswered.
    out << "load_module /usr/lib/nginx/modules/ngx_http_echo_module.so;\n"
        << "master_process off;\nworker_processes 1;\npid " << dir_ << "/" << PidFileName << ";\n"
        << "error_log " << dir_ << "/logs/error.log;\n"
        << "events { worker_connections 512; }\n"
        << "http {\n"
        << "  access_log off;\n"
        << "  client_body_temp_path " << dir_ << "/body; proxy_temp_path " << dir_ << "/proxy;\n"
        << "  fastcgi_temp_path " << dir_ << "/fcgi; uwsgi_temp_path " << dir_ << "/uwsgi;\n"
        << "  scgi_temp_path " << dir_ << "/scgi;\n"
        << "  client_body_buffer_size 16m; client_max_body_size 64m;\n"
        << "  default_type application/octet-stream;\n"
        << "  types { application/json json; text/plain txt; text/html html; }\n"
        << "  gzip on; gzip_min_length 1; gzip_types application/json text/plain;\n"
        << "  server {\n    listen 127.0.0.1:" << port_ << ";\n    root " << root_ << ";\n"
        << locations.str() << "  }\n";
    // The TLS server shares the root and every location, so each path answers the same over HTTP
    // and HTTPS.
    if (tlsPort_)
        out << "  server {\n    listen 127.0.0.1:" << tlsPort_ << " ssl;\n    root " << root_ << ";\n"
            << "    ssl_certificate " << dir_ << "/cert.pem;\n    ssl_certificate_key " << dir_
            << "/key.pem;\n"
            << locations.str() << "  }\n";
    out << "}\n";
    return out.str();
}

} // namespace peers
