#include "loopback/market/MemberHistory.h"

#include "base/FileManager.h"
#include "base/Paths.h"
#include "loopback/market/MarketFixture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>

using peers::MarketFixture;
using peers::MemberHistory;

namespace {

// Tables written in a folder of the test's own, removed after it.
class MemberHistoryTest : public testing::Test {
protected:
    MemberHistoryTest() { base::FileManager::createDirectory(folder, true); }
    ~MemberHistoryTest() override { base::FileManager::remove(folder); }

    std::string pathOf(const char *name) const { return base::Paths::join(folder, name); }

    std::string folder = base::FileManager::uniqueTemporaryPath();
};

void writeGz(const std::string &path, const std::string &text) {
    gzFile file = gzopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(gzwrite(file, text.data(), unsigned(text.size())), int(text.size()));
    ASSERT_EQ(gzclose(file), Z_OK);
}

} // namespace

// A table written is read back as it was: its seed, its codes and every weekday's amounts at the
// size of a market's (上证指数's 千亿元 days and more, in 万), across a weekend.
TEST_F(MemberHistoryTest, ATableWrittenReadsBackWhole) {
    MemberHistory::Table table{1,
                               {"SH000001", "BI000101"},
                               {20121206, 20121207, 20121210},
                               {8116063, 190890, 12000000000, 0, 7, 2147483648}};
    std::string path = pathOf("whole.tsv.gz"), error;
    ASSERT_TRUE(MemberHistory::write(path, table));
    std::optional<MemberHistory::Table> read = MemberHistory::read(path, error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->seed, table.seed);
    EXPECT_EQ(read->codes, table.codes);
    EXPECT_EQ(read->dates, table.dates);
    EXPECT_EQ(read->amounts, table.amounts);
}

// A damaged table is refused whole with its reason, never read in part: the market then estimates
// the days rather than serve amounts shifted onto the wrong day or index.
TEST_F(MemberHistoryTest, ADamagedTableIsRefusedWhole) {
    const std::string head = "seed\t1\ndate\tSH000001\tBI000101\n";
    struct Case {
        const char *name;
        std::string text;
        const char *reason;
    };
    const Case cases[] = {
        {"no seed", "date\tSH000001\n20121207\t1\n", "no seed line"},
        {"no codes", "seed\t1\n20121207\t1\t2\n", "no line of codes"},
        {"a field missing", head + "20121207\t1\n", "misshapen"},
        {"a field too many", head + "20121207\t1\t2\t3\n", "misshapen"},
        {"a weekday left out", head + "20121206\t1\t2\n20121210\t1\t2\n", "misshapen"},
        {"a Saturday first", head + "20121208\t1\t2\n", "misshapen"},
        {"an amount no number", head + "20121207\t1\t2x\n", "no number"},
        {"an amount below zero", head + "20121207\t1\t-2\n", "no number"},
        {"the last line cut short", head + "20121207\t1\t2\n20121210\t1\t2", "cut short"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = pathOf("damaged.tsv.gz"), error;
        writeGz(path, c.text);
        EXPECT_FALSE(MemberHistory::read(path, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(MemberHistory::read(pathOf("none.tsv.gz"), error));
    EXPECT_NE(error.find("no file"), std::string::npos) << error;
}

// A gzip stream cut off in its middle (a copy broken off) is refused, not read as far as it goes.
TEST_F(MemberHistoryTest, ACompressedFileCutOffIsRefused) {
    MemberHistory::Table table{1, {"SH000001"}, {}, {}};
    for (int32_t date = 20080102; table.dates.size() < 2000; date = MarketFixture::weekdayAfter(date)) {
        table.dates.push_back(date);
        table.amounts.push_back(8000000 + int64_t(table.dates.size()) * 7919 % 100003);
    }
    std::string path = pathOf("cut.tsv.gz"), error;
    ASSERT_TRUE(MemberHistory::write(path, table));
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    EXPECT_FALSE(MemberHistory::read(path, error));
}
