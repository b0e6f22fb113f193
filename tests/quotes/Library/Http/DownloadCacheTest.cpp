/*
 * Runs a DownloadCache through real fetches from an nginx peer, whose folders add the freshness
 * headers listed in CacheLocations, and through a FaultPeer for the case where the server is gone.
 * SetUp points the cache at a new storage folder before any fetch. Each test then fetches with a
 * chosen read policy and storage policy. It inspects the result through
 * cachedResponseHeadersForURL, or through the body and header files named after keyForURL. The
 * tests cover keys, file names, what is stored, when a stored answer stands in, stored redirects,
 * fallback on failure, the session and permanent stores, and storage paths that cannot be made.
 */
#include "DownloadCache.h"
#include "HttpTestSupport.h"
#include "peers/FaultPeer.h"
#include "peers/NginxSuite.h"

#include "base/FileManager.h"
#include "base/Paths.h"
#include "crypto/Crypto.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using peers::FaultPeer;

// nginx gives static files an ETag and a Last-Modified date; these folders add the freshness
// headers the cache reads.
constexpr char CacheLocations[] = R"(
location /fresh/ { expires 1h; }
location /stale/ { add_header Cache-Control "max-age=0"; }
location /dated/ { add_header Expires "Thu, 31 Dec 2037 23:55:55 GMT"; }
location /past/ { add_header Expires "Thu, 01 Jan 1998 00:00:01 GMT"; }
location /nocache/ { add_header Cache-Control "no-cache"; }
location /nocache-maxage/ { add_header Cache-Control "no-cache, max-age=60"; }
location /nostore/ { add_header Cache-Control "private, no-store"; }
location /pragma/ { expires 1h; add_header Pragma "no-cache"; }
location = /moved { expires 1h; return 302 /fresh/target.txt; }
)";

// CacheLocations is handed to the suite so that nginx serves each folder below with the headers
// listed there.
class DownloadCacheTest : public peers::NginxSuite<false, CacheLocations> {
public:
    void SetUp() override {
        // The suite's own setup runs first so nginx is up before anything is fetched.
        NginxSuite::SetUp();
        root = base::FileManager::uniqueTemporaryPath();
        // setStoragePath answers an error only on failure, so an empty result means the cache
        // folders now exist under root.
        ASSERT_FALSE(cache->setStoragePath(root));
    }
    // Removes the whole storage tree, both stores included, so no entry carries into the next
    // test.
    void TearDown() override { std::filesystem::remove_all(root); }

    // Builds a request bound to this fixture's cache, runs it to its end through runAsync and
    // hands it back. By default it reads with the cache's default policy and stores for the
    // session only. The expectation names the path if the delegate heard no end.
    base::Ref<HTTPRequest> fetch(const std::string &path, int policy = UseDefaultCachePolicy,
                                 int storage = CacheForSessionDurationCacheStoragePolicy) {
        auto request = HTTPRequest::requestWithURL(url(nginx->url(path)), cache, policy);
        request->setCacheStoragePolicy(storage);
        auto delegate = runAsync(request);
        EXPECT_TRUE(delegate->ended()) << path;
        return request;
    }
    static std::string body(const base::Ref<HTTPRequest> &request) {
        return request->responseString().value_or("<none>");
    }
    // Asks the cache itself for the stored headers of a server path; an empty optional means no
    // entry for that URL.
    std::optional<base::Dict> stored(const std::string &path) {
        return cache->cachedResponseHeadersForURL(url(nginx->url(path)));
    }
    // Rebuilds a stored file's path as root, then the session store folder, then the URL key plus
    // the extension. It dereferences keyForURL's result without checking, and it only looks in the
    // session store, so permanent entries are not found this way.
    std::string storedFile(const std::string &path, const std::string &extension) {
        return base::Paths::join(root, DownloadCache::SessionStoreDirectory,
                                 *DownloadCache::keyForURL(url(nginx->url(path))) + "." + extension);
    }

