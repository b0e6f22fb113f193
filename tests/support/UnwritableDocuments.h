#pragma once

#include <string>

namespace qvtest {

// From its making until it goes nothing can be written in the documents directory, root included:
// the directory is put aside whole and a plain file stands in its place; it comes back as it was.
class UnwritableDocuments {
public:
    UnwritableDocuments();
    ~UnwritableDocuments();
    UnwritableDocuments(const UnwritableDocuments &) = delete;
    UnwritableDocuments &operator=(const UnwritableDocuments &) = delete;

private:
    // Asked once: asking makes the directory again.
    const std::string documents_;
};

} // namespace qvtest
