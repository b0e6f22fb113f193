/*
 * Tests how TechIndex indicators get their parameters. These come from the built-in defaults per
 * type, a bundled settings list, and a user settings file which, when present, wins over the
 * bundle. The fixture sets QV_HOME to a fresh temporary directory for each test, so each test
 * starts without a user file. Parameter titles, name and code lookups, item names, and the value
 * ranges the indicator panes draw with are checked as well.
 */
#include "Candles.h"

#include "Common/FileFunc.h"
#include "base/Bundle.h"
#include "base/FileManager.h"
#include "base/PropertyList.h"

#include <cstdlib>
#include <filesystem>

using namespace candles;

namespace {

// Each test gets a documents directory of its own, so the user's parameter file starts absent.
class Parameters : public ::testing::Test {
protected:
    // An overwrite flag of 1 replaces any QV_HOME inherited from the environment or set for an
    // earlier test.
    void SetUp() override {
        home_ = base::FileManager::uniqueTemporaryPath();
        ::setenv("QV_HOME", home_.c_str(), 1);
    }
    // Removes the temporary directory with everything the test wrote into it.
    void TearDown() override { std::filesystem::remove_all(home_); }

    // Creates the parent directories first, since the fresh home has none. A failed ASSERT here
    // ends only this helper, not the calling test.
    static void writeUserFile(const base::Array &records) {
        std::filesystem::path path = FileFunc::getFilePath(TechIndex::UserSettingsFile);
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(base::PropertyList::write(base::Value(records), path));
    }
    // One settings record in the shape the bundle list uses, with an empty introduction.
    static base::Dict record(const char *name, std::initializer_list<int> params) {
        return base::Dict{{"TechName", name}, {"Params", paramList(params)}, {"Introduction", ""}};
    }

