#pragma once

#include <string>

namespace qvtest {

// From its making until it goes nothing can be written in a folder, the folder itself included,
// whoever the test runs as: the folder is put aside whole and a plain file stands in its place; it
// comes back as it was.
class UnwritableFolder {
public:
    explicit UnwritableFolder(std::string folder);
    ~UnwritableFolder();
    UnwritableFolder(const UnwritableFolder &) = delete;
    UnwritableFolder &operator=(const UnwritableFolder &) = delete;

private:
    const std::string folder_;
};

// The documents directory, unwritable so. Asked for once: asking makes the directory again.
class UnwritableDocuments : public UnwritableFolder {
public:
    UnwritableDocuments();
};

} // namespace qvtest