    // One cache per test, pointed at root by SetUp.
    base::Ref<DownloadCache> cache = base::make<DownloadCache>();
    std::string root;
};

TEST_F(DownloadCacheTest, KeysIgnoreOneTrailingSlash) {
    auto key = DownloadCache::keyForURL(url("http://quotes.example/news/"));
    EXPECT_EQ(key, crypto::md5Hex("http://quotes.example/news", 26));
    EXPECT_EQ(key, DownloadCache::keyForURL(url("http://quotes.example/news")));
    EXPECT_NE(key, DownloadCache::keyForURL(url("http://quotes.example/news//")));
    // 32 characters, drawn only from digits and uppercase A to F, so lowercase hex would fail
    // here.
    ASSERT_EQ(key->size(), 32u);
    EXPECT_EQ(key->find_first_not_of("0123456789ABCDEF"), std::string::npos);

    // Stored entries follow the same rule: fetching the folder URL with its slash stores under the
    // slashless path's key, which is why the lookup asks for "/fresh/dir".
    nginx->writeFile("fresh/dir/index.html", "index");
    fetch("/fresh/dir/");
    ASSERT_TRUE(stored("/fresh/dir"));
    EXPECT_EQ(stored("/fresh/dir")->get(DownloadCache::StatusCodeHeader).intValue(), 200);
}

TEST_F(DownloadCacheTest, BodyFilesAreNamedAfterTheKeyAndTheExtension) {
    struct Case {
        const char *path, *extension;
    };
    // php and aspx bodies become html whatever their case. Other extensions are kept as written,
    // so JSON stays uppercase. A path with no extension is stored as html.
    const Case cases[] = {
        {"/fresh/page.php", "html"}, {"/fresh/PAGE.ASPX", "html"}, {"/fresh/data.JSON", "JSON"},
        {"/fresh/notes.txt", "txt"}, {"/fresh/plain", "html"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        // c.path + 1 skips the leading slash, because writeFile takes a path relative to the nginx
        // root.
        nginx->writeFile(c.path + 1, "contents");
        fetch(c.path);
        EXPECT_TRUE(std::filesystem::exists(storedFile(c.path, c.extension)));
        // Every entry is two files: the body under its extension and the headers under
        // HeadersExtension.
        EXPECT_TRUE(std::filesystem::exists(storedFile(c.path, DownloadCache::HeadersExtension)));
    }
}

TEST_F(DownloadCacheTest, WhatIsStored) {
    struct Case {
        const char *name, *path;
        bool stored;
        int status = 200;
    };
    const Case cases[] = {
        {"expires", "/fresh/a.txt", true},
        {"max-age=0 (stored, already stale)", "/stale/a.txt", true},
        {"Expires date only", "/dated/a.txt", true},
        {"no cache header at all", "/a.txt", true},
        {"no-cache", "/nocache/a.txt", false},
        {"no-cache beside a max-age", "/nocache-maxage/a.txt", false},
        {"no-store among other tokens", "/nostore/a.txt", false},
        {"Pragma no-cache", "/pragma/a.txt", false},
        {"a 404", "/status/404", false},
        {"a 302", "/moved", true, 302},
    };
    nginx->writeFile("fresh/target.txt", "target");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The status paths and the redirect are answered by nginx rules, so only the other paths
        // need a file; the redirect's target was written above.
        if (!std::string(c.path).starts_with("/status") && std::string(c.path) != "/moved")
            nginx->writeFile(c.path + 1, "the body");
        auto request = fetch(c.path);
        auto headers = stored(c.path);
        // Compares whether an entry exists against the case; cases that must not be stored skip
        // the status check.
        ASSERT_EQ(headers.has_value(), c.stored);
        if (!c.stored)
            continue;
        EXPECT_EQ(headers->get(DownloadCache::StatusCodeHeader).intValue(), c.status);
    }

    // A gzip answer is kept inflated, without its Content-Encoding.
    auto headers = stored("/fresh/a.txt");
    EXPECT_FALSE(HTTPRequest::headerNamed(*headers, "Content-Encoding"));
    EXPECT_EQ(base::FileManager::read(storedFile("/fresh/a.txt", "txt"))->toString(), "the body");
    // The stored expiry is seconds since 1970. "expires 1h" gives now plus 3600, so a bound of now
    // plus 3000 leaves room for the time the test itself takes.
    EXPECT_GT(headers->get(DownloadCache::ExpiresHeader).doubleValue(), base::Date::now().since1970() + 3000);

    // The server's refusals count only while the cache respects them; the request can refuse too.
    cache->setShouldRespectCacheControlHeaders(false);
    fetch("/nocache/a.txt");
    EXPECT_TRUE(stored("/nocache/a.txt"));
    nginx->writeFile("fresh/unwritten.txt", "x");
    // DoNotWriteToCacheCachePolicy is or-ed onto a read policy; with it set, even a fresh and
    // storable answer leaves no entry.
    fetch("/fresh/unwritten.txt", AskServerIfModifiedWhenStaleCachePolicy | DoNotWriteToCacheCachePolicy);
    EXPECT_FALSE(stored("/fresh/unwritten.txt"));
}

