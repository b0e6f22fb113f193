/*
 * Makes a folder unwritable for an object's lifetime by renaming it to "<folder>.aside" and
 * writing a one-byte file under its name. The destructor removes that file and renames the folder
 * back.
 */
#include "UnwritableDocuments.h"

#include "base/FileManager.h"
#include "base/Paths.h"

#include <filesystem>

namespace qvtest {

namespace {

std::string asideName(const std::string &folder) {
    return folder + ".aside";
}

} // namespace

UnwritableFolder::UnwritableFolder(std::string folder) : folder_(std::move(folder)) {
    // Clears any earlier aside so the rename has a free target.
    std::filesystem::remove_all(asideName(folder_));
    std::filesystem::rename(folder_, asideName(folder_));
    base::FileManager::writeAtomically(folder_, base::Data::fromString("x"));
}

UnwritableFolder::~UnwritableFolder() {
    base::FileManager::remove(folder_);
    std::filesystem::rename(asideName(folder_), folder_);
}

UnwritableDocuments::UnwritableDocuments() : UnwritableFolder(base::Paths::documents()) {}

} // namespace qvtest
