// The XML import state framework: import states that each own one element of a document, the
// state stack that the SAX handler drives, attribute lists and their helpers, XmlParserException.
#pragma once

#include "foundation/util/kefexception.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The attributes of one start tag, (name, value) pairs in the order the parser reports them.
using XmlAttributeList = std::vector<std::pair<std::string, std::string>>;

bool XmlHasAttribute(const XmlAttributeList& list, std::string_view name);
// The value of the first pair of that name; throws "Required attribute not found: <name>".
const std::string& XmlGetRequiredAttribute(const XmlAttributeList& list, std::string_view name);
void XmlAddAttribute(XmlAttributeList& list, const std::string& name, const std::string& value);

// An error in XML input; its text is exactly its message.
class XmlParserException : public KefException {
public:
    explicit XmlParserException(const std::string& message) : KefException(message) {}
};

class XmlStatePath;

// Base of every import state. Events reach only the state on top of the path: StartElement for
// each start tag, AppendText for character data, EndElement for each end tag. A state pushes child
// states from OnStartElement; it removes and deletes itself at the end tag of its own element.
class XmlImportState {
public:
    explicit XmlImportState(const std::string& elementName);
    virtual ~XmlImportState();
    XmlImportState(const XmlImportState&) = delete;
    XmlImportState& operator=(const XmlImportState&) = delete;

    // The attributes move into the state (an lvalue is copied).
    void StartElement(const std::string& name, XmlAttributeList attributes);
    // The same for the SAX handler: the attributes are swapped into the state, and the caller gets
    // back the state's previous list, whose memory it fills again.
    void StartElementSwapping(const std::string& name, XmlAttributeList& attributes);
    virtual void OnStartElement();
    virtual void OnEndElement();

    void Push(XmlStatePath* pStatePath);
    // Pushes a state that its owner keeps and pushes again for each of many like elements (a
    // new state per element costs more than its work): at its element's end tag it leaves the
    // path without being deleted, and a path destroyed early leaves it to its owner.
    void PushKept(XmlStatePath* pStatePath);
    bool KeptByOwner() const { return keptByOwner; }
    void EndElement(const std::string& name);
    void AppendText(std::string_view chunk) { text += chunk; }

    const std::string& OwnElement() const { return ownElement; }
    const std::string& CurrentElement() const { return currentElement; }
    // Inline on a view: a literal's length is known where it is called, and most tests fail on it.
    bool IsElement(std::string_view name) const
    {
        return currentElement.size() == name.size() && currentElement.compare(0, name.size(), name) == 0;
    }
    const XmlAttributeList& Attributes() const { return currentAttributes; }

    // The collected text with every double quote replaced by a single quote (in the stored text).
    const std::string& Text();
    // "%u" reading ("-1" is 4294967295); a number past 32 bits, or none, throws "Value not a valid
    // unsigned int: <text>".
    std::uint32_t TextAsUnsigned() const;
    // "%lg" reading of a decimal number in the C locale; none, or one past the largest double,
    // throws "Value not a double: <text>".
    double TextAsDouble() const;
    bool TextAsBool() const;               // y/yes/true, n/no/false; "Value not a boolean: <text>"

protected:
    XmlStatePath* mpStatePath = nullptr;

private:
    std::string ownElement;
    bool firstTagSeen = false;
    bool keptByOwner = false;
    std::string currentElement;
    XmlAttributeList currentAttributes;
    std::string text;
};

// The stack of import states of one parse; it owns the states on it.
class XmlStatePath {
public:
    XmlStatePath() = default;
    ~XmlStatePath();
    XmlStatePath(const XmlStatePath&) = delete;
    XmlStatePath& operator=(const XmlStatePath&) = delete;

    void Push(XmlImportState* pImportState);
    void Pop();  // removes the top state without deleting it
    XmlImportState* Top() const;
    std::uint32_t Size() const { return static_cast<std::uint32_t>(mStack.size()); }
    bool Empty() const { return mStack.empty(); }

private:
    std::vector<XmlImportState*> mStack;
};
