#include "base/Url.h"
#include "base/InputStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using base::Url;

TEST(UrlTest, PartsOfAbsoluteUrls) {
    struct Case {
        const char *text, *scheme, *host;
        std::optional<uint16_t> port;
        const char *user, *password, *path, *query;
    };
    const Case cases[] = {
        {"http://example.com", "http", "example.com", {}, "", "", "/", ""},
        {"HTTPS://Example.com:8443/a/b.json?x=1&y=2", "https", "example.com", 8443, "", "", "/a/b.json",
         "x=1&y=2"},
        {"http://us%40er:p%3Ass@host/p", "http", "host", {}, "us@er", "p:ss", "/p", ""},
        {"http://127.0.0.1:80/", "http", "127.0.0.1", 80, "", "", "/", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        auto url = Url::parse(c.text);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->scheme(), c.scheme);
        EXPECT_EQ(url->host(), c.host);
        EXPECT_EQ(url->port(), c.port);
        EXPECT_EQ(url->user(), c.user);
        EXPECT_EQ(url->password(), c.password);
        EXPECT_EQ(url->path(), c.path);
        EXPECT_EQ(url->query(), c.query);
    }
}

TEST(UrlTest, RefusesWhatIsNotAnAbsoluteUrl) {
    for (const char *text : {"", "relative/path", "://nohost", "http://exa mple.com/"})
        EXPECT_FALSE(Url::parse(text)) << text;
}

TEST(UrlTest, ResolvesLocationValuesAgainstTheCurrentUrl) {
    const auto base = *Url::parse("http://a.com:81/x/y/z.html?q=1");
    const std::pair<const char *, const char *> cases[] = {
        {"w.html", "http://a.com:81/x/y/w.html"}, {"../w", "http://a.com:81/x/w"},
        {"/root", "http://a.com:81/root"},        {"?p=2", "http://a.com:81/x/y/z.html?p=2"},
        {"//b.org/k", "http://b.org/k"},          {"https://c.net/", "https://c.net/"},
    };
    for (auto [reference, expected] : cases) {
        auto resolved = base.resolving(reference);
        ASSERT_TRUE(resolved) << reference;
        EXPECT_EQ(resolved->absoluteString(), expected);
    }
}

TEST(UrlTest, ExtensionAndCredentialFreeForm) {
    EXPECT_EQ(Url::parse("http://h/a/b.tar.gz")->pathExtension(), "gz");
    EXPECT_EQ(Url::parse("http://h/a.b/c")->pathExtension(), "");
    EXPECT_EQ(Url::parse("http://u:p@h/x")->withoutCredentials(), "http://h/x");
    EXPECT_EQ(Url::file("/tmp/a b.txt").scheme(), "file");
}

TEST(InputStreamTest, FileAndMemoryStreamsReadInOrderAndReportFailures) {
    auto memory = base::InputStream::withData(base::Data::fromString("abcdef"));
    uint8_t buf[4];
    EXPECT_EQ(memory->read(buf, 4), -1) << "read before open";
    ASSERT_TRUE(memory->open());
    EXPECT_EQ(memory->read(buf, 4), 4);
    EXPECT_EQ(memory->read(buf, 4), 2);
    EXPECT_EQ(memory->read(buf, 4), 0);

    auto path = std::filesystem::temp_directory_path() / "qv-input-stream-test";
    {
        auto out = base::OutputStream::toFile(path, false);
        ASSERT_TRUE(out->open());
        EXPECT_EQ(out->write(reinterpret_cast<const uint8_t *>("xyz"), 3), 3);
    }
    auto file = base::InputStream::withFile(path);
    ASSERT_TRUE(file->open());
    EXPECT_EQ(file->read(buf, 4), 3);
    EXPECT_EQ(file->read(buf, 4), 0);
    std::filesystem::remove(path);

    auto missing = base::InputStream::withFile(path);
    EXPECT_FALSE(missing->open());
    EXPECT_TRUE(missing->failed());
    EXPECT_EQ(missing->errorCode(), ENOENT);
}

} // namespace
