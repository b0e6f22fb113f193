#pragma once

#include "peers/NginxPeer.h"

#include <gtest/gtest.h>

namespace peers {

// A test suite whose tests share one nginx, serving HTTPS beside HTTP when the suite asks for it, and
// the suite's own locations (a static string of server-block directives) when it names some. The
// server is the program's: started before the first suite asking for it and stopped when the program
// ends, shared by every later suite asking for the same, its served folder emptied before each, so
// that a suite finds only its own files. Each start costs the program tens of milliseconds.
template <bool Https = false, const char *ExtraLocations = nullptr>
class NginxSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static NginxPeer server(options());
        server.emptyRoot();
        nginx = &server;
    }
    static void TearDownTestSuite() { nginx = nullptr; }
    void SetUp() override { ASSERT_TRUE(nginx->running()); }

    static inline NginxPeer *nginx = nullptr;

private:
    static NginxPeer::Options options() {
        NginxPeer::Options out;
        out.https = Https;
        const char *extra = ExtraLocations;
        if (extra)
            out.extraLocations = extra;
        return out;
    }
};

} // namespace peers
