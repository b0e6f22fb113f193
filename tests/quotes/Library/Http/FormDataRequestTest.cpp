/*
 * Checks the bodies FormDataRequest builds by sending them to nginx's /echo/body location and
 * comparing the bytes it hands back. Values alone go URL-encoded. Adding files or data switches
 * the request to multipart with a new boundary, which is read back from the Content-Type header
 * after sending. The fixture makes temporary files, each in its own folder, and removes them after
 * each test. Further tests cover replacing entries, escaping names, missing files, copying a
 * request, and a caller's own body when no fields were added.
 */
#include "FormDataRequest.h"
#include "HttpTestSupport.h"
#include "peers/NginxSuite.h"

#include "base/FileManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class FormDataRequestTest : public peers::NginxSuite<> {
protected:
    // Each file is pushed before its folder, so the file is removed before the folder holding it.
    // std::filesystem::remove fails on a folder that still has entries.
    void TearDown() override {
        for (const auto &path : files)
            std::filesystem::remove(path);
    }

    // A new folder per file lets the chosen name, which appears in the multipart filename, stay
    // exactly as given without clashing.
    std::string makeFile(const std::string &name, const std::string &contents) {
        std::string dir = base::FileManager::uniqueTemporaryPath();
        std::filesystem::create_directories(dir);
        std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << contents;
        files.push_back(path);
        files.push_back(dir);
        return path;
    }

    static base::Ref<FormDataRequest> echoRequest() {
        return FormDataRequest::requestWithURL(url(nginx->url("/echo/body")));
    }
    // Sends the request and answers the body nginx received.
    static std::string send(const base::Ref<FormDataRequest> &request) {
        auto delegate = runAsync(request);
        EXPECT_TRUE(delegate->ended());
        EXPECT_FALSE(request->error());
        auto data = request->responseData();
        return data ? data->toString() : "<none>";
    }
    static std::string contentType(const base::Ref<FormDataRequest> &request) {
        return request->requestHeaders().get("Content-Type").stringValue();
    }
    // Takes everything after "boundary=", which is 9 characters, to the end of the header. It
    // therefore relies on the boundary being the last parameter; an empty string means there was
    // none.
    static std::string boundaryOf(const base::Ref<FormDataRequest> &request) {
        std::string type = contentType(request);
        auto at = type.find("boundary=");
        return at == std::string::npos ? "" : type.substr(at + 9);
    }

    std::vector<std::string> files;
};