// Each case stores the first version, changes the file on the server (a new length, so a new
// ETag) and asks again: the answer tells whether the stored one stood in.
TEST_F(DownloadCacheTest, WhenTheStoredResponseStandsIn) {
    // meddle runs between the two fetches to damage the stored entry; fromCache says which body
    // the second fetch must show.
    struct Case {
        const char *name, *path;
        int policy;
        std::function<void(DownloadCacheTest &, const std::string &)> meddle;
        bool fromCache;
    };
    auto keep = [](DownloadCacheTest &, const std::string &) {};
    // Makes a meddler that deletes one of the entry's two files: "body" picks the txt body,
    // anything else picks the headers file. The assert fails if that file was not there.
    auto deleteFile = [](const char *extension) {
        return [extension](DownloadCacheTest &t, const std::string &path) {
            std::string ext = extension == std::string("body") ? "txt" : DownloadCache::HeadersExtension;
            ASSERT_TRUE(std::filesystem::remove(t.storedFile(path, ext)));
        };
    };
    // Under the when-stale policy only a fresh entry or a future Expires date stands in. The
    // never-read and always-ask policies go to the server, and the changed file gives them the new
    // body. OnlyLoadIfNotCached takes even a stale entry. An entry missing either file counts as
    // absent. DontLoadCachePolicy with no entry still loads from the network.
    const Case cases[] = {
        {"fresh, policy 4", "/fresh/b.txt", AskServerIfModifiedWhenStaleCachePolicy, keep, true},
        {"Expires in the future", "/dated/b.txt", AskServerIfModifiedWhenStaleCachePolicy, keep, true},
        {"stale (max-age=0)", "/stale/b.txt", AskServerIfModifiedWhenStaleCachePolicy, keep, false},
        {"Expires in the past", "/past/b.txt", AskServerIfModifiedWhenStaleCachePolicy, keep, false},
        {"the cache's default policy", "/fresh/c.txt", UseDefaultCachePolicy, keep, true},
        {"never read", "/fresh/d.txt", DoNotReadFromCacheCachePolicy, keep, false},
        {"always ask, changed", "/fresh/e.txt", AskServerIfModifiedCachePolicy, keep, false},
        {"any stored response, even stale", "/stale/f.txt", OnlyLoadIfNotCachedCachePolicy, keep, true},
        {"fresh, body file deleted", "/fresh/g.txt", AskServerIfModifiedWhenStaleCachePolicy,
         deleteFile("body"), false},
        {"fresh, head file deleted", "/fresh/h.txt", AskServerIfModifiedWhenStaleCachePolicy,
         deleteFile("head"), false},
        {"claimed without an entry", "/fresh/i.txt", DontLoadCachePolicy, deleteFile("head"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        nginx->writeFile(c.path + 1, "first");
        ASSERT_EQ(body(fetch(c.path)), "first");
        ASSERT_TRUE(stored(c.path));
        c.meddle(*this, c.path);
        // The server gets the new body only after the first fetch and any meddling, so any "second
        // version" answer must come from the second fetch.
        nginx->writeFile(c.path + 1, "second version");
        auto again = fetch(c.path, c.policy);
        EXPECT_FALSE(again->error());
        EXPECT_EQ(body(again), c.fromCache ? "first" : "second version");
        EXPECT_EQ(again->didUseCachedResponse(), c.fromCache);
        // An answer served from the cache still reports status 200.
        EXPECT_EQ(again->responseStatusCode(), 200);
        if (c.fromCache) {
            // 5 is the length of the stored "first", not of the 14-byte new body.
            EXPECT_EQ(again->contentLength(), 5u);
        }
    }
}

TEST_F(DownloadCacheTest, AStaleEntryTheServerConfirmsIsServed) {
    for (int policy : {AskServerIfModifiedWhenStaleCachePolicy, AskServerIfModifiedCachePolicy}) {
        SCOPED_TRACE(policy);
        // The policy number in the path gives each round its own URL, so the second round does not
        // find the first round's entry.
        const std::string path = "/stale/confirmed" + std::to_string(policy) + ".txt";
        nginx->writeFile(path.substr(1), "kept body");
        // max-age=0 makes the entry stale at once, so the second fetch must ask the server. The
        // file is unchanged, so the server confirms the entry. The request then shows the stored
        // body, status 200 and length 9.
        fetch(path);
        auto again = fetch(path, policy);
        EXPECT_TRUE(again->didUseCachedResponse());
        EXPECT_EQ(again->responseStatusCode(), 200);
        EXPECT_EQ(body(again), "kept body");
        EXPECT_EQ(again->contentLength(), 9u);
    }
}

TEST_F(DownloadCacheTest, AStoredRedirectIsFollowed) {
    nginx->writeFile("fresh/target.txt", "target");
    fetch("/moved");
    // The stored 302 stands in, and the request follows it on to the target, ending with the
    // target's path and body.
    auto again = fetch("/moved", AskServerIfModifiedWhenStaleCachePolicy);
    EXPECT_FALSE(again->error());
    EXPECT_EQ(again->url().path(), "/fresh/target.txt");
    EXPECT_EQ(body(again), "target");

    // The same through startSynchronous: the redirect from the cache must be followed before that
    // call returns.
    auto synchronous = HTTPRequest::requestWithURL(url(nginx->url("/moved")), cache,
                                                   AskServerIfModifiedWhenStaleCachePolicy);
    synchronous->startSynchronous();
    EXPECT_TRUE(synchronous->isFinished()) << "followed before startSynchronous returns";
    EXPECT_FALSE(synchronous->error());
    EXPECT_EQ(synchronous->responseStatusCode(), 200);
    EXPECT_EQ(body(synchronous), "target");
}

TEST_F(DownloadCacheTest, AFailedLoadFallsBackToAWholeEntryOnly) {
    // Each round stores an entry from a scripted server, lets the server go out of scope, and asks
    // again with the fallback policy. The round whose body file is removed must fail like an
    // uncached request.
    for (bool deleteBody : {false, true}) {
        SCOPED_TRACE(deleteBody ? "body deleted" : "whole entry");
        std::string address;
        {
            // max-age=60 makes the answer storable, and Content-Length 6 covers exactly "stored".
            FaultPeer server(
                {FaultPeer::send("HTTP/1.1 200 OK\r\nConnection: close\r\nCache-Control: max-age=60\r\n"
                                 "Content-Length: 6\r\n\r\nstored")});
            // The address outlives the block, so the second request goes to the same URL after the
            // server is destroyed.
            address = server.url("/quote.txt");
            auto first = HTTPRequest::requestWithURL(url(address), cache);
            runAsync(first);
            ASSERT_TRUE(cache->cachedResponseHeadersForURL(url(address)));
        }
        if (deleteBody) {
            // Removes only the body file, leaving the headers, so the entry is no longer whole.
            ASSERT_TRUE(std::filesystem::remove(*cache->pathToCachedResponseDataForURL(url(address))));
        }
        // The server is gone: the connection is refused.
        auto again = HTTPRequest::requestWithURL(url(address), cache, FallbackToCacheIfLoadFailsCachePolicy);
        auto delegate = runAsync(again);
        if (deleteBody) {
            ASSERT_TRUE(again->error());
            EXPECT_EQ(again->error()->code(), ConnectionFailureErrorType);
            // Exactly one failure report, because half an entry cannot stand in.
            EXPECT_EQ(delegate->count("failed"), 1u);
        } else {
            EXPECT_FALSE(again->error());
            EXPECT_EQ(body(again), "stored");
            EXPECT_TRUE(again->didUseCachedResponse());
            EXPECT_EQ(delegate->count("finished"), 1u);
        }
    }
}

TEST_F(DownloadCacheTest, SessionAndPermanentStores) {
    nginx->writeFile("fresh/session.txt", "session");
    nginx->writeFile("fresh/kept.txt", "kept");
    fetch("/fresh/session.txt");
    fetch("/fresh/kept.txt", UseDefaultCachePolicy, CachePermanentlyCacheStoragePolicy);
    // True when the cached body path of the URL lies under the named store folder inside root.
    auto inStore = [&](const char *store, const char *path) {
        auto found = cache->pathToCachedResponseDataForURL(url(nginx->url(path)));
        return found && found->starts_with(base::Paths::join(root, store));
    };
    EXPECT_TRUE(inStore(DownloadCache::SessionStoreDirectory, "/fresh/session.txt"));
    EXPECT_TRUE(inStore(DownloadCache::PermanentStoreDirectory, "/fresh/kept.txt"));

    // Setting the path again (as a new start of the process does) ends the session's entries.
    ASSERT_FALSE(cache->setStoragePath(root));
    EXPECT_FALSE(stored("/fresh/session.txt"));
    EXPECT_TRUE(stored("/fresh/kept.txt"));

    // So does ending the session of the requests that use it as their default cache.
    fetch("/fresh/session.txt");
    // clearSession acts on the default cache, so this cache is made the default just for the call
    // and then unset.
    HTTPRequest::setDefaultCache(cache);
    HTTPRequest::clearSession();
    HTTPRequest::setDefaultCache(nullptr);
    EXPECT_FALSE(stored("/fresh/session.txt"));
    EXPECT_TRUE(stored("/fresh/kept.txt"));

    // Clearing the permanent store drops its entries but leaves its folder in place.
    ASSERT_FALSE(cache->clearCachedResponsesForStoragePolicy(CachePermanentlyCacheStoragePolicy));
    EXPECT_FALSE(stored("/fresh/kept.txt"));
    EXPECT_TRUE(
        std::filesystem::is_directory(base::Paths::join(root, DownloadCache::PermanentStoreDirectory)));
}

TEST_F(DownloadCacheTest, AStoragePathThatCannotBeMadeIsReportedAndChangesNothing) {
    const std::string file = base::Paths::join(root, "plain-file");
    // A plain file inside root. The first case asks for the file itself as the cache path, the
    // second for a folder below it, which cannot be created.
    ASSERT_TRUE(base::FileManager::writeAtomically(file, base::Data::fromString("x")));
    struct Case {
        std::string path, name, text;
    };
    const Case cases[] = {
        {file, DownloadCache::FileExistsAtCachePath,
         "Cannot create a directory for the cache at '" + file + "', because a file already exists"},
        {file + "/below", DownloadCache::FailedToCreateCacheDirectory,
         "Failed to create a directory for the cache at '" + file + "/below'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        auto failure = cache->setStoragePath(c.path);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->domain(), c.name);
        EXPECT_EQ(failure->localizedDescription(), c.text);
        // A failed change keeps the earlier storage path.
        EXPECT_EQ(cache->storagePath(), root);
    }
}

} // namespace
