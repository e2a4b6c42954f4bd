#include "epub_writer.h"

#include <libepubgen/libepubgen.h>

#include <memory>
#include <string>

#include "odt_writer.h"
#include "provenance.h"
#include "revenge_replay.h"
#include "xml_out.h"
#include "zip_out.h"

namespace pfshost {

namespace {

using librevenge::RVNGPropertyList;
using librevenge::RVNGString;

constexpr const char* kPackageFile = "OEBPS/content.opf";
// EPUB 3 requires a modification date; without SOURCE_DATE_EPOCH it is
// the zip entries' own fixed time, so that every run gives the same book.
constexpr const char* kFixedDate = "1980-01-01T00:00:00Z";

// The files libepubgen makes, written into the zip as they come.  In the
// package file the modification date is the reproducible one, and the
// source's provenance joins the metadata.
class ZipPackage final : public libepubgen::EPUBPackage {
public:
    ZipPackage(std::ostream& out, const DocumentFacts& facts) : zip_(out), facts_(facts) {
        // The media type first and stored, as readers require.
        zip_.Add("mimetype", "application/epub+zip", true);
    }

    void Finish() { zip_.Finish(); }

    void openXMLFile(const char* name) override {
        packageFile_ = std::string(name) == kPackageFile;
        xml_ = std::make_unique<XmlOut>(zip_.Open(name, false));
    }
    void openElement(const char* name, const RVNGPropertyList& attributes) override {
        xml_->Start(name);
        RVNGPropertyList::Iter it(attributes);
        for (it.rewind(); it.next();) {
            if (it.child() != nullptr || it() == nullptr) continue;
            xml_->Attr(it.key(), it()->getStr().cstr());
        }
        const librevenge::RVNGProperty* property = attributes["property"];
        replacing_ = packageFile_ && std::string(name) == "meta" && property != nullptr &&
                     property->getStr() == "dcterms:modified";
        if (replacing_) xml_->Text(SourceDate().value_or(kFixedDate));
    }
    void closeElement(const char* name) override {
        if (packageFile_ && std::string(name) == "metadata") Provenance();
        replacing_ = false;
        xml_->End();
    }
    void insertCharacters(const RVNGString& characters) override {
        if (!replacing_) xml_->Text(std::string_view(characters.cstr(), characters.size()));
    }
    void closeXMLFile() override {
        xml_->Finish();
        xml_.reset();
        zip_.CloseEntry();
        packageFile_ = false;
    }

    void openCSSFile(const char* name) override { name_ = name; text_.clear(); }
    void insertRule(const RVNGString& selector, const RVNGPropertyList& properties) override {
        text_ += selector.cstr();
        text_ += " {\n";
        RVNGPropertyList::Iter it(properties);
        for (it.rewind(); it.next();) {
            if (it.child() != nullptr || it() == nullptr) continue;
            text_ += "  ";
            text_ += it.key();
            text_ += ": ";
            text_ += it()->getStr().cstr();
            text_ += ";\n";
        }
        text_ += "}\n";
    }
    void closeCSSFile() override { zip_.Add(name_.c_str(), text_, false); }

    void openBinaryFile(const char* name) override { name_ = name; text_.clear(); }
    void insertBinaryData(const librevenge::RVNGBinaryData& data) override {
        text_.append(reinterpret_cast<const char*>(data.getDataBuffer()), data.size());
    }
    void closeBinaryFile() override { zip_.Add(name_.c_str(), text_, false); }

    void openTextFile(const char* name) override { name_ = name; text_.clear(); }
    void insertText(const RVNGString& characters) override { text_.append(characters.cstr(), characters.size()); }
    void insertLineBreak() override { text_ += '\n'; }
    void closeTextFile() override { zip_.Add(name_.c_str(), text_, false); }

private:
    // The source as dc:source and one meta element a fact.
    void Provenance() {
        xml_->Start("dc:source");
        xml_->Text(facts_.fileName);
        xml_->End();
        for (const ProvenanceItem& item : ProvenanceOf(facts_)) {
            xml_->Start("meta");
            xml_->Attr("name", item.name);
            xml_->Attr("content", item.value);
            xml_->End();
        }
    }

    ZipOut zip_;
    const DocumentFacts& facts_;
    std::unique_ptr<XmlOut> xml_;
    bool packageFile_ = false;
    bool replacing_ = false;
    std::string name_, text_;
};

}  // namespace

void WriteEpub(const Document& doc, std::ostream& out, const ConvertOptions& options) {
    ZipPackage package(out, doc.facts);
    {
        libepubgen::EPUBTextGenerator generator(&package, 30);
        generator.setOption(libepubgen::EPUB_GENERATOR_OPTION_SPLIT, libepubgen::EPUB_SPLIT_METHOD_PAGE_BREAK);
        generator.setOption(libepubgen::EPUB_GENERATOR_OPTION_LAYOUT, libepubgen::EPUB_LAYOUT_METHOD_REFLOWABLE);
        RVNGPropertyList metadata;
        metadata.insert("dc:title", XmlSafe(doc.facts.fileName).c_str());
        // The book is named by its source's content, the same for every
        // conversion of the same file.
        const std::string id = doc.facts.sha256.empty() ? "urn:pfsconv:" + XmlSafe(doc.facts.fileName)
                                                        : "urn:sha256:" + doc.facts.sha256;
        metadata.insert("dc:identifier", id.c_str());
        metadata.insert("dc:language", "und");   // these documents say nothing of their language
        metadata.insert("meta:generator", XmlSafe(GeneratorOf(options)).c_str());
        ReplayDocument(generator, doc, options, metadata);
    }
    package.Finish();
}

}  // namespace pfshost
