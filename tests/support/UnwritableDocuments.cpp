#include "UnwritableDocuments.h"

#include "base/FileManager.h"
#include "base/Paths.h"

#include <filesystem>

namespace qvtest {

namespace {

std::string asideName(const std::string &documents) {
    return documents + ".aside";
}

} // namespace

UnwritableDocuments::UnwritableDocuments() : documents_(base::Paths::documents()) {
    std::filesystem::remove_all(asideName(documents_));
    std::filesystem::rename(documents_, asideName(documents_));
    base::FileManager::writeAtomically(documents_, base::Data::fromString("x"));
}

UnwritableDocuments::~UnwritableDocuments() {
    base::FileManager::remove(documents_);
    std::filesystem::rename(asideName(documents_), documents_);
}

} // namespace qvtest
