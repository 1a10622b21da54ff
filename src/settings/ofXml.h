#pragma once

#include <string>
#include <vector>

#include <Poco/DOM/AutoPtr.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Node.h>

#include "ofBaseFileSerializer.h"

// The settings document: an XML DOM together with a cursor, the current
// element, that every navigation step, value write and value read works from.
// Misses are reported as warnings of the logger under "ofXml" and answered
// with false; no operation lets an exception out.
class ofXml : public ofBaseFileSerializer {
public:
    ofXml();
    ~ofXml() override;
    ofXml(const ofXml&) = delete;
    ofXml& operator=(const ofXml&) = delete;

    // Parameter walks (the panel's save and load).
    void serialize(const ofAbstractParameter& parameter) override;
    void deserialize(ofAbstractParameter& parameter) override;

    // File text. A text that does not parse or breaks a limit is logged as
    // the parse error by `load`, as by `loadFromBuffer`; a file that exists
    // but cannot be read at all is not logged by `load`. Either way
    // `loadProblem` says why, for the caller to tell the operator.
    bool load(const std::string& path) override;
    bool save(const std::string& path) override;
    bool loadFromBuffer(const std::string& text);
    std::string toString() const;
    static std::string DOMErrorMessage(short code);

    // What the last load found wrong with a file that exists (it could not
    // be read or parsed, or is beyond the size and depth limits); empty after
    // a load that succeeded or found no file.
    std::string loadProblem() const override { return loadProblem_; }
    // Why the last save wrote nothing; empty after a save that wrote.
    std::string saveProblem() const override { return saveProblem_; }
    // Where the last save kept a file that it replaced although it could not
    // be read; empty when it kept nothing.
    std::string keptAs() const override { return keptAs_; }
    // What the last load or save found of an in-place save that was cut
    // short, and did about it.
    std::vector<std::string> interruptedSaveReports() const override { return interruptedSaveReports_; }

    // Navigation and value writes.
    bool addChild(const std::string& name);
    bool setTo(const std::string& path);
    bool setToParent();
    bool setValue(const std::string& path, const std::string& value);
    static std::vector<std::string> tokenize(const std::string& text, const std::string& delimiters);

    // Reads the text below the child element named `path` of the current
    // element (the current element itself for an empty path). Instances for
    // std::string, int, float, bool and long long.
    template <typename T>
    T getValue(const std::string& path, const T& defaultValue = T()) const;

    // The document, never null while the serializer lives, and the node the
    // cursor stands on (usually an element; the document node after leaving
    // the root; null while the document is empty). The cursor keeps no
    // reference of its own.
    Poco::XML::AutoPtr<Poco::XML::Document> xmlDocument;
    Poco::XML::Node* currentElement = nullptr;

private:
    // The first child element of the current node named exactly `name`.
    Poco::XML::Node* childElement(const std::string& name) const;
    bool hasChild(const std::string& name) const { return childElement(name) != nullptr; }

    enum class ValueLookup { Found, Missing, UseDefault };
    ValueLookup findValueText(const std::string& path, std::string& text) const;

    // The document's text, or false, with `problem` set, when the writer
    // gave up part way or the text would pass the size limit.
    bool writeDocument(std::string& out, std::string& problem) const;
    // Where the cursor stands after a load: the root element.
    Poco::XML::Node* firstNode() const;
    // Parses the text into a new document (empty on failure), with the
    // reason of a failure in `lastParseError_`.
    bool parseText(const std::string& text);
    // Empties the document after a failed load.
    void resetDocument();

    std::string lastParseError_;
    std::string loadProblem_;
    std::string saveProblem_;
    std::string keptAs_;
    std::vector<std::string> interruptedSaveReports_;
    // The file (links followed) whose last load failed although it exists:
    // a save must keep it before replacing it.
    std::string unreadableFile_;
    std::string unreadableReason_;
};

extern template std::string ofXml::getValue<std::string>(const std::string&, const std::string&) const;
extern template int ofXml::getValue<int>(const std::string&, const int&) const;
extern template float ofXml::getValue<float>(const std::string&, const float&) const;
extern template bool ofXml::getValue<bool>(const std::string&, const bool&) const;
extern template long long ofXml::getValue<long long>(const std::string&, const long long&) const;
