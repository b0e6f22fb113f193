/*
 * Tests that FileFunc places files and directories under a Documents directory in the home named
 * by QV_HOME, and that Util::getUUID makes an installation id once and keeps it in uuid.plist. The
 * id must also survive a missing, damaged or unwritable file. The Documents fixture gives each
 * test a fresh temporary home and deletes it afterwards, so no test sees a file or id left by
 * another.
 */
#include "Common/FileFunc.h"
#include "Common/Util.h"

#include "base/FileManager.h"
#include "base/Paths.h"
#include "base/PropertyList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Each test gets an application home of its own.
class Documents : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument 1 makes setenv replace the home set by the previous test.
        home_ = base::FileManager::uniqueTemporaryPath();
        ::setenv("QV_HOME", home_.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(home_); }

    std::string home_;
};

TEST_F(Documents, PathsLieUnderTheDocumentsDirectory) {
    EXPECT_EQ(FileFunc::getFilePath("code/SH.dat"), home_ + "/Documents/code/SH.dat");
    EXPECT_TRUE(FileFunc::checkDir("data/minline"));
    EXPECT_TRUE(fs::is_directory(home_ + "/Documents/data/minline"));
    // Asking again for a directory that already exists must also succeed.
    EXPECT_TRUE(FileFunc::checkDir("data/minline"));
}

TEST_F(Documents, CheckDirFailsWhenTheDirectoryCannotBeMade) {
    ASSERT_TRUE(
        base::FileManager::writeAtomically(FileFunc::getFilePath("plain"), base::Data::fromString("x")));
    // A regular file named plain stands where the directory would go, so the directory below it
    // cannot be made and checkDir must report false.
    EXPECT_FALSE(FileFunc::checkDir("plain/sub"));
}

TEST_F(Documents, InstallationIdIsMadeOnceAndKept) {
    std::string id = Util::getUUID("219");
    // Nineteen characters: the three-character prefix followed by sixteen uppercase hexadecimal
    // digits.
    EXPECT_TRUE(id.size() == 19 && id.starts_with("219") &&
                id.find_first_not_of("0123456789ABCDEF", 3) == std::string::npos)
        << id;
    EXPECT_EQ(Util::getUUID("219"), id);
    // A new prefix still returns the stored id, so the prefix only shapes an id when one is made.
    EXPECT_EQ(Util::getUUID("301"), id);

    auto stored = base::PropertyList::read(FileFunc::getFilePath("uuid.plist"));
    ASSERT_TRUE(stored && stored->dict());
    EXPECT_EQ(*stored->dict(), (base::Dict{{"UUID", id}}));
}

TEST_F(Documents, EmptyOrDamagedIdFileGivesANewId) {
    const std::string path = FileFunc::getFilePath("uuid.plist");
    for (const base::Value &content : {base::Value(base::Dict{{"UUID", ""}}),
                                       base::Value(base::Dict{{"UUID", 7}}), base::Value(base::Array{"x"})}) {
        ASSERT_TRUE(base::PropertyList::write(content, path));
        std::string id = Util::getUUID("219");
        EXPECT_EQ(id.size(), 19u);
        EXPECT_EQ(Util::getUUID("219"), id);
    }
    ASSERT_TRUE(base::FileManager::writeAtomically(path, base::Data::fromString("not a list")));
    // Bytes that are not a property list also give a new id; with prefix 9 it is 1 + 16 = 17
    // characters.
    EXPECT_EQ(Util::getUUID("9").size(), 17u);
}

TEST_F(Documents, IdIsReturnedEvenWhenItCannotBeStored) {
    ASSERT_TRUE(FileFunc::checkDir("uuid.plist/blocked"));
    std::string first = Util::getUUID("219");
    EXPECT_EQ(first.size(), 19u);
    // The directory at uuid.plist's path stops the file being written, so each call makes a fresh
    // id.
    EXPECT_NE(Util::getUUID("219"), first);
}

} // namespace
