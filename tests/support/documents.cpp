/*
 * Fills a document builder of the wanted kind with the given lines and body, both moved in rather
 * than copied, and answers the bytes its Build makes.
 */
#include "support/documents.h"

namespace pfstest {

namespace {

template <typename Doc>
Bytes Built(Doc d, Bytes body, std::array<std::string, 4> hf) {
    d.hfText = std::move(hf);
    d.body = std::move(body);
    return d.Build();
}

}  // namespace

Bytes WriteDocument(int docType, Bytes body, std::array<std::string, 4> hf) {
    WriteDoc d;
    d.docType = docType;
    return Built(d, std::move(body), std::move(hf));
}

Bytes FirstChoiceDocument(char version, Bytes body, std::array<std::string, 4> hf) {
    FirstChoiceDoc d;
    d.version = version;
    return Built(d, std::move(body), std::move(hf));
}

}  // namespace pfstest