    std::string home_;
};

// A list is taken value by value until a zero or negative value stops it. setTechType then falls
// back to the full defaults, as the titles show, while setParams alone keeps what came before, as
// checked below. Five values give a four-value title, and an empty list is refused.
TEST_F(Parameters, ListsAreTakenUpToTheFirstRefusedRecord) {
    TechIndex macd(TechIndex::MACD, TechIndex::SubClass);
    struct Case {
        std::initializer_list<int> params;
        bool accepted;
        const char *title;
    };
    const Case cases[] = {
        {{10, 20, 5}, true, "MACD(10,20,5)"},  {{10, 0, 5}, false, "MACD(12,26,9)"},
        {{10, -3, 5}, false, "MACD(12,26,9)"}, {{1, 2, 3, 4, 5}, true, "MACD(1,2,3,4)"},
        {{}, false, "MACD(12,26,9)"},
    };
    for (const Case &c : cases) {
        macd.setTechType(TechIndex::MACD, paramList(c.params));
        EXPECT_EQ(macd.getParamsText(), c.title);
        EXPECT_EQ(TechIndex(TechIndex::MACD, 2).setParams(paramList(c.params)), c.accepted) << c.title;
    }
    // A refused list still keeps what came before the refused record.
    EXPECT_FALSE(macd.setParams(paramList({7, 0, 5})));
    // The 7 read before the zero stopped the list is kept as the first parameter.
    EXPECT_EQ(macd.param(1), 7);
    EXPECT_EQ(macd.param(3), 0);
}

TEST_F(Parameters, TitlesAndDefaults) {
    struct Case {
        int32_t type;
        const char *title;
    };
    const Case cases[] = {
        {TechIndex::MA, "MA(5,10,20,30)"},  {TechIndex::VOL, "VOL(5,10,20)"},
        {TechIndex::KDJ, "KDJ(9,3,3)"},     {TechIndex::CCI, "CCI(14,0,10)"},
        {TechIndex::WR, "WR(14,28)"},       {TechIndex::DMA, "DMA(10,50)"},
        {TechIndex::BOLL, "BOLL(26,2)"},    {TechIndex::RSI, "RSI(6,12,24)"},
        {TechIndex::BIAS, "BIAS(6,12,24)"}, {TechIndex::MACD, "MACD(12,26,9)"},
    };
    // A fresh indicator of each type carries its built-in defaults.
    for (const Case &c : cases)
        EXPECT_EQ(TechIndex(c.type, 2).getParamsText(), c.title);
    // CCI's factor and third parameter are fixed whatever the list says.
    TechIndex cci(TechIndex::CCI, 2);
    cci.setTechType(TechIndex::CCI, paramList({20, 30, 40}));
    EXPECT_EQ(cci.getParamsText(), "CCI(20,0,10)");
    // Defaults leave nothing of an earlier type behind.
    TechIndex tech(TechIndex::MA, 1);
    // {0} is a refused list, so MACD takes its own defaults rather than keeping MA's four values.
    tech.setTechType(TechIndex::MACD, paramList({0}));
    EXPECT_EQ(tech.getParamsText(), "MACD(12,26,9)");
}

// Lookups are case-sensitive, and WR's names differ by direction: "W&R" finds WR, but
// getTechName(WR) gives "WR", which finds nothing.
TEST_F(Parameters, NamesAndCodes) {
    EXPECT_EQ(TechIndex::getTechType("W&R"), TechIndex::WR);
    EXPECT_EQ(TechIndex::getTechName(TechIndex::WR), "WR");
    EXPECT_EQ(TechIndex::getTechType("WR"), 0);
    EXPECT_EQ(TechIndex::getTechType("MA"), TechIndex::MA);
    EXPECT_EQ(TechIndex::getTechType("ma"), 0);
    EXPECT_EQ(TechIndex::getTechName(4097), "");
    EXPECT_TRUE(TechIndex::cannotDraw(0));
    EXPECT_TRUE(TechIndex::cannotDraw(4098));
    EXPECT_FALSE(TechIndex::cannotDraw(4097));
    EXPECT_EQ(TechIndex::getLeftTextDigits(TechIndex::MACD), 3);
    EXPECT_EQ(TechIndex::getLeftTextDigits(TechIndex::KDJ), 2);
    EXPECT_EQ(TechIndex::getTopTextDigits(TechIndex::VOL), 0);
    EXPECT_EQ(TechIndex::getTopTextDigits(TechIndex::RSI), 3);
    // Unknown type 77 has no outputs and empty item names. VOL names its output at index 4 "MA3"
    // and has none at index 5.
    TechIndex unknown(77, 2);
    EXPECT_EQ(unknown.getOutputParamCount(), 0);
    EXPECT_EQ(unknown.getTechItemName(0), "");
    TechIndex vol(TechIndex::VOL, 2);
    EXPECT_EQ(vol.getTechItemName(4), "MA3");
    EXPECT_EQ(vol.getTechItemName(5), "");
}

// The bundled list must hold exactly these ten names in this order, each with an introduction and
// named parameters, and reading it must reproduce the built-in defaults.
TEST_F(Parameters, TheBundleListCarriesEveryIndicatorWithItsDefaults) {
    auto path = base::Bundle::main().pathFor(TechIndex::BundleSettingsName, "plist");
    ASSERT_TRUE(path);
    auto list = base::PropertyList::read(*path);
    ASSERT_TRUE(list && list->array());
    const char *order[] = {"VOL", "DMA", "MA", "MACD", "BIAS", "CCI", "KDJ", "W&R", "RSI", "BOLL"};
    ASSERT_EQ(list->array()->size(), std::size(order));
    for (size_t i = 0; i < std::size(order); ++i) {
        const base::Value &record = (*list->array())[i];
        EXPECT_EQ(record["TechName"].stringValue(), order[i]);
        EXPECT_FALSE(record["Introduction"].stringValue().empty()) << order[i];
        base::Value paramsValue = record["Params"];
        const base::Array *params = paramsValue.array();
        ASSERT_TRUE(params && !params->empty()) << order[i];
        for (const base::Value &param : *params)
            EXPECT_FALSE(param["ParamName"].stringValue().empty()) << order[i];
        // The bundle holds the built-in defaults.
        int32_t type = TechIndex::getTechType(order[i]);
        // fromFile is compared without calling readParamsFromFile, so its title shows what
        // construction alone loaded. builtIn gets the refused list {0} and so holds the built-in
        // defaults.
        EXPECT_TRUE(TechIndex(type, 2).readParamsFromFile()) << order[i];
        TechIndex fromFile(type, 2);
        TechIndex builtIn(type, 2);
        builtIn.setTechType(type, paramList({0}));
        EXPECT_EQ(fromFile.getParamsText(), builtIn.getParamsText());
    }
}

TEST_F(Parameters, TheUsersFileWinsOverTheBundle) {
    // KDJ's zero makes its record refused, while MA and W&R are taken as written.
    writeUserFile(base::Array{record("MA", {3, 6, 9, 12}), record("W&R", {7, 21}), record("KDJ", {5, 0, 3})});
    EXPECT_EQ(TechIndex(TechIndex::MA, 1).getParamsText(), "MA(3,6,9,12)");
    EXPECT_EQ(TechIndex(TechIndex::WR, 2).getParamsText(), "WR(7,21)");
    // Refused parameters and indicators the file lacks fall back to the built-in defaults.
    EXPECT_EQ(TechIndex(TechIndex::KDJ, 2).getParamsText(), "KDJ(9,3,3)");
    EXPECT_FALSE(TechIndex(TechIndex::RSI, 2).readParamsFromFile());
    EXPECT_EQ(TechIndex(TechIndex::RSI, 2).getParamsText(), "RSI(6,12,24)");
    EXPECT_FALSE(TechIndex(TechIndex::FundLine, 1).readParamsFromFile());

    // A damaged file reads as none of its records.
    std::filesystem::path path = FileFunc::getFilePath(TechIndex::UserSettingsFile);
    // The unreadable bytes are written over the valid list stored above, so the MA record read
    // earlier is gone too.
    ASSERT_TRUE(base::FileManager::writeAtomically(path, base::Data::fromString("not a list")));
    EXPECT_FALSE(TechIndex(TechIndex::MA, 1).readParamsFromFile());
    EXPECT_EQ(TechIndex(TechIndex::MA, 1).getParamsText(), "MA(5,10,20,30)");
}

// A hand-edited or damaged file may hold any number: only what the settings offer (1 to 99) is
// taken, and an indicator with anything else keeps its defaults.
TEST_F(Parameters, ValuesTheSettingsDoNotOfferAreRefused) {
    // Builds records with 64-bit values, which the int-based record() helper cannot hold, and
    // without an introduction.
    auto wide = [](const char *name, std::initializer_list<int64_t> params) {
        base::Array list;
        for (int64_t value : params)
            list.add(base::Dict{{"Parameter", value}});
        return base::Dict{{"TechName", name}, {"Params", list}};
    };
    // MA holds 2^31 and RSI 2^40, both beyond 32 bits, and VOL holds 100, one past the limit.
    // KDJ's 99 and 1 sit at both ends of the range and are taken.
    writeUserFile(base::Array{wide("MA", {5, int64_t(1) << 31, 20, 30}), record("VOL", {5, 10, 100}),
                              record("KDJ", {99, 1, 3}), wide("RSI", {6, int64_t(1) << 40, 24})});
    struct Case {
        int32_t type;
        bool read;
        const char *title;
    } cases[] = {
        {TechIndex::MA, false, "MA(5,10,20,30)"},
        {TechIndex::VOL, false, "VOL(5,10,20)"},
        {TechIndex::KDJ, true, "KDJ(99,1,3)"},
        {TechIndex::RSI, false, "RSI(6,12,24)"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TechIndex(c.type, 2).readParamsFromFile(), c.read) << c.title;
        TechIndex tech(c.type, 2);
        EXPECT_EQ(tech.getParamsText(), c.title);
        // The indicator computes with what it kept.
        tech.calculate(series(30, [](int i) { return 1000 + 7 * (i % 5); }), 2);
    }
}

// KDJ and RSI report false yet fill a fixed 0 to 100 range. MACD reports true with a range
// symmetric about zero. VOL's range from candle 0 to 10 runs from 0 up to the volume raised to
// 5000.
TEST_F(Parameters, PaneRanges) {
    auto list = series(40, [](int i) { return 1000 + 15 * (i % 7) - 3 * i; });
    float max = 0, min = 0;
    auto kdj = computed(TechIndex::KDJ, {}, list);
    EXPECT_FALSE(kdj->getMaxMinInfo(0, 39, max, min));
    EXPECT_EQ(max, 100);
    EXPECT_EQ(min, 0);
    auto rsi = computed(TechIndex::RSI, {}, list);
    EXPECT_FALSE(rsi->getMaxMinInfo(0, 39, max, min));
    EXPECT_EQ(max, 100);

    auto macd = computed(TechIndex::MACD, {}, list);
    EXPECT_TRUE(macd->getMaxMinInfo(0, 39, max, min));
    EXPECT_GT(max, 0);
    EXPECT_EQ(min, -max);

    auto vol = computed(TechIndex::VOL, {}, list);
    (*list)[3]->vol = 5000;
    // Recalculated so the indicator's values include the changed volume before the range is read.
    vol->calculate(list, 2);
    EXPECT_TRUE(vol->getMaxMinInfo(0, 10, max, min));
    EXPECT_EQ(max, 5000);
    EXPECT_EQ(min, 0);

    // Hidden values stay out: MA4 (30) has its first, hidden, value at candle 29.
    auto rising = series(40, [](int i) { return 1000 + 10 * i; });
    auto ma = computed(TechIndex::MA, {30, 30, 30, 30}, rising);
    EXPECT_TRUE(ma->getMaxMinInfo(0, 29, max, min));
    EXPECT_EQ(max, TechIndex::RangeStartMax);
    EXPECT_EQ(min, TechIndex::RangeStartMin);
    // Shown from candle 30 (mean of closes 1..30) to 39 (mean of 10..39); the end is clipped.
    EXPECT_TRUE(ma->getMaxMinInfo(25, 1000, max, min));
    // The mean of 1000 + 10i is 1155 over i = 1..30 and 1245 over i = 10..39, which the range
    // reports as 11.55 and 12.45. The range end 1000 is clipped to the last candle.
    EXPECT_FLOAT_EQ(max, 12.45f);
    EXPECT_FLOAT_EQ(min, 11.55f);
    // Type 4097, which has no name, reports no range.
    EXPECT_FALSE(TechIndex(4097, 2).getMaxMinInfo(0, 39, max, min));
}

} // namespace