TEST_F(FormDataRequestTest, UrlEncodedBodies) {
    struct Case {
        const char *name;
        std::function<void(FormDataRequest &)> fill;
        std::string body;
    };
    // addPostValue takes the value first and the key second. Spaces become %20, not +, and every
    // reserved character is escaped except "-", "." and "_". "~" is escaped too, as %7E.
    std::vector<Case> cases = {
        {"pairs joined without a trailing ampersand",
         [](FormDataRequest &r) {
             r.addPostValue("a b", "name");
             r.addPostValue("x&y", "q");
         },
         "name=a%20b&q=x%26y"},
        {"every reserved character and UTF-8 text escaped",
         [](FormDataRequest &r) { r.addPostValue(":/?#[]@!$ &'()*+,;=\"<>%{}|\\^~`-._", "k"); },
         "k=%3A%2F%3F%23%5B%5D%40%21%24%20%26%27%28%29%2A%2B%2C%3B%3D%22%3C%3E%25%7B%7D%7C%5C%5E%7E%60-._"},
        {"Chinese text in UTF-8", [](FormDataRequest &r) { r.addPostValue("沪指", "名"); },
         "%E5%90%8D=%E6%B2%AA%E6%8C%87"},
        {"numbers as their decimal text",
         [](FormDataRequest &r) {
             // Numbers are sent as their decimal text, so 42 and 1.5 appear exactly like that.
             r.addPostValue(42, "n");
             r.addPostValue(1.5, "r");
         },
         "n=42&r=1.5"},
        {"add keeps duplicates in order",
         [](FormDataRequest &r) {
             r.addPostValue("1", "a");
             r.addPostValue("2", "b");
             r.addPostValue("3", "a");
         },
         "a=1&b=2&a=3"},
        {"set removes every earlier value of the key",
         [](FormDataRequest &r) {
             r.addPostValue("1", "a");
             r.addPostValue("2", "b");
             r.addPostValue("3", "a");
             r.setPostValue("4", "a");
         },
         "b=2&a=4"},
        {"an empty key is ignored",
         [](FormDataRequest &r) {
             // A value under an empty key is dropped without any error.
             r.addPostValue("lost", "");
             r.addPostValue("kept", "k");
         },
         "k=kept"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto request = echoRequest();
        c.fill(*request);
        EXPECT_EQ(send(request), c.body);
        // Every case, the one that drops its key included, goes out as a POST with the utf-8 form
        // type.
        EXPECT_EQ(contentType(request), "application/x-www-form-urlencoded; charset=utf-8");
        EXPECT_EQ(request->requestMethod(), "POST");
    }
}

TEST_F(FormDataRequestTest, MultipartWithValuesOnlyEndsTheLastValueWithTheClosingBoundary) {
    auto request = echoRequest();
    request->setPostFormat(FormDataRequest::MultipartFormDataFormat);
    request->addPostValue("1", "a");
    request->addPostValue("二", "b");
    std::string body = send(request);
    // The boundary is read from the header after send, because it is only fixed when the body is
    // built.
    std::string b = boundaryOf(request);
    EXPECT_EQ(contentType(request), "multipart/form-data; charset=utf-8; boundary=" + b);
    // No CRLF comes before the first delimiter. Each value ends with CRLF before the next
    // delimiter, and the closing delimiter is the boundary wrapped in "--" and followed by CRLF.
    EXPECT_EQ(body, "--" + b + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--" + b +
                        "\r\nContent-Disposition: form-data; name=\"b\"\r\n\r\n二\r\n--" + b + "--\r\n");
}

TEST_F(FormDataRequestTest, FilesSwitchToMultipartWithTypesAndSeparators) {
    std::string png = makeFile("chart.png", "PNGBYTES");
    std::string odd = makeFile("notes.qqq", "odd");
    auto request = echoRequest();
    request->addPostValue("v", "field");
    request->addFile(png, "picture");
    request->addFile(odd, "other");
    // Data with no file name goes out with filename "file" and octet-stream. A file with the
    // unknown extension qqq also gets octet-stream, while png maps to image/png.
    request->addData(base::Data::fromString("raw"), "blob");
    request->addData(base::Data::fromString("{}"), "x.json", "application/json", "typed");
    std::string body = send(request);
    std::string b = boundaryOf(request);
    // The boundary is BoundaryPrefix followed by 36 more characters, and it starts with that
    // prefix.
    ASSERT_EQ(b.size(), std::string(FormDataRequest::BoundaryPrefix).size() + 36);
    EXPECT_EQ(b.rfind(FormDataRequest::BoundaryPrefix, 0), 0u);
    // Adding a file changed the format to multipart without setPostFormat being called.
    EXPECT_EQ(request->postFormat(), FormDataRequest::MultipartFormDataFormat);
    std::string sep = "\r\n--" + b + "\r\n";
    EXPECT_EQ(body, "--" + b + "\r\nContent-Disposition: form-data; name=\"field\"\r\n\r\nv" + sep +
                        "Content-Disposition: form-data; name=\"picture\"; filename=\"chart.png\"\r\n"
                        "Content-Type: image/png\r\n\r\nPNGBYTES" +
                        sep +
                        "Content-Disposition: form-data; name=\"other\"; filename=\"notes.qqq\"\r\n"
                        "Content-Type: application/octet-stream\r\n\r\nodd" +
                        sep +
                        "Content-Disposition: form-data; name=\"blob\"; filename=\"file\"\r\n"
                        "Content-Type: application/octet-stream\r\n\r\nraw" +
                        sep +
                        "Content-Disposition: form-data; name=\"typed\"; filename=\"x.json\"\r\n"
                        "Content-Type: application/json\r\n\r\n{}" +
                        "\r\n--" + b + "--\r\n");
}

TEST_F(FormDataRequestTest, SetFileAndSetDataReplaceEveryEntryOfTheKey) {
    std::string first = makeFile("a.txt", "first");
    std::string second = makeFile("b.txt", "second");
    FormDataRequest request(url(nginx->url("/echo/body")));
    request.addFile(first, "f");
    request.addFile(first, "f");
    request.addData(base::Data::fromString("keep"), "d");
    // setFile removes both "f" entries and appends a single new one, so "d" moves to index 0. The
    // given file name replaces b.txt, and with no content type given, text/plain comes from the
    // txt name.
    request.setFile(second, "renamed.txt", std::nullopt, "f");
    ASSERT_TRUE(request.fileData());
    ASSERT_EQ(request.fileData()->size(), 2u);
    EXPECT_EQ((*request.fileData())[0].key, "d");
    EXPECT_EQ((*request.fileData())[1].fileName, "renamed.txt");
    EXPECT_EQ((*request.fileData())[1].contentType, "text/plain");
    // setData likewise removes the old "d" and appends the new one after the file, so the order
    // flips.
    request.setData(base::Data::fromString("new"), "d");
    ASSERT_EQ(request.fileData()->size(), 2u);
    EXPECT_EQ((*request.fileData())[1].key, "d");
}

TEST_F(FormDataRequestTest, EachBuildHasAFreshBoundary) {
    std::string boundaries[2];
    // Two separate requests with one data field each; their boundaries must differ.
    for (auto &b : boundaries) {
        auto request = echoRequest();
        request->addData(base::Data::fromString("x"), "f");
        send(request);
        b = boundaryOf(request);
    }
    EXPECT_NE(boundaries[0], boundaries[1]);
}

TEST_F(FormDataRequestTest, NamesCannotEndTheirQuotesOrAddHeaderLines) {
    auto request = echoRequest();
    // The file name and the key both carry a quote and CRLF. These come out as %22, %0D and %0A
    // inside the quotes, so no extra part header line appears.
    request->addData(base::Data::fromString("x"), "a\"b\r\nX-Evil: 1", std::nullopt, "n\"\r\n");
    std::string body = send(request);
    EXPECT_NE(body.find("name=\"n%22%0D%0A\"; filename=\"a%22b%0D%0AX-Evil: 1\"\r\n"), std::string::npos);
}

TEST_F(FormDataRequestTest, MissingOrFolderPathFailsWithCodeSixAndKeepsTheEntry) {
    for (bool folder : {false, true}) {
        // A temporary path that does not exist, or the temp folder itself; addFile rejects both at
        // once.
        std::string path = folder ? std::filesystem::temp_directory_path().string()
                                  : base::FileManager::uniqueTemporaryPath();
        auto request = echoRequest();
        request->addFile(path, "f");
        // The error is set by addFile itself, before any send, yet the entry is still kept in
        // fileData.
        ASSERT_TRUE(request->error());
        EXPECT_EQ(request->error()->domain(), NetworkRequestErrorDomain);
        EXPECT_EQ(request->error()->code(), InternalErrorWhileBuildingRequestType);
        EXPECT_EQ(request->error()->localizedDescription(), "No file exists at " + path);
        ASSERT_TRUE(request->fileData());
        EXPECT_EQ(request->fileData()->size(), 1u);
    }
}

// A copy is a form request of its own with the same fields and switches; run after the original,
// it writes the same form again rather than the original's body.
TEST_F(FormDataRequestTest, ACopyKeepsItsClassFieldsAndSwitches) {
    auto original = echoRequest();
    original->addPostValue(base::Value("1"), "a");
    original->addData(base::Data::fromString("bytes"), "f");
    original->setShouldPresentAuthenticationDialog(true);
    original->setShouldPresentProxyAuthenticationDialog(false);
    original->setUseKeychainPersistence(true);
    original->setClientCertificateIdentity("/certs/client.pem");

    for (bool afterARun : {false, true}) {
        SCOPED_TRACE(afterARun ? "after the original ran" : "before it ran");
        if (afterARun) {
            EXPECT_NE(send(original).find("bytes"), std::string::npos);
        }
        auto copy = std::dynamic_pointer_cast<FormDataRequest>(original->copy());
        ASSERT_TRUE(copy) << "the copy is a form request";
        // The copy has both lists, each holding the one entry of the original.
        ASSERT_TRUE(copy->postData() && copy->fileData());
        EXPECT_EQ(copy->postData()->size(), 1u);
        EXPECT_EQ(copy->fileData()->size(), 1u);
        EXPECT_TRUE(copy->shouldPresentAuthenticationDialog());
        EXPECT_FALSE(copy->shouldPresentProxyAuthenticationDialog());
        EXPECT_TRUE(copy->useKeychainPersistence());
        EXPECT_EQ(copy->clientCertificateIdentity(), "/certs/client.pem");
        EXPECT_EQ(copy->requestMethod(), "POST");
        // The copy's certificate identity is cleared before sending; the checks above already saw
        // it copied.
        copy->setClientCertificateIdentity("");
        std::string body = send(copy);
        const std::string boundary = boundaryOf(copy);
        ASSERT_FALSE(boundary.empty());
        // The copy sends the value and the data part once each and ends with its own closing
        // boundary.
        EXPECT_NE(body.find("name=\"a\"\r\n\r\n1\r\n"), std::string::npos) << body;
        EXPECT_NE(body.find("bytes"), std::string::npos);
        EXPECT_EQ(body.find("bytes"), body.rfind("bytes")) << "the form is written once";
        EXPECT_TRUE(body.ends_with("--" + boundary + "--\r\n")) << body;
    }
}

TEST_F(FormDataRequestTest, WithoutFieldsTheCallersBodyAndContentTypeGoOutUnchanged) {
    // 5000 bytes cycling through all 256 byte values (7 and 256 share no factor), so the echo must
    // keep every byte unchanged.
    std::string recording;
    for (int i = 0; i < 5000; ++i)
        recording += char(i * 7 % 256);
    std::string path = makeFile("voice.flac", recording);
    // The same request shape is sent twice: to /echo/body to compare the bytes, and to
    // /echo/headers to see the headers.
    for (const char *location : {"/echo/body", "/echo/headers"}) {
        auto request = FormDataRequest::requestWithURL(url(nginx->url(location)));
        request->addRequestHeader("Content-Type", "audio/x-flac; rate=16000");
        request->setRequestMethod("POST");
        request->appendPostDataFromFile(path);
        request->startSynchronous();
        ASSERT_FALSE(request->error());
        auto data = request->responseData();
        ASSERT_TRUE(data);
        if (std::string(location) == "/echo/body") {
            EXPECT_EQ(data->toString(), recording);
        } else {
            // With no form fields the caller's Content-Type stays as set, and the length is the
            // file's 5000 bytes.
            EXPECT_NE(data->toString().find("Content-Type: audio/x-flac; rate=16000\r\n"), std::string::npos);
            EXPECT_NE(data->toString().find("Content-Length: 5000\r\n"), std::string::npos);
        }
    }
}

} // namespace
